#include "runtime/game_start.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/level_navigation.h"
#include "platform/game_entry.h"

namespace runtime {

int ResolveScene(const eng::World& world, const std::string& s) {
  if (s.empty()) return 0;
  if (const int index = world.SceneIndexOf(s); index >= 0) return index;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  // Leading digits are not enough: "2x" leaves end on the x and gives -1. A number too big for
  // long is clamped by strtol and fails the range test.
  if (*end == '\0' && n >= 0 && n < world.sceneCount()) return static_cast<int>(n);
  return -1;
}

int StoredLevel(const eng::World& world) {
  const int level = gameplay::StoredLevel(world.service<eng::Prefs>());
  if (level >= 0 && level < world.sceneCount()) return level;
  return kFirstLevel < world.sceneCount() ? kFirstLevel : 0;
}

bool EnterScene(eng::World& world, int scene, std::string& error) {
  // Past the start-up scene, first what it keeps for the whole run: its objects are made (and
  // those kept across loads mark themselves so), the entry is told to leave its launch screen
  // shut, and the scene asked for then replaces the rest.
  if (scene != kStartUpScene && world.sceneCount() > kStartUpScene) {
    if (!world.LoadSceneNow(kStartUpScene)) {
      error = "cannot load scene " + std::to_string(kStartUpScene) +
              ", the start-up scene, whose kept objects scene " + std::to_string(scene) + " needs";
      return false;
    }
    for (GameEntry* entry : world.FindObjectsOfType<GameEntry>(/*includeInactive=*/true))
      entry->SkipLaunchScreen();
  }
  if (!world.LoadSceneNow(scene)) {
    error = "cannot load scene " + std::to_string(scene);
    return false;
  }
  eng::log::Info("scene \"" + world.activeScene().name() + "\" loaded");
  return true;
}

}  // namespace runtime

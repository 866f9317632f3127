/*
 * Maps a scene text or the stored level to an index of the world's scene list and loads the chosen
 * scene at once, reporting a failed load as text.
 */
#include "runtime/game_start.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/level_navigation.h"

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
  if (!world.LoadSceneNow(scene)) {
    error = "cannot load scene " + std::to_string(scene);
    return false;
  }
  eng::log::Info("scene \"" + world.activeScene().name() + "\" loaded");
  return true;
}

}  // namespace runtime

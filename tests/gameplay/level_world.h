#pragma once
// A running game for the level tests: a World built by the game's recipe (headless renderer,
// silent audio, in-memory preferences, scripted input, physics, the user interface) over an assets folder that holds the game's assets and, under "Fixtures/", the
// small scenes of these tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "tests/support/level_world.h"
#include "tests/support/merged_assets.h"

namespace leveltest {

/// The game's assets plus "Fixtures/" as links, in a folder of this process.
inline std::string AssetsRoot() {
  return testsupport::MergedAssetsRoot("gpa", SCOPESHOT_FIXTURES);
}

/// A level's World from the game's recipe, headless at 540 x 960.
class Level : public testsupport::LevelServices {
 public:
  Level() : world({AssetsRoot(), 11}) {
    static_cast<testsupport::LevelServices&>(*this) =
        testsupport::InstallLevelServices(world, 540, 960);
  }

  /// Makes the fixture scenes `names` ("Fixtures/Scenes/<name>") the scene list and loads the
  /// first one.
  bool Load(std::vector<std::string> names) {
    std::vector<eng::SceneInfo> list;
    for (const auto& n : names) list.push_back({n, "Fixtures/Scenes/" + n});
    world.SetSceneList(list);
    return world.LoadSceneNow(0);
  }
  bool Load(const std::string& name) { return Load(std::vector<std::string>{name}); }

  /// Frames of 1/60 s.
  void Run(int frames) { world.RunFrames(frames); }
  /// Runs frames until `done` holds after one; false after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int n = 0; n < maxFrames; ++n) {
      world.RunFrames(1);
      if (done()) return true;
    }
    return false;
  }
  /// Runs frames for `seconds` of game time (at least one frame).
  void RunSeconds(double seconds) {
    const double end = world.time().timeAsDouble() + seconds;
    do world.RunFrames(1);
    while (world.time().timeAsDouble() < end);
  }

  eng::GameObject* Find(const std::string& path) const { return world.Find(path); }
  template <class T>
  T* Get(const std::string& path) const {
    eng::GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  eng::World world;
};

/// A copy of the bullet template at `from`, flying along the view (+z), without its chase camera
/// (as after a body shot). Each copy is one shot of the level.
inline eng::Ref<eng::GameObject> FireBullet(Level& level, const eng::Vec3& from) {
  eng::GameObject* tmpl = level.world.LoadTemplate("Prefabs/Bullet");
  EXPECT_NE(tmpl, nullptr);
  if (!tmpl) return nullptr;
  eng::GameObject* bullet = level.world.Instantiate(tmpl, from, tmpl->transform().rotation());
  eng::Destroy(bullet->GetChild(0));
  return bullet;
}

/// Mutes the log on stderr for one test and records it.
struct QuietLog {
  QuietLog() : previous(eng::log::SetEchoToStderr(false)) {}
  ~QuietLog() { eng::log::SetEchoToStderr(previous); }
  bool previous;
  eng::LogCapture log;
};

}  // namespace leveltest

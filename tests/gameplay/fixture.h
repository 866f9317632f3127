#pragma once
// A running game for the gameplay tests: a World with the engine services the game installs,
// scripted input, and an assets folder that holds the game's own assets and, under "Fixtures/",
// the small scenes and templates of these tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

namespace gptest {

/// A folder of its own for one test process, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() /
            ("scopeshot-gpb-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The game's assets plus "Fixtures/" (links into the source tree, made once per process).
inline std::string AssetsRoot() {
  return testsupport::MergedAssetsRoot("gpb", SCOPESHOT_FIXTURES);
}

struct GameOptions {
  bool headless = true;
  int width = 270;
  int height = 480;
  eng::GlApi api = eng::GlApi::Gl33Core;  ///< the window's GL flavour
};

/// A level's World from the game's recipe, on a screen headless unless asked otherwise.
class Game : public testsupport::LevelServices {
 public:
  explicit Game(GameOptions options = {}) : world({AssetsRoot(), 7}) {
    static_cast<testsupport::LevelServices&>(*this) = testsupport::InstallLevelServices(
        world, options.width, options.height, options.headless, options.api);
  }

  /// Loads a scene file (resource path) as the only scene of the list.
  bool Load(const std::string& file) {
    world.SetSceneList({{std::filesystem::path(file).filename().string(), file}});
    return world.LoadSceneNow(0);
  }

  /// Frames of 1/60 s of real time.
  void Run(int frames) { world.RunFrames(frames); }
  /// Runs frames until `done` holds (checked after each frame); false after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      world.RunFrames(1);
      if (done()) return true;
    }
    return false;
  }
  /// The frame the next Run will play (for scripting input).
  int64_t nextFrame() const { return world.time().frameCount() + 1; }

  eng::GameObject* Find(const std::string& path) const { return world.Find(path); }

  eng::World world;
};

}  // namespace gptest

#include "runtime/game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "runtime/assets_lookup.h"
#include "runtime/autoplay/player.h"
#include "runtime/game_start.h"
#include "runtime/loops.h"
#include "runtime/options.h"
#include "runtime/recipe.h"

namespace runtime {

namespace {

constexpr long kDefaultHeadlessFrames = 600;

const eng::Setting<int> kAutoplayLevels{"autoplay.levels", 0,
                                        "levels the autoplay player plays from its first one "
                                        "(0: on to the last level)",
                                        {.min = 0, .max = 1000}};

int Code(Exit e) { return static_cast<int>(e); }

int Autoplay(eng::World& world, const Options& options, int scene, bool trace) {
  autoplay::PlayerOptions play;
  // From the start-up scene and the menu the player goes in through the menu's start button,
  // to the stored level.
  play.firstScene = scene <= kMenuScene ? StoredLevel(world) : scene;
  scene = play.firstScene;
  if (const auto* settings = world.service<eng::Settings>())
    if (const int levels = settings->Get(kAutoplayLevels); levels > 0)
      play.lastScene = std::min(world.sceneCount() - 1, scene + levels - 1);
  play.onLevel = [](const autoplay::LevelResult& r, int place, int count) {
    std::printf("%s\n", autoplay::FormatLevel(r, place, count).c_str());
    std::fflush(stdout);
  };
  if (trace) play.trace = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  auto& player = world.AddService<autoplay::Player>(world, std::move(play));
  const auto done = [&player] { return player.done(); };
  eng::Renderer* renderer = world.service<eng::Renderer>();
  if (renderer && !renderer->headless())
    RunWindow(world, *renderer, options.frames.value_or(0), done);
  else
    RunHeadless(world, options.frames.value_or(0), done);
  std::printf("%s\n", autoplay::FormatSummary(player.results(), player.levelCount()).c_str());
  std::fflush(stdout);
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return Code(player.cleared() == player.levelCount() ? Exit::Ok : Exit::NotCleared);
}

}  // namespace

int RunGame(const std::vector<std::string>& args, const char* argv0) {
  const std::string program = std::filesystem::path(argv0 ? argv0 : "scopeshot").filename().string();
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), UsageText(program).c_str());
    return Code(Exit::BadArguments);
  }
  if (options.help) {
    std::fputs(UsageText(program).c_str(), stdout);
    return Code(Exit::Ok);
  }
  if (!options.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) options.headless = true;
  if (options.headless && options.scene.empty() && !options.frames) options.autoplay = true;
  // The player's coins are not the person's: autoplay keeps the store in memory unless a store
  // was named.
  if (options.autoplay && !options.settings.Find(eng::kPrefsPathKey)) options.memoryPrefs = true;
  // Headless autoplay prints its progress; the game's information lines would bury it (unless
  // the player's decisions are traced too, with SCOPESHOT_AUTOPLAY_TRACE set).
  const bool trace = std::getenv("SCOPESHOT_AUTOPLAY_TRACE") != nullptr;
  if (options.autoplay && options.headless && !trace) eng::log::SetEchoLevel(eng::LogLevel::Warning);

  eng::World world({FindAssets(options.assetsRoot, ExecutablePath(argv0)).string(), options.seed});
  eng::log::Info("assets in " + world.assets().root().string());
  if (const Installed installed = Install(world, RecipeFor(options)); !installed) return Code(installed.exit);
  if (!world.LoadSceneList("scenes")) {
    std::fprintf(stderr, "%s: cannot read the scene list in %s\n", program.c_str(),
                 world.assets().root().c_str());
    return Code(Exit::BadFiles);
  }
  eng::Renderer* renderer = world.service<eng::Renderer>();
  const bool window = renderer && !renderer->headless();

  int scene = 0;
  if (!options.scene.empty()) {
    scene = ResolveScene(world, options.scene);
    if (scene < 0) {
      std::fprintf(stderr, "%s: no scene \"%s\" (there are %d)\n", program.c_str(), options.scene.c_str(),
                   world.sceneCount());
      return Code(Exit::BadArguments);
    }
  } else if (options.autoplay) {
    if (world.sceneCount() <= kFirstLevel) {
      std::fprintf(stderr, "%s: the scene list has no levels to play\n", program.c_str());
      return Code(Exit::BadFiles);
    }
  }
  // Every other run starts in the start-up scene, whose launch screen goes on to the menu.
  if (!EnterScene(world, scene, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return Code(Exit::BadFiles);
  }

  if (options.autoplay) return Autoplay(world, options, scene, trace);
  const auto never = [] { return false; };
  if (window)
    RunWindow(world, *renderer, options.frames.value_or(0), never);
  else
    RunHeadless(world, options.frames.value_or(kDefaultHeadlessFrames), never);
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return Code(Exit::Ok);
}

}  // namespace runtime

// The game executable.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "tools/autoplay/player.h"

namespace {

constexpr int kExitNotCleared = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitBadFiles = 3;
constexpr long kDefaultHeadlessFrames = 600;
/// Scene index of the first level (0 is the start-up scene, 1 the menu).
constexpr int kFirstLevel = 2;
constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

const eng::Setting<int> kAutoplayLevels{"autoplay.levels", 0,
                                        "levels the autoplay player plays from its first one "
                                        "(0: on to the last level)",
                                        {.min = 0, .max = 1000}};

std::filesystem::path FindAssets(const app::Options& o, const char* argv0) {
  namespace fs = std::filesystem;
  if (!o.assetsRoot.empty()) return o.assetsRoot;
  if (const char* env = std::getenv("SCOPESHOT_ASSETS")) return env;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "assets" / "scenes.json", ec)) return dir / "assets";
    if (dir == dir.parent_path()) break;
  }
  return "assets";
}

int ResolveScene(const eng::World& world, const std::string& s) {
  if (s.empty()) return 0;
  int index = world.SceneIndexOf(s);
  if (index >= 0) return index;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (*end == '\0' && n >= 0 && n < world.sceneCount()) return static_cast<int>(n);
  return -1;
}

/// The level to play next, as the preferences store has it ("level", default the first level),
/// or the first level when that is not a scene of the list.
int StoredLevel(eng::World& world) {
  const eng::Prefs* prefs = world.service<eng::Prefs>();
  const int level = prefs ? prefs->GetInt("level", kFirstLevel) : kFirstLevel;
  if (level >= 0 && level < world.sceneCount()) return level;
  return kFirstLevel < world.sceneCount() ? kFirstLevel : 0;
}

/// Window frames take the real time they take (paced by the display), until the game quits,
/// the window closes, `frames` frames have run (0: no limit) or `stop` holds. F11 and
/// Alt+Enter switch full screen.
void RunWindow(eng::World& world, eng::Renderer& renderer, long frames,
               const std::function<bool()>& stop) {
  const eng::Input* input = world.service<eng::Input>();
  auto last = std::chrono::steady_clock::now();
  double delta = 1.0 / 60.0;
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i) {
    world.Frame(delta);
    if (input && (input->GetKeyDown(eng::Key::F11) ||
                  (input->GetKey(eng::Key::LeftAlt) && input->GetKeyDown(eng::Key::Return))))
      renderer.SetFullscreen(!renderer.fullscreen());
    const auto now = std::chrono::steady_clock::now();
    delta = std::max(std::chrono::duration<double>(now - last).count(), 1e-4);
    last = now;
  }
}

/// Headless frames: a fixed frame time on the virtual clock, as fast as the machine allows.
void RunHeadless(eng::World& world, long frames, const std::function<bool()>& stop) {
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i)
    world.Frame(kHeadlessFrameSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  app::Options options;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(),
                 app::UsageText(program).c_str());
    return kExitBadArguments;
  }
  if (options.help) {
    std::fputs(app::UsageText(program).c_str(), stdout);
    return 0;
  }
  if (!options.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    options.headless = true;
  // Without a display and without a scene or a number of frames to run, the levels are played
  // by the autoplay player.
  if (options.headless && options.scene.empty() && !options.frames) options.autoplay = true;
  // The player's coins are not the person's: autoplay keeps the store in memory unless a store
  // was named.
  if (options.autoplay && !options.settings.Find(eng::kPrefsPathKey)) options.memoryPrefs = true;
  // Headless autoplay prints its progress; the game's information lines would bury it (unless
  // the player's decisions are traced too, with SCOPESHOT_AUTOPLAY_TRACE set).
  const bool trace = std::getenv("SCOPESHOT_AUTOPLAY_TRACE") != nullptr;
  if (options.autoplay && options.headless && !trace) eng::log::SetEchoLevel(eng::LogLevel::Warning);

  eng::World world({FindAssets(options, argv[0]).string(), options.seed});
  if (!app::InstallServices(world, options)) return kExitBadFiles;
  if (!world.LoadSceneList("scenes")) {
    std::fprintf(stderr, "%s: cannot read the scene list in %s\n", program.c_str(),
                 world.assets().root().c_str());
    return kExitBadFiles;
  }
  eng::Renderer* renderer = world.service<eng::Renderer>();
  const bool window = renderer && !renderer->headless();

  int scene = 0;
  if (!options.scene.empty()) {
    scene = ResolveScene(world, options.scene);
    if (scene < 0) {
      std::fprintf(stderr, "%s: no scene \"%s\" (there are %d)\n", program.c_str(),
                   options.scene.c_str(), world.sceneCount());
      return kExitBadArguments;
    }
  } else if (options.autoplay) {
    if (world.sceneCount() <= kFirstLevel) {
      std::fprintf(stderr, "%s: the scene list has no levels to play\n", program.c_str());
      return kExitBadFiles;
    }
    scene = kFirstLevel;
  } else if (window) {
    scene = StoredLevel(world);
  }
  // The game in a window and the autoplay always start in the start-up scene: its SDK root (the
  // bridge to the native part, which adverts need) is made there and survives; then the game
  // goes on to the level.
  if ((window || options.autoplay) && scene != 0 && options.scene.empty()) {
    if (!world.LoadSceneNow(0)) {
      std::fprintf(stderr, "%s: cannot load the start-up scene\n", program.c_str());
      return kExitBadFiles;
    }
    world.Frame(1.0 / 60.0);
  }
  if (!world.LoadSceneNow(scene)) {
    std::fprintf(stderr, "%s: cannot load scene %d\n", program.c_str(), scene);
    return kExitBadFiles;
  }
  eng::log::Info("scene \"" + world.activeScene().name() + "\" loaded");

  if (options.autoplay) {
    autoplay::PlayerOptions play;
    play.firstScene = scene;
    if (const auto* settings = world.service<eng::Settings>())
      if (const int levels = settings->Get(kAutoplayLevels); levels > 0)
        play.lastScene = std::min(world.sceneCount() - 1, scene + levels - 1);
    play.onLevel = [](const autoplay::LevelResult& r, int place, int count) {
      std::printf("%s\n", autoplay::FormatLevel(r, place, count).c_str());
      std::fflush(stdout);
    };
    if (trace)
      play.trace = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    auto& player = world.AddService<autoplay::Player>(world, std::move(play));
    const auto done = [&player] { return player.done(); };
    if (window)
      RunWindow(world, *renderer, options.frames.value_or(0), done);
    else
      RunHeadless(world, options.frames.value_or(0), done);
    std::printf("%s\n", autoplay::FormatSummary(player.results(), player.levelCount()).c_str());
    std::fflush(stdout);
    eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
    return player.cleared() == player.levelCount() ? 0 : kExitNotCleared;
  }

  const auto never = [] { return false; };
  if (window)
    RunWindow(world, *renderer, options.frames.value_or(0), never);
  else
    RunHeadless(world, options.frames.value_or(kDefaultHeadlessFrames), never);
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return 0;
}

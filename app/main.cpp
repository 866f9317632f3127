// The game executable.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitBadFiles = 3;
constexpr long kDefaultHeadlessFrames = 600;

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

  eng::World world({FindAssets(options, argv[0]).string(), options.seed});
  if (!app::InstallServices(world, options)) return kExitBadFiles;
  if (!world.LoadSceneList("scenes")) {
    std::fprintf(stderr, "%s: cannot read the scene list in %s\n", program.c_str(),
                 world.assets().root().c_str());
    return kExitBadFiles;
  }
  const int scene = ResolveScene(world, options.scene);
  if (scene < 0) {
    std::fprintf(stderr, "%s: no scene \"%s\" (there are %d)\n", program.c_str(),
                 options.scene.c_str(), world.sceneCount());
    return kExitBadArguments;
  }
  if (!world.LoadSceneNow(scene)) {
    std::fprintf(stderr, "%s: cannot load scene %d\n", program.c_str(), scene);
    return kExitBadFiles;
  }
  eng::log::Info("scene \"" + world.activeScene().name() + "\" loaded");

  eng::Renderer* renderer = world.service<eng::Renderer>();
  if (renderer && !renderer->headless()) {
    // A window: frames take the real time they take (paced by the display), until the game
    // quits or the window closes. F11 and Alt+Enter switch full screen.
    const eng::Input* input = world.service<eng::Input>();
    const long frames = options.frames.value_or(0);
    auto last = std::chrono::steady_clock::now();
    double delta = 1.0 / 60.0;
    for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested(); ++i) {
      world.Frame(delta);
      if (input && (input->GetKeyDown(eng::Key::F11) ||
                    (input->GetKey(eng::Key::LeftAlt) && input->GetKeyDown(eng::Key::Return))))
        renderer->SetFullscreen(!renderer->fullscreen());
      const auto now = std::chrono::steady_clock::now();
      delta = std::max(std::chrono::duration<double>(now - last).count(), 1e-4);
      last = now;
    }
  } else {
    // Headless: a fixed frame time on the virtual clock, as fast as the machine allows.
    const long frames = options.frames.value_or(kDefaultHeadlessFrames);
    for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested(); ++i)
      world.Frame(1.0 / 60.0);
  }
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return 0;
}

// Level benchmark: the largest shipped level (the one with the most enemies) run headless with
// 10, 100 and 1000 enemy figures. The copies are made here from the level's own file: its
// standing enemies and walkers are taken out and N figures of the game's enemy templates put in
// on a grid in front of the rifle, a fifth of them walkers on paths of their own inside a
// `characters` container. Everything else of the level stays (rifle rig, head-up display, walls,
// props).
//
// Each benchmark loads its copy in a World set up as the game executable sets it up (headless:
// no drawing), lets it settle, then times frames of 1/60 s on the virtual clock: the game
// logic (figures' animation, walkers, level manager, interface), the physics steps and the
// frame's bookkeeping. An iteration plays 1000 figure-frames (100 frames at 10 figures, 10 at
// 100, one at 1000), so that times per iteration compare cost per figure; the shared main prints
// "RATIO per-figure-1000-vs-100 <value>" (near 1: the frame cost grows linearly with the
// figures). Counters: frame_ms (cost of one frame), per_figure_us, level_MB (heap memory the
// World with the loaded level holds) and peak_MB (the process's peak resident memory so far; the
// run at 1000 figures sets it). Iteration counts are fixed, so that each repetition builds its
// World once (a 1000-figure level takes seconds to load). Five repetitions: the 1000-figure
// frames are memory-bound, and their cost moves with where the level lands in memory.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/recipe.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "gameplay/enemy.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFigureFrames = 1000;
constexpr int kSettleFrames = 30;
/// One figure in this many walks.
constexpr int kWalkerEvery = 5;
constexpr float kSpacing = 1.6f;

/// Heap memory in use (what the allocator has handed out and not taken back), megabytes.
double HeapInUseMB() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double PeakMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

Json ReadScene(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
}

/// The game's assets, with a Scenes folder that also holds the generated copies.
class BenchAssets {
 public:
  BenchAssets() {
    root_ = fs::temp_directory_path() / ("scopeshot-levels-bench-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Scenes");
    for (const auto& e : fs::directory_iterator(SCOPESHOT_ASSETS))
      if (e.path().filename() != "Scenes") fs::create_symlink(e.path(), root_ / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(SCOPESHOT_ASSETS) / "Scenes"))
      fs::create_symlink(e.path(), root_ / "Scenes" / e.path().filename());
    largest_ = LargestLevel();
  }
  ~BenchAssets() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string root() const { return root_.string(); }
  const std::string& largest() const { return largest_; }

  /// Writes the copy of the largest level with `figures` enemies; returns its resource path.
  std::string Copy(int figures) {
    Json scene = ReadScene(fs::path(SCOPESHOT_ASSETS) / (largest_ + ".json"));
    Json kept = Json::array();
    for (const Json& o : scene["objects"]) {
      const std::string tmpl = o.value("template", "");
      if (tmpl.rfind("Prefabs/Enemy/", 0) == 0 || o.value("name", "") == "Walkers") continue;
      kept.push_back(o);
    }
    Json walkers = Json::array();
    const int columns = 40;
    for (int i = 0; i < figures; ++i) {
      const float x = (static_cast<float>(i % columns) - (columns - 1) / 2.0f) * kSpacing;
      const float z = 12.0f + static_cast<float>(i / columns) * kSpacing;
      const std::string name = "Figure " + std::to_string(i);
      if (i % kWalkerEvery == kWalkerEvery - 1) {
        walkers.push_back({{"template", "Prefabs/Enemy/EnemyWalker"},
                           {"name", name},
                           {"overrides",
                            {{"SplinePath.points", {{x, 0, z}, {x + kSpacing * 0.8f, 0, z}}},
                             {"SplineFollower.speed", 1.0},
                             {"SplineFollower.wrapMode", "PingPong"}}}});
      } else {
        kept.push_back({{"template", "Prefabs/Enemy/Enemy"},
                        {"name", name},
                        {"position", {x, 0, z}},
                        {"rotation", {0, 180, 0}}});
      }
    }
    kept.push_back({{"name", "Walkers"}, {"components", {{{"type", "characters"}}}}, {"children", walkers}});
    scene["objects"] = kept;
    const std::string file = "Scenes/Bench" + std::to_string(figures);
    std::ofstream(root_ / (file + ".json")) << scene.dump();
    return file;
  }

 private:
  /// The level of the scene list with the most enemy templates.
  std::string LargestLevel() const {
    const Json list = ReadScene(fs::path(SCOPESHOT_ASSETS) / "scenes.json");
    std::string best;
    size_t most = 0;
    for (size_t i = 2; i < list["scenes"].size(); ++i) {
      const std::string file = list["scenes"][i]["file"].get<std::string>();
      const std::string text = ReadScene(fs::path(SCOPESHOT_ASSETS) / (file + ".json")).dump();
      size_t n = 0;
      for (size_t at = text.find("Prefabs/Enemy/"); at != std::string::npos; at = text.find("Prefabs/Enemy/", at + 1)) ++n;
      if (n > most) {
        most = n;
        best = file;
      }
    }
    return best;
  }

  fs::path root_;
  std::string largest_;
};

BenchAssets& Assets() {
  static BenchAssets assets;
  return assets;
}

void RunLevel(benchmark::State& state, int figures) {
  const std::string file = Assets().Copy(figures);
  const double before = HeapInUseMB();
  const bool echo = eng::log::SetEchoToStderr(false);
  {
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    eng::World world({Assets().root(), 1});
    if (!runtime::Install(world, recipe)) {
      state.SkipWithError("the game's services did not start");
      return;
    }
    world.SetSceneList({{"Bench", file}});
    if (!world.LoadSceneNow(0)) {
      state.SkipWithError("the generated level does not load");
      return;
    }
    const int enemies = static_cast<int>(world.FindObjectsOfType<gameplay::Enemy>().size());
    if (enemies != figures) {
      state.SkipWithError("the generated level has the wrong number of enemies");
      return;
    }
    world.RunFrames(kSettleFrames, kFrameSeconds);
    const double level = HeapInUseMB() - before;
    const int frames = kFigureFrames / figures;
    double seconds = 0;
    long played = 0;
    for (auto _ : state) {
      const auto t0 = SteadyClock::now();
      world.RunFrames(frames, kFrameSeconds);
      seconds += std::chrono::duration<double>(SteadyClock::now() - t0).count();
      played += frames;
    }
    state.counters["figures"] = figures;
    state.counters["frame_ms"] = seconds * 1000.0 / static_cast<double>(played);
    state.counters["per_figure_us"] = seconds * 1e6 / static_cast<double>(played) / figures;
    state.counters["level_MB"] = level;
    state.counters["peak_MB"] = PeakMB();
  }
  eng::log::SetEchoToStderr(echo);
  state.SetLabel(Assets().largest() + " with " + std::to_string(figures) + " figures");
}

void Figures10(benchmark::State& state) { RunLevel(state, 10); }
// Pairs for the ratio: "ours" is the per-figure cost at 1000 figures, "reference" at 100.
void Figures100(benchmark::State& state) { RunLevel(state, 100); }
void Figures1000(benchmark::State& state) { RunLevel(state, 1000); }

BENCHMARK(Figures10)->Name("level-figures-10")->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);
BENCHMARK(Figures100)
    ->Name("per-figure-1000-vs-100/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5);
BENCHMARK(Figures1000)
    ->Name("per-figure-1000-vs-100/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5);

}  // namespace

// Level benchmark: the largest shipped level (the one with the most enemies) run headless, as
// shipped and with 10, 100, 1000 and 3000 enemy figures, in a World set up as the game
// executable sets it up (headless: no drawing).
//
// The copies are made here from the level's own file. Its enemies (standing figures and the
// walkers of its `characters` container) are one block, placed as the level places them; a copy
// with N figures holds the block as shipped and then further copies of it, each shifted to a
// tile of its own beside the level (clear of the level's walls and trigger volumes), until it
// has N. Everything else of the level stays (rifle rig, head-up display, walls, props). Each
// walker starts where its follower puts it at its first frame (the start of its path), so no
// two figures share a point when the physics world is built.
//
// Benchmarks (times on the virtual clock, frames of 1/60 s, after 30 frames of settling):
//   level-figures-N   one frame per iteration (the game logic, the physics steps, the frame's
//                     bookkeeping). Counters: load_ms (LoadSceneNow of the copy),
//                     level_bytes (heap the World holds after the load and the settling, over
//                     what it held before), bullet_bytes (heap of a plain Bullet world holding
//                     the same bodies: bench/levels/plain_copy.h), peak_MB (the process's
//                     peak resident memory so far) and touching_pairs (collider pairs in contact
//                     after the settling: the level's own props', as many at every size while no
//                     two figures overlap).
//   headless-frame-vs-physics-floor/ours       one frame of the level as shipped.
//   headless-frame-vs-physics-floor/reference  the floor of that frame: as many frames of the
//                     level as the benchmark has iterations are recorded first (every object's
//                     local pose that changed, every pose Bullet objects follow, the physics
//                     steps taken); an iteration replays one of them: the same local pose writes
//                     into the same transforms, the same poses into a plain Bullet world holding
//                     the level's bodies, and the same Bullet steps.
//   headless-frame-f1000-vs-physics-floor/...  the same for the copy with 1000 figures.
// Derived figures (shared main, bench/ratio.h), from the medians of the repetitions:
//   RATIO per-figure-1000-vs-100   ((f1000 - f100) / 900) / ((f100 - f10) / 90), f = frame time:
//                                  the cost of one more figure at 1000 over that at 100 (near 1:
//                                  frame cost linear in the figures).
//   RATIO per-figure-3000-vs-1000  ((f3000 - f1000) / 2000) / ((f1000 - f100) / 900).
//   RATIO level-load-1000-vs-100   load time per figure at 1000 over that at 100.
//   RATIO headless-frame-vs-physics-floor  the shipped level's frame over its floor (and
//                                  "-f1000-" beside it).
//   FIGURE bytes-per-figure        (level_bytes(1000) - level_bytes(100)) / 900.
//   RATIO bytes-per-figure-vs-bullet  that over the same difference of bullet_bytes.
// Iteration counts are fixed, so that each repetition builds its World once (a 3000-figure
// level may take many seconds to load). Five repetitions (three at 3000 figures): the large
// levels' frames are memory-bound, and their cost moves with where the level lands in memory.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/levels/plain_copy.h"
#include "bench/ratio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "gameplay/enemy.h"
#include "runtime/recipe.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kSettleFrames = 30;
constexpr int kFloorFrames = 600;
/// Free space around each copy of the enemy block, and where the copies begin (metres along x
/// from the level's origin: past its walls and its widest trigger volume).
constexpr float kTileMargin = 8.0f;
constexpr float kTilesFromX = 200.0f;
constexpr int kTileColumns = 16;

/// Heap bytes in use (what the allocator has handed out and not taken back).
double HeapBytes() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

double PeakMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double Seconds(SteadyClock::time_point a, SteadyClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

Json ReadScene(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
}

bool IsEnemy(const Json& o) {
  return o.value("template", "").rfind("Prefabs/Enemy/", 0) == 0;
}
bool IsWalkers(const Json& o) {
  if (!o.contains("components")) return false;
  for (const Json& c : o["components"])
    if (c.value("type", "") == "characters") return true;
  return false;
}

Json Shifted(const Json& p, float dx, float dz) {
  return Json::array({p[0].get<float>() + dx, p[1].get<float>(), p[2].get<float>() + dz});
}

/// Where a walker's follower puts it at its first frame: `distance` metres along the path's
/// first segment (the shipped paths are straight two-point paths).
Json WalkerStart(const Json& walker) {
  const Json& ov = walker["overrides"];
  const Json& pts = ov["SplinePath.points"];
  const float d = ov.value("SplineFollower.distance", 0.0f);
  if (pts.size() < 2) return pts.at(0);
  float from[3], to[3], len = 0;
  for (int i = 0; i < 3; ++i) {
    from[i] = pts[0][i].get<float>();
    to[i] = pts[1][i].get<float>();
    len += (to[i] - from[i]) * (to[i] - from[i]);
  }
  len = std::sqrt(len);
  const float t = len > 0 ? std::clamp(d / len, 0.0f, 1.0f) : 0.0f;
  return Json::array({from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
                      from[2] + (to[2] - from[2]) * t});
}

/// The game's assets, with a Scenes folder that also holds the generated copies.
class BenchAssets {
 public:
  BenchAssets() {
    root_ = fs::temp_directory_path() / ("scopeshot-levels-bench-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Scenes");
    for (const auto& e : fs::directory_iterator(SCOPESHOT_ASSETS))
      if (e.path().filename() != "Scenes")
        fs::create_symlink(e.path(), root_ / e.path().filename());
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
    // The block: the level's enemies, standing and walking, in file order.
    std::vector<Json> standing, walking;
    Json kept = Json::array();
    Json walkers;
    for (const Json& o : scene["objects"]) {
      if (IsEnemy(o)) {
        standing.push_back(o);
      } else if (IsWalkers(o)) {
        walkers = o;
        for (const Json& w : o.value("children", Json::array()))
          if (IsEnemy(w)) walking.push_back(w);
      } else {
        kept.push_back(o);
      }
    }
    // The block's extent on the ground, for the tile size.
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    auto extend = [&](const Json& p) {
      minX = std::min(minX, p[0].get<float>());
      maxX = std::max(maxX, p[0].get<float>());
      minZ = std::min(minZ, p[2].get<float>());
      maxZ = std::max(maxZ, p[2].get<float>());
    };
    for (const Json& o : standing) extend(o.value("position", Json::array({0, 0, 0})));
    for (const Json& w : walking)
      for (const Json& p : w["overrides"]["SplinePath.points"]) extend(p);
    const float tileX = maxX - minX + kTileMargin, tileZ = maxZ - minZ + kTileMargin;

    const int block = static_cast<int>(standing.size() + walking.size());
    Json walkerList = Json::array();
    for (int i = 0; i < figures; ++i) {
      const int tile = i / block, member = i % block;
      float dx = 0, dz = 0;
      if (tile > 0) {
        dx = kTilesFromX - minX + static_cast<float>((tile - 1) % kTileColumns) * tileX;
        dz = static_cast<float>((tile - 1) / kTileColumns) * tileZ;
      }
      const std::string suffix = tile > 0 ? " #" + std::to_string(tile) : "";
      if (member < static_cast<int>(standing.size())) {
        Json o = standing[static_cast<size_t>(member)];
        o["name"] = o.value("name", "Enemy") + suffix;
        o["position"] = Shifted(o.value("position", Json::array({0, 0, 0})), dx, dz);
        kept.push_back(o);
      } else {
        Json w = walking[static_cast<size_t>(member) - standing.size()];
        w["name"] = w.value("name", "Walker") + suffix;
        Json& pts = w["overrides"]["SplinePath.points"];
        for (Json& p : pts) p = Shifted(p, dx, dz);
        w["position"] = WalkerStart(w);
        walkerList.push_back(w);
      }
    }
    if (walkers.is_null())
      walkers = {{"name", "Walkers"}, {"components", {{{"type", "characters"}}}}};
    walkers["children"] = walkerList;
    kept.push_back(walkers);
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
      for (size_t at = text.find("Prefabs/Enemy/"); at != std::string::npos;
           at = text.find("Prefabs/Enemy/", at + 1))
        ++n;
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

/// Counts the physics steps the World takes.
class StepCounter final : public eng::Service {
 public:
  void OnFixedStep(float stepSeconds) override {
    ++steps;
    seconds = stepSeconds;
  }
  int steps = 0;
  float seconds = 0.02f;
};

/// Keeps the log off stderr while a benchmark runs and puts the echo back however it ends.
class QuietLog {
 public:
  QuietLog() : echo_(eng::log::SetEchoToStderr(false)) {}
  ~QuietLog() { eng::log::SetEchoToStderr(echo_); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  bool echo_;
};

/// A World with the game's services and one loaded level.
struct LoadedLevel {
  eng::World world{{Assets().root(), 1}};
  double loadSeconds = 0;
  std::string error;

  explicit LoadedLevel(const std::string& file) {
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    if (!runtime::Install(world, recipe)) {
      error = "the game's services did not start";
      return;
    }
    world.SetSceneList({{"Bench", file}});
    const auto t0 = SteadyClock::now();
    if (!world.LoadSceneNow(0)) {
      error = "the level does not load";
      return;
    }
    loadSeconds = Seconds(t0, SteadyClock::now());
    world.RunFrames(kSettleFrames, kFrameSeconds);
  }
};

void RunLevel(benchmark::State& state, int figures) {
  const std::string file = Assets().Copy(figures);
  const QuietLog quiet;
  {
    const double before = HeapBytes();
    LoadedLevel level(file);
    if (!level.error.empty()) {
      state.SkipWithError(level.error.c_str());
      return;
    }
    const int enemies = static_cast<int>(level.world.FindObjectsOfType<gameplay::Enemy>().size());
    if (enemies != figures) {
      state.SkipWithError("the generated level has the wrong number of enemies");
      return;
    }
    const double bytes = HeapBytes() - before;
    double bulletBytes;
    {
      const double b0 = HeapBytes();
      bench::PlainCopy copy(level.world);
      bulletBytes = HeapBytes() - b0;
    }
    for (auto _ : state) level.world.Frame(kFrameSeconds);
    state.counters["figures"] = figures;
    state.counters["load_ms"] = level.loadSeconds * 1000.0;
    state.counters["level_bytes"] = bytes;
    state.counters["bullet_bytes"] = bulletBytes;
    state.counters["peak_MB"] = PeakMB();
    if (const auto* physics = level.world.service<eng::PhysicsWorld>())
      state.counters["touching_pairs"] = physics->stats().touchingPairs;
  }
  state.SetLabel(Assets().largest() + " with " + std::to_string(figures) + " figures");
}

// The floor ------------------------------------------------------------------------------------

struct PoseWrite {
  eng::Ref<eng::GameObject> object;
  eng::Vec3 position;
  eng::Quat rotation;
  eng::Vec3 scale;
};
struct BulletMove {
  int follower;
  eng::Vec3 position;
  eng::Quat rotation;
};
struct RecordedFrame {
  std::vector<PoseWrite> writes;
  std::vector<BulletMove> moves;
  int steps = 0;
};

struct Snapshot {
  eng::Ref<eng::GameObject> object;
  eng::Vec3 position;
  eng::Quat rotation;
  eng::Vec3 scale;
};

void Collect(eng::GameObject* o, std::vector<eng::GameObject*>& out) {
  out.push_back(o);
  for (int i = 0; i < o->childCount(); ++i) Collect(o->GetChild(i), out);
}

std::vector<eng::GameObject*> AllObjects(const eng::World& world) {
  std::vector<eng::GameObject*> all;
  for (eng::GameObject* root : world.LoadedRoots()) Collect(root, all);
  return all;
}

/// Plays `frames` frames of the loaded level and records what a floor of each must do.
std::vector<RecordedFrame> Record(LoadedLevel& level, bench::PlainCopy& copy, StepCounter& steps,
                                  int frames) {
  auto sameVec = [](const eng::Vec3& a, const eng::Vec3& b) { return a == b; };
  auto sameQuat = [](const eng::Quat& a, const eng::Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  };
  std::unordered_map<const eng::GameObject*, Snapshot> last;
  for (eng::GameObject* o : AllObjects(level.world)) {
    const eng::Transform& t = o->transform();
    last[o] = {eng::Ref<eng::GameObject>(o), t.localPosition(), t.localRotation(), t.localScale()};
  }
  std::vector<std::pair<eng::Vec3, eng::Quat>> followedPose;
  for (const auto& ref : copy.followed()) {
    const eng::GameObject* o = ref.get();
    followedPose.emplace_back(o ? o->transform().position() : eng::Vec3(0.0f),
                              o ? o->transform().rotation() : eng::Quat(1, 0, 0, 0));
  }
  std::vector<RecordedFrame> out(static_cast<size_t>(frames));
  for (RecordedFrame& f : out) {
    const int before = steps.steps;
    level.world.Frame(kFrameSeconds);
    f.steps = steps.steps - before;
    for (eng::GameObject* o : AllObjects(level.world)) {
      const eng::Transform& t = o->transform();
      Snapshot& s = last[o];
      if (s.object.get() == o && sameVec(s.position, t.localPosition()) &&
          sameQuat(s.rotation, t.localRotation()) && sameVec(s.scale, t.localScale()))
        continue;
      s = {eng::Ref<eng::GameObject>(o), t.localPosition(), t.localRotation(), t.localScale()};
      f.writes.push_back({s.object, s.position, s.rotation, s.scale});
    }
    for (size_t i = 0; i < copy.followed().size(); ++i) {
      const eng::GameObject* o = copy.followed()[i].get();
      if (!o) continue;
      const eng::Vec3 p = o->transform().position();
      const eng::Quat r = o->transform().rotation();
      if (sameVec(p, followedPose[i].first) && sameQuat(r, followedPose[i].second)) continue;
      followedPose[i] = {p, r};
      f.moves.push_back({static_cast<int>(i), p, r});
    }
  }
  return out;
}

/// The level of a floor benchmark: as shipped (0 figures asked) or the copy with that many.
std::string FloorLevel(int figures) {
  return figures == 0 ? Assets().largest() : Assets().Copy(figures);
}

std::string FloorLabel(int figures) {
  return Assets().largest() +
         (figures == 0 ? " as shipped" : " with " + std::to_string(figures) + " figures");
}

void HeadlessFrame(benchmark::State& state, int figures) {
  const QuietLog quiet;
  {
    LoadedLevel level(FloorLevel(figures));
    if (!level.error.empty()) {
      state.SkipWithError(level.error.c_str());
      return;
    }
    for (auto _ : state) level.world.Frame(kFrameSeconds);
  }
  state.SetLabel(FloorLabel(figures));
}

void PhysicsFloor(benchmark::State& state, int figures) {
  const QuietLog quiet;
  {
    LoadedLevel level(FloorLevel(figures));
    if (!level.error.empty()) {
      state.SkipWithError(level.error.c_str());
      return;
    }
    StepCounter& steps = level.world.AddService<StepCounter>();
    bench::PlainCopy copy(level.world);
    const std::vector<RecordedFrame> frames =
        Record(level, copy, steps, static_cast<int>(state.max_iterations));
    size_t next = 0, writes = 0, moves = 0;
    int stepped = 0;
    for (auto _ : state) {
      const RecordedFrame& f = frames[next++ % frames.size()];
      for (const PoseWrite& w : f.writes) {
        eng::GameObject* o = w.object.get();
        if (!o) continue;
        eng::Transform& t = o->transform();
        t.SetLocalPosition(w.position);
        t.SetLocalRotation(w.rotation);
        t.SetLocalScale(w.scale);
      }
      for (const BulletMove& m : f.moves) copy.Move(m.follower, m.position, m.rotation);
      for (int s = 0; s < f.steps; ++s) copy.Step(steps.seconds);
      writes += f.writes.size();
      moves += f.moves.size();
      stepped += f.steps;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pose_writes"] = static_cast<double>(writes) / n;
    state.counters["bullet_moves"] = static_cast<double>(moves) / n;
    state.counters["steps"] = stepped / n;
    state.counters["bodies"] = copy.bodies();
    state.counters["objects"] = copy.objects();
  }
  state.SetLabel(FloorLabel(figures) + ": Bullet step and pose writes");
}

void Figures(benchmark::State& state) {
  RunLevel(state, static_cast<int>(state.range(0)));
}

BENCHMARK(Figures)
    ->Name("level-figures-10")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5);
BENCHMARK(Figures)
    ->Name("level-figures-100")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(5);
BENCHMARK(Figures)
    ->Name("level-figures-1000")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5);
BENCHMARK(Figures)
    ->Name("level-figures-3000")
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);
[[maybe_unused]] const bool kFloors = [] {
  // The shipped level, and beside it the copy with 1000 figures, where the figures' own cost
  // outweighs the level's fixed one.
  for (int figures : {0, 1000}) {
    const std::string name =
        figures == 0 ? "headless-frame-vs-physics-floor" : "headless-frame-f1000-vs-physics-floor";
    const int frames = figures == 0 ? kFloorFrames : kFloorFrames / 5;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), HeadlessFrame, figures)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(frames)
        ->Repetitions(5);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), PhysicsFloor, figures)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(frames)
        ->Repetitions(5);
  }
  return true;
}();

// Derived figures --------------------------------------------------------------------------------

std::string Level(int figures) {
  return "level-figures-" + std::to_string(figures);
}

/// Marginal frame cost per figure between two sizes, seconds.
std::optional<double> Marginal(const bench::Results& r, int from, int to) {
  const auto a = r.seconds(Level(from)), b = r.seconds(Level(to));
  if (!a || !b) return std::nullopt;
  return (*b - *a) / (to - from);
}

std::optional<double> Over(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b == 0) return std::nullopt;
  return *a / *b;
}

/// A counter's growth per figure between two sizes.
std::optional<double> CounterPerFigure(const bench::Results& r, const char* name, int from,
                                       int to) {
  const auto a = r.counter(Level(from), name), b = r.counter(Level(to), name);
  if (!a || !b) return std::nullopt;
  return (*b - *a) / (to - from);
}

[[maybe_unused]] const bool kDerived = [] {
  bench::AddRatio("per-figure-1000-vs-100", [](const bench::Results& r) {
    return Over(Marginal(r, 100, 1000), Marginal(r, 10, 100));
  });
  bench::AddRatio("per-figure-3000-vs-1000", [](const bench::Results& r) {
    return Over(Marginal(r, 1000, 3000), Marginal(r, 100, 1000));
  });
  bench::AddRatio("level-load-1000-vs-100", [](const bench::Results& r) -> std::optional<double> {
    const auto a = r.counter(Level(1000), "load_ms"), b = r.counter(Level(100), "load_ms");
    if (!a || !b) return std::nullopt;
    return Over(*a / 1000.0, *b / 100.0);
  });
  bench::AddFigure("bytes-per-figure", "bytes", [](const bench::Results& r) {
    return CounterPerFigure(r, "level_bytes", 100, 1000);
  });
  bench::AddRatio("bytes-per-figure-vs-bullet", [](const bench::Results& r) {
    return Over(CounterPerFigure(r, "level_bytes", 100, 1000),
                CounterPerFigure(r, "bullet_bytes", 100, 1000));
  });
  return true;
}();

}  // namespace

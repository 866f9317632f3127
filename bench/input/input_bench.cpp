// Cost per move of the input script pipeline at two lengths of recording: a replay (read, then
// played frame by frame until its quit), the recorder's script text, and reading a script
// written out of frame order. Each "RATIO ...-per-move-100000-vs-25000" is the cost per move
// of the long one over the short one's: near 1 while the cost grows with the length, near 4
// if it grows with its square.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "bench/ratio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace {

constexpr int kShort = 25000;
constexpr int kLong = 4 * kShort;

/// A recording of a drag of `moves` one-pixel steps, one a frame: a down, the moves, an up and
/// the quit, as the recorder writes it.
std::string Recording(int moves) {
  eng::World world;
  auto& input = world.AddService<eng::Input>(world);
  auto& script =
      static_cast<eng::ScriptedInput&>(input.AddSource(std::make_unique<eng::ScriptedInput>()));
  script.Drag(1, {0, 100}, {static_cast<float>(moves), 100}, moves);
  eng::InputRecorder recorder(input);
  while (!script.empty()) world.Frame(1.0 / 60);
  return recorder.ScriptText(world.time().frameCount());
}

void Replay(benchmark::State& state, int moves) {
  const std::string text = Recording(moves);
  for (auto _ : state) {
    eng::World world;
    auto& input = world.AddService<eng::Input>(world);
    auto script = std::make_unique<eng::ScriptedInput>();
    std::string error;
    if (!script->Parse(text, error, /*exact=*/true)) {
      state.SkipWithError(error.c_str());
      return;
    }
    input.AddSource(std::move(script));
    while (!world.quitRequested()) world.Frame(1.0 / 60);
    if (input.pointerPosition().x != static_cast<float>(moves)) {
      state.SkipWithError("the replay did not play every move");
      return;
    }
  }
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * moves,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RecordText(benchmark::State& state, int moves) {
  eng::World world;
  auto& input = world.AddService<eng::Input>(world);
  eng::InputRecorder recorder(input);
  for (int i = 1; i <= moves; ++i) {
    world.Frame(1.0 / 60);
    input.Pointer(eng::PointerPhase::Move, {static_cast<float>(i), 100});
  }
  for (auto _ : state) {
    const std::string text = recorder.ScriptText(world.time().frameCount());
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * moves,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Every action of the script comes before the ones already read.
void ParseBackwards(benchmark::State& state, int moves) {
  std::string text = "[\n";
  for (int f = moves; f >= 1; --f)
    text += R"({"frame":)" + std::to_string(f) + R"(,"move":[)" + std::to_string(f) + ",100]},\n";
  text += R"({"frame":1,"quit":true}])";
  for (auto _ : state) {
    eng::ScriptedInput script;
    std::string error;
    if (!script.Parse(text, error, /*exact=*/true) || script.lastFrame() != moves) {
      state.SkipWithError("the script was not read whole");
      return;
    }
  }
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * moves,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string Name(const char* what, int moves) {
  return std::string("script/") + what + "-" + std::to_string(moves);
}

[[maybe_unused]] const bool kBenchmarks = [] {
  for (auto [what, run] : {std::pair{"replay", &Replay}, std::pair{"record-text", &RecordText},
                           std::pair{"parse-backwards", &ParseBackwards}})
    for (int moves : {kShort, kLong})
      benchmark::RegisterBenchmark(Name(what, moves).c_str(), run, moves)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(3);
  return true;
}();

/// The cost per move of the long script over the short one's.
std::optional<double> PerMoveGrowth(const bench::Results& r, const char* what) {
  const auto a = r.seconds(Name(what, kShort)), b = r.seconds(Name(what, kLong));
  if (!a || !b || *a <= 0) return std::nullopt;
  return (*b / kLong) / (*a / kShort);
}

[[maybe_unused]] const bool kDerived = [] {
  for (const char* what : {"replay", "record-text", "parse-backwards"})
    bench::AddRatio(
        std::string(what) + "-per-move-" + std::to_string(kLong) + "-vs-" + std::to_string(kShort),
        [what](const bench::Results& r) { return PerMoveGrowth(r, what); });
  bench::AddFigure("replay-per-move", "ns", [](const bench::Results& r) -> std::optional<double> {
    const auto s = r.seconds(Name("replay", kLong));
    if (!s) return std::nullopt;
    return *s / kLong * 1e9;
  });
  return true;
}();

}  // namespace

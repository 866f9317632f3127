// Cost of resuming 10,000 waiting routines once each (one frame), 100 routines on each of 100
// components.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/routines/routines.h"

namespace {

class BenchWaiter : public eng::Component {
  ENGINE_COMPONENT(BenchWaiter, eng::Component)

 public:
  long steps = 0;
  eng::Routine EveryFrame() {
    // Endless on purpose: each pass counts one step and then suspends, so a routine is still
    // waiting however many frames the benchmark asks for.
    for (;;) {
      ++steps;
      co_await eng::NextFrame();
    }
  }
};

ENGINE_REGISTER(BenchWaiter)
void BenchWaiter::Reflect(eng::TypeBuilder<BenchWaiter>&) {}

void ResumeRoutines(benchmark::State& state) {
  constexpr int routines = 10000;
  constexpr int kOwners = 100;
  eng::World world;
  world.AddService<eng::Routines>(world);
  std::vector<BenchWaiter*> owners;
  for (int i = 0; i < kOwners; ++i)
    owners.push_back(
        world.CreateObject("Waiter " + std::to_string(i))->AddComponent<BenchWaiter>());
  for (int i = 0; i < routines; ++i) {
    // Deals the routines out in turn: 0, 100, 200 and so on go to the first component, giving each
    // one 100.
    BenchWaiter* w = owners[static_cast<size_t>(i % kOwners)];
    eng::StartRoutine(w, w->EveryFrame());
  }
  world.Frame(1.0 / 60);
  for (auto _ : state) world.Frame(1.0 / 60);
  long total = 0;
  for (auto* w : owners) total += w->steps;
  // A lower bound, not an equality, because steps taken before the timed loop stay in the
  // counters: 3 iterations need at least 30,000.
  if (total < static_cast<long>(state.iterations()) * routines)
    state.SkipWithError("routines did not resume");
  // Inverted rate, so it reads as time per resume: 2 ms a frame is 200 ns.
  state.counters["per_resume"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * routines,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ResumeRoutines)->Name("routines/resume-10000")->Unit(benchmark::kMicrosecond);

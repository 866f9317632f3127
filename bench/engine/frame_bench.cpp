// Cost of one frame of a World with 10,000 objects that each have a per-frame hook.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace {

class BenchSpinner : public eng::Component {
  ENGINE_COMPONENT(BenchSpinner, eng::Component)

 public:
  float angle = 0;
  // Static, so the hooks of all objects add to one total, which also carries over between runs of
  // the benchmark.
  static inline long updates = 0;
  void Update() override {
    angle += 90 * world().time().deltaTime();
    ++updates;
  }
};

ENGINE_REGISTER(BenchSpinner)
void BenchSpinner::Reflect(eng::TypeBuilder<BenchSpinner>& t) {
  t.Field("angle", &BenchSpinner::angle);
}

void FramePerFrameHooks(benchmark::State& state) {
  constexpr int objects = 10000;
  eng::World world;
  for (int i = 0; i < objects; ++i)
    world.CreateObject("Spinner " + std::to_string(i))->AddComponent<BenchSpinner>();
  world.Frame(1.0 / 60);  // first-frame hooks
  // Zeroed after the warm-up frame, since the check below wants an exact match: 3 timed iterations
  // must give 30,000 updates, and the warm-up's own would break it.
  BenchSpinner::updates = 0;
  for (auto _ : state) world.Frame(1.0 / 60);
  if (BenchSpinner::updates != static_cast<long>(state.iterations()) * objects)
    state.SkipWithError("the hooks did not all run");
  // The rate divides hooks by measured time and the inversion turns that into time per hook: 1 ms
  // a frame shows as 100 ns.
  state.counters["per_hook"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(FramePerFrameHooks)->Name("frame/10000-update-hooks")->Unit(benchmark::kMicrosecond);

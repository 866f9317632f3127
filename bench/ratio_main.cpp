// The main of the benchmark executables: Google Benchmark's console output, then one line
// "RATIO <name> <value>" for each pair of benchmarks named "<name>/ours" and
// "<name>/reference" (the real time per iteration of ours divided by the reference's), and one
// line for each derived ratio or figure registered through bench/ratio.h. Every value is the
// median over a benchmark's repetitions (the one run where there is a single repetition).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio.h"

namespace bench {
namespace {

struct DerivedEntry {
  std::string name;
  std::string unit;  // empty for a ratio
  Derived value;
};

std::vector<DerivedEntry>& Registry() {
  static std::vector<DerivedEntry> entries;
  return entries;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter, public Results {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregates are left to the console; the medians here come from the repetitions.
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      Samples& s = samples_[r.run_name.function_name];  // no "/real_time", no repeats
      s.seconds.push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
      for (const auto& [name, c] : r.counters) s.counters[name].push_back(c.value);
    }
  }

  std::optional<double> seconds(const std::string& benchmark) const override {
    auto it = samples_.find(benchmark);
    if (it == samples_.end() || it->second.seconds.empty()) return std::nullopt;
    return Median(it->second.seconds);
  }

  std::optional<double> counter(const std::string& benchmark,
                                const std::string& name) const override {
    auto it = samples_.find(benchmark);
    if (it == samples_.end()) return std::nullopt;
    auto c = it->second.counters.find(name);
    if (c == it->second.counters.end() || c->second.empty()) return std::nullopt;
    return Median(c->second);
  }

  void PrintRatios() const {
    // Each on a line of its own (the console output may end without a line break).
    const std::string ours = "/ours";
    for (const auto& [name, s] : samples_) {
      if (name.size() <= ours.size() || name.compare(name.size() - ours.size(), ours.size(), ours))
        continue;
      const std::string base = name.substr(0, name.size() - ours.size());
      const auto mine = seconds(name);
      const auto ref = seconds(base + "/reference");
      if (!mine || !ref || *ref <= 0) continue;
      std::printf("\nRATIO %s %.3f\n", base.c_str(), *mine / *ref);
    }
    for (const DerivedEntry& e : Registry()) {
      const std::optional<double> v = e.value(*this);
      if (!v) continue;
      if (e.unit.empty())
        std::printf("\nRATIO %s %.3f\n", e.name.c_str(), *v);
      else
        std::printf("\nFIGURE %s %.1f %s\n", e.name.c_str(), *v, e.unit.c_str());
    }
    std::fflush(stdout);
  }

 private:
  struct Samples {
    std::vector<double> seconds;
    std::map<std::string, std::vector<double>> counters;
  };
  std::map<std::string, Samples> samples_;
};

}  // namespace

bool AddRatio(std::string name, Derived value) {
  Registry().push_back({std::move(name), {}, std::move(value)});
  return true;
}

bool AddFigure(std::string name, std::string unit, Derived value) {
  Registry().push_back({std::move(name), std::move(unit), std::move(value)});
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  // Repetitions of the benchmarks run interleaved by default, so that a drift of the machine's
  // load falls on both sides of a comparison (a later --benchmark_enable_random_interleaving
  // on the command line wins).
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

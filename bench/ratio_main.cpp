// The main of the benchmark executables: Google Benchmark's console output, then one line
// "RATIO <name> <value>" for each pair of benchmarks named "<name>/ours" and
// "<name>/reference", the mean real time per iteration of ours divided by the reference's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // With aggregates only, the "mean" aggregate stands for the repetitions.
      const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if (r.run_type != Run::RT_Iteration && !mean) continue;
      Mean& m = (mean ? aggregateMeans_ : means_)[r.run_name.function_name];  // no "/real_time"
      m.seconds += r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      ++m.count;
    }
  }

  void PrintRatios() const {
    const std::string ours = "/ours";
    const auto& means = means_.empty() ? aggregateMeans_ : means_;
    for (const auto& [name, m] : means) {
      if (name.size() <= ours.size() || name.compare(name.size() - ours.size(), ours.size(), ours))
        continue;
      const std::string base = name.substr(0, name.size() - ours.size());
      auto ref = means.find(base + "/reference");
      if (ref == means.end() || ref->second.count == 0 || ref->second.seconds <= 0) continue;
      const double ratio = (m.seconds / m.count) / (ref->second.seconds / ref->second.count);
      std::printf("RATIO %s %.3f\n", base.c_str(), ratio);
    }
    std::fflush(stdout);
  }

 private:
  struct Mean {
    double seconds = 0;
    int count = 0;
  };
  std::map<std::string, Mean> means_;
  std::map<std::string, Mean> aggregateMeans_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

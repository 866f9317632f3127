// The main of the benchmark executables: Google Benchmark's console output, then one line
// "RATIO <name> <value>" for each pair of benchmarks named "<name>/ours" and
// "<name>/reference": the real time per iteration of ours divided by the reference's (the
// median of the repetitions where there are several, else the mean of the runs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      Mean& m = (median ? medians_ : means_)[r.run_name.function_name];  // no "/real_time"
      m.seconds += r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      ++m.count;
    }
  }

  void PrintRatios() const {
    const std::string ours = "/ours";
    // A median of repetitions is steadier than a mean on a busy machine.
    const auto& means = medians_.empty() ? means_ : medians_;
    for (const auto& [name, m] : means) {
      if (name.size() <= ours.size() || name.compare(name.size() - ours.size(), ours.size(), ours))
        continue;
      const std::string base = name.substr(0, name.size() - ours.size());
      auto ref = means.find(base + "/reference");
      if (ref == means.end() || ref->second.count == 0 || ref->second.seconds <= 0) continue;
      const double ratio = (m.seconds / m.count) / (ref->second.seconds / ref->second.count);
      // On a line of its own (the console output may end without a line break).
      std::printf("\nRATIO %s %.3f\n", base.c_str(), ratio);
    }
    std::fflush(stdout);
  }

 private:
  struct Mean {
    double seconds = 0;
    int count = 0;
  };
  std::map<std::string, Mean> means_;
  std::map<std::string, Mean> medians_;
};

}  // namespace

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
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

#pragma once
/// Derived figures of a benchmark executable, printed by the shared main after every benchmark
/// has run.
///
/// The main prints "RATIO <name> <value>" for each pair of benchmarks named "<name>/ours" and
/// "<name>/reference" (real time per iteration, ours over the reference) on its own. A figure
/// that is not such a plain pair (a difference of frame times, a counter over a counter) is
/// registered here, at static initialisation, with a function of the finished benchmarks'
/// results:
///
///   [[maybe_unused]] const bool kRatio = bench::AddRatio("per-figure-1000-vs-100",
///       [](const bench::Results& r) -> std::optional<double> { ... });
///
/// Every value is the median over the repetitions of a benchmark (the one run when there is a
/// single repetition). A function returns std::nullopt when a figure it needs is missing (a
/// filtered or failed benchmark); nothing is printed then.

#include <functional>
#include <optional>
#include <string>

namespace bench {

/// What the benchmarks of this run measured, by benchmark name (without "/real_time" and
/// without the repetition suffixes).
class Results {
 public:
  virtual ~Results() = default;
  /// Seconds of real time per iteration.
  virtual std::optional<double> seconds(const std::string& benchmark) const = 0;
  /// The value of one of the benchmark's counters.
  virtual std::optional<double> counter(const std::string& benchmark,
                                        const std::string& name) const = 0;
};

using Derived = std::function<std::optional<double>(const Results&)>;

/// Printed as "RATIO <name> <value>" (three decimals).
bool AddRatio(std::string name, Derived value);
/// Printed as "FIGURE <name> <value> <unit>" (one decimal): a measured amount that is not a
/// ratio, such as bytes per figure.
bool AddFigure(std::string name, std::string unit, Derived value);

}  // namespace bench

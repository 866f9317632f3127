#include "runtime/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace runtime {

namespace {
// Busy times at or above this part of the period mean the swap already waits for the display.
constexpr double kPacedPart = 0.85;
}  // namespace

FramePacer::FramePacer(int targetFps) : period_(targetFps > 0 ? 1.0 / targetFps : 0.0) {}

double FramePacer::SleepAfter(double busySeconds, double overshootSeconds) {
  if (period_ <= 0.0) return 0.0;
  busy_[static_cast<size_t>(seen_ % kWindow)] = busySeconds;
  ++seen_;
  if (seen_ >= kWindow) {
    std::array<double, kWindow> sorted = busy_;
    std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
    paces_ = sorted[kWindow / 2] >= kPacedPart * period_;
  }
  if (paces_) return 0.0;
  // The last sleep's overshoot comes off this one, so that the rate holds on average.
  return std::clamp(period_ - busySeconds - std::max(overshootSeconds, 0.0), 0.0, period_);
}

FrameTimes::FrameTimes() : bins_(kBins, 0) {}

void FrameTimes::Add(double seconds) {
  if (!(seconds >= 0.0)) return;
  const auto bin = std::min(static_cast<int64_t>(seconds / kBinSeconds), int64_t{kBins - 1});
  ++bins_[static_cast<size_t>(bin)];
  ++count_;
  total_ += seconds;
}

double FrameTimes::Percentile(double q) const {
  if (count_ == 0) return 0.0;
  const auto rank = std::max<int64_t>(
      1, static_cast<int64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_))));
  int64_t seen = 0;
  for (int b = 0; b < kBins; ++b) {
    seen += bins_[static_cast<size_t>(b)];
    if (seen >= rank) return (b + 0.5) * kBinSeconds;
  }
  return (kBins - 0.5) * kBinSeconds;
}

}  // namespace runtime

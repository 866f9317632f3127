#pragma once
/// Pacing of window frames to a target rate, and the figures of a run's frame times.
///
/// A window frame is paced by the display when its buffer swap waits for the display's refresh;
/// where that wait does not happen (vsync off or ignored: a virtual display, a software GL, some
/// drivers), the frame loop sleeps the rest of each frame's period instead. Whether the display
/// paces is measured from the frames' busy times, not taken from the swap interval that was
/// asked for, which drivers may silently ignore.

#include <array>
#include <cstdint>
#include <vector>

namespace runtime {

class FramePacer {
 public:
  /// Frames measured before the pacer judges whether the display paces the window.
  static constexpr int kWindow = 31;

  /// `targetFps` frames a second at most; 0: no target, never sleeps.
  explicit FramePacer(int targetFps);

  /// Seconds to sleep now, after a frame that was busy `busySeconds` (its work and buffer swap,
  /// without the pacer's sleep), when the previous sleep lasted `overshootSeconds` longer than
  /// asked. 0 when there is no target or the display paces the frames.
  double SleepAfter(double busySeconds, double overshootSeconds = 0.0);

  /// Seconds of one frame at the target (0 without one).
  double period() const { return period_; }
  /// The median busy time of the last frames is close to the period or above it: the swap
  /// waits for the display (or the frames are that slow), so sleeping would only add delay.
  bool displayPaces() const { return paces_; }

 private:
  double period_ = 0.0;
  std::array<double, kWindow> busy_{};
  int seen_ = 0;
  bool paces_ = false;
};

/// Frame times kept as a histogram of 0.1 ms bins up to one second (longer frames count in the
/// last bin), so that a run of any length keeps a fixed, small amount of memory.
class FrameTimes {
 public:
  static constexpr double kBinSeconds = 1e-4;
  static constexpr int kBins = 10000;

  FrameTimes();
  void Add(double seconds);
  int64_t count() const { return count_; }
  double totalSeconds() const { return total_; }
  /// The frame time below which the fraction `q` (0 .. 1) of the frames lie, seconds (the
  /// middle of its bin); 0 without frames.
  double Percentile(double q) const;

 private:
  std::vector<int64_t> bins_;
  int64_t count_ = 0;
  double total_ = 0.0;
};

}  // namespace runtime

#pragma once
/// The game's one random generator (seedable, so a headless run repeats exactly) and the
/// injectable wall clock (dates and times of day).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  /// Uniform in [0, 1).
  double Value();
  /// Uniform float in [min, max).
  float Range(float min, float max);
  /// Uniform integer in [min, max) (returns min when max <= min).
  int Range(int min, int max);

 private:
  uint64_t s_[4];
};

/// Local wall-clock time; fixed or stepped by tests.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  /// Now() of the system clock, shifted by any Advance().
  TimePoint Now() const { return fixed_ ? *fixed_ : std::chrono::system_clock::now() + offset_; }
  /// From now on Now() returns `t`, moved only by Advance().
  void Fix(TimePoint t) { fixed_ = t; }
  void Unfix() { fixed_.reset(); }
  void Advance(std::chrono::seconds s) {
    if (fixed_)
      *fixed_ += s;
    else
      offset_ += s;
  }
  /// Broken-down local time of Now().
  struct Civil {
    int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
  };
  Civil NowCivil() const;

 private:
  std::optional<TimePoint> fixed_;
  std::chrono::system_clock::duration offset_{};
};

}  // namespace eng

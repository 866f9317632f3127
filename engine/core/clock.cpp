#include "engine/core/clock.h"

#include <algorithm>

namespace eng {

void Clock::BeginFrame(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  realtime_ += realDelta;
  unscaledDelta_ = std::min(realDelta, kMaxFrameDelta);
  unscaledTime_ += unscaledDelta_;
  delta_ = unscaledDelta_ * timeScale_;
  time_ += delta_;
  accumulator_ += delta_;
  ++frameCount_;
}

void Clock::BeginIdleFrame() {
  delta_ = 0;
  unscaledDelta_ = 0;
  ++frameCount_;
}

bool Clock::TakeFixedStep() {
  // A small tolerance keeps steps of exactly the frame length from slipping a frame to rounding.
  const double step = fixedDeltaTime_;
  if (accumulator_ + 1e-9 < step) return false;
  accumulator_ -= step;
  if (accumulator_ < 0) accumulator_ = 0;
  fixedTime_ += step;
  return true;
}

void Clock::Reset() {
  *this = Clock();
}

}  // namespace eng

#pragma once
/// The one clock of the game. Game time is scaled by `timeScale`; unscaled time is not. The
/// frame's real delta is capped at a third of a second before scaling, so that game time and the
/// physics steps never drift apart after a stall. Seconds everywhere.

#include <cstdint>

namespace eng {

class Clock {
 public:
  static constexpr double kMaxFrameDelta = 1.0 / 3.0;

  /// Game seconds of this frame (the fixed step while physics-step hooks run).
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : static_cast<float>(delta_); }
  /// Game seconds since start.
  float time() const { return static_cast<float>(time_); }
  double timeAsDouble() const { return time_; }
  /// Real seconds of this frame (capped) and since start.
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  double unscaledTimeAsDouble() const { return unscaledTime_; }
  /// Real seconds since start, uncapped (the virtual clock's in headless runs), not counting the
  /// frames the app spent in the background (World::EnterBackground).
  double realtimeSinceStartup() const { return realtime_; }

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  /// The physics step in game seconds (0.02 by default).
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float s) { fixedDeltaTime_ = s > 1e-4f ? s : 1e-4f; }
  /// Game seconds of physics simulated so far.
  double fixedTime() const { return fixedTime_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Driven by the World.
  void BeginFrame(double realDelta);
  /// A frame of the app in the background: counted, and no time of any kind passes.
  void BeginIdleFrame();
  /// True while another fixed step is due; consumes it.
  bool TakeFixedStep();
  void SetInFixedStep(bool b) { inFixedStep_ = b; }
  void Reset();

 private:
  double delta_ = 0;
  double time_ = 0;
  double unscaledDelta_ = 0;
  double unscaledTime_ = 0;
  double realtime_ = 0;
  double accumulator_ = 0;
  double fixedTime_ = 0;
  float timeScale_ = 1.0f;
  float fixedDeltaTime_ = 0.02f;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace eng

// Pacing of window frames, judged from measured busy times (no clock is read here), and the
// frame-time figures a window run reports.

#include "runtime/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using runtime::FramePacer;
using runtime::FrameTimes;

constexpr double kPeriod = 1.0 / 60.0;

TEST(FramePacer, AFastFrameSleepsTheRestOfItsPeriodAndTheOvershootComesOffTheNext) {
  FramePacer p(60);
  EXPECT_NEAR(p.period(), kPeriod, 1e-12);
  EXPECT_NEAR(p.SleepAfter(0.004), kPeriod - 0.004, 1e-9);
  EXPECT_NEAR(p.SleepAfter(0.004, 0.0005), kPeriod - 0.0045, 1e-9);
  EXPECT_EQ(p.SleepAfter(0.030), 0.0) << "a frame over its period sleeps nothing";
  EXPECT_FALSE(p.displayPaces());
}

TEST(FramePacer, NoTargetNeverSleeps) {
  FramePacer p(0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p.SleepAfter(0.0001), 0.0);
}

TEST(FramePacer, FramesThatTheDisplayAlreadyPacesAreNotSleptAfter) {
  // A swap that waits for a 60 Hz display: busy times at the period, with jitter on both sides.
  FramePacer p(60);
  for (int i = 0; i < FramePacer::kWindow; ++i) p.SleepAfter(i % 3 == 0 ? 0.0160 : 0.0168);
  EXPECT_TRUE(p.displayPaces());
  EXPECT_EQ(p.SleepAfter(0.0150), 0.0)
      << "a frame a little early on a paced display is not held back";
}

TEST(FramePacer, ItTakesOverWhenTheDisplayStopsPacing) {
  // Vsync goes (a window moved to a virtual display, a driver that ignores it): frames of 2 ms.
  FramePacer p(60);
  for (int i = 0; i < FramePacer::kWindow; ++i) p.SleepAfter(0.0167);
  ASSERT_TRUE(p.displayPaces());
  double slept = 0;
  for (int i = 0; i < FramePacer::kWindow; ++i) slept = p.SleepAfter(0.002);
  EXPECT_FALSE(p.displayPaces());
  EXPECT_NEAR(slept, kPeriod - 0.002, 1e-9);
}

TEST(FramePacer, ADisplayFasterThanTheTargetStillSleepsToTheTarget) {
  // A 144 Hz display paces swaps at 6.9 ms; the target of 60 holds by sleeping the rest.
  FramePacer p(60);
  double slept = 0;
  for (int i = 0; i < 3 * FramePacer::kWindow; ++i) slept = p.SleepAfter(1.0 / 144.0);
  EXPECT_FALSE(p.displayPaces());
  EXPECT_NEAR(slept, kPeriod - 1.0 / 144.0, 1e-9);
}

TEST(FrameTimes, MedianAndP99OfARunWithAFewLongFrames) {
  FrameTimes t;
  EXPECT_EQ(t.Percentile(0.5), 0.0);
  for (int i = 0; i < 990; ++i) t.Add(0.0167);
  for (int i = 0; i < 10; ++i) t.Add(0.050);
  t.Add(5.0);  // a stall longer than the histogram counts in its last bin
  EXPECT_EQ(t.count(), 1001);
  EXPECT_NEAR(t.Percentile(0.5), 0.0167, FrameTimes::kBinSeconds);
  EXPECT_NEAR(t.Percentile(0.99), 0.050, FrameTimes::kBinSeconds);
  EXPECT_NEAR(t.Percentile(1.0), 1.0, FrameTimes::kBinSeconds);
  EXPECT_NEAR(t.totalSeconds(), 990 * 0.0167 + 0.5 + 5.0, 1e-6);
}

}  // namespace

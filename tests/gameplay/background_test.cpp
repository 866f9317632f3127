// A head shot on the range with the app sent to the background on the way: the bullet in flight
// and the slow motion after its contact hold still while away and go on as if nothing had
// happened, whichever way the app went away.

#include "tests/support/background.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/render/camera.h"
#include "framework/event_mgr.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/fixture.h"

namespace {

using testsupport::AwayBy;

/// What the shot looks like after one frame of play.
struct Sample {
  bool bullet = false;
  eng::Vec3 position{0.0f};
  float timeScale = 1.0f;
  double time = 0;
  bool operator==(const Sample&) const = default;
};

struct Play {
  std::vector<Sample> trace;  // one sample per frame of play, idle frames left out
  int contactFrame = -1;      // the frame of the head contact
};

constexpr int kFrames = 150;  // the flight and its second of slow motion, with room after
constexpr int kAwayFrames = 90;

/// Shoots the target's head and plays kFrames frames; with `by`, the app goes away after
/// `awayAfter` of them for kAwayFrames frames, during which nothing may change.
Play Shoot(std::optional<AwayBy> by = std::nullopt, int awayAfter = 0) {
  Play play;
  gptest::Game game;
  EXPECT_TRUE(game.Load("Fixtures/Range"));
  std::optional<testsupport::Away> away;
  if (by) away.emplace(game.world, *game.input, game.script, *by);
  game.Run(2);
  game.world.FindObjectOfType<gameplay::SniperHolder>()->maincamera->transform().LookAt(
      {0, 1.7f, 12});
  eng::LogCapture log;
  fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);
  const eng::Ref<eng::GameObject> bullet = game.world.FindWithTag("Bullet");
  EXPECT_TRUE(bullet);
  auto sample = [&] {
    const eng::Clock& c = game.world.time();
    return Sample{bool(bullet), bullet ? bullet->transform().position() : eng::Vec3(0.0f),
                  c.timeScale(), c.timeAsDouble()};
  };
  while (static_cast<int>(play.trace.size()) < kFrames) {
    if (away && static_cast<int>(play.trace.size()) == awayAfter) away->LeaveInNextFrame();
    game.Run(1);
    play.trace.push_back(sample());
    if (play.contactFrame < 0 && log.Contains("Head"))
      play.contactFrame = static_cast<int>(play.trace.size());
    if (away && static_cast<int>(play.trace.size()) == awayAfter + 1) {
      EXPECT_TRUE(game.world.inBackground());
      const Sample held = play.trace.back();
      for (int i = 1; i < kAwayFrames; ++i) {
        game.Run(1);
        EXPECT_EQ(sample(), held) << "idle frame " << i;
      }
      away->ReturnInNextFrame();
      game.Run(1);
      EXPECT_FALSE(game.world.inBackground());
      EXPECT_EQ(sample(), held) << "the frame of the return";
    }
  }
  return play;
}

TEST(ShotInTheBackground, TheBulletInFlightAndTheSlowMotionResumeWhereTheyWere) {
  const Play reference = Shoot();
  ASSERT_GT(reference.contactFrame, 3);
  ASSERT_TRUE(reference.trace[2].bullet);
  const int slowMotionAt = reference.contactFrame + 10;
  ASSERT_FLOAT_EQ(reference.trace[slowMotionAt].timeScale, 0.7f);
  ASSERT_FLOAT_EQ(reference.trace.back().timeScale, 1.0f)
      << "the slow motion ends within the frames";
  ASSERT_FALSE(reference.trace.back().bullet);

  struct Case {
    const char* moment;
    int awayAfter;
  };
  for (const Case c :
       {Case{"bullet in flight", 2}, Case{"slow motion after the contact", slowMotionAt}}) {
    for (const AwayBy by : testsupport::kEveryWayAway) {
      SCOPED_TRACE(std::string(c.moment) + ", " + testsupport::Name(by));
      const Play away = Shoot(by, c.awayAfter);
      EXPECT_EQ(away.contactFrame, reference.contactFrame);
      ASSERT_EQ(away.trace.size(), reference.trace.size());
      for (size_t i = 0; i < away.trace.size(); ++i)
        ASSERT_EQ(away.trace[i], reference.trace[i]) << "frame of play " << i;
    }
  }
}

}  // namespace

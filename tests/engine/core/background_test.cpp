// The app in the background: its frames are idle, no time passes, and everything that was under
// way (hooks, routines on game and real time, delayed calls, tweens, native replies) resumes on
// the return as if the idle frames had never run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "tests/support/services_world.h"

namespace {

class BackgroundBusy : public eng::Component {
  ENGINE_COMPONENT(BackgroundBusy, eng::Component)

 public:
  int updates = 0;
  int fixedSteps = 0;
  int pings = 0;
  int replies = 0;
  /// Frames of play (idle ones not counted) at which each routine ended; -1 while it runs.
  int gameWaitEnd = -1;
  int realWaitEnd = -1;

  void Ping() { ++pings; }
  void OnReply(std::string) { ++replies; }

  void Start() override {
    eng::StartRoutine(this, GameWait());
    eng::StartRoutine(this, RealWait());
    eng::CallLater(this, "Ping", 0.5);
  }
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixedSteps; }

 private:
  eng::Routine GameWait() {
    co_await eng::WaitSeconds(1.0);
    gameWaitEnd = updates;
  }
  eng::Routine RealWait() {
    co_await eng::WaitRealSeconds(1.5);
    realWaitEnd = updates;
  }
};

ENGINE_REGISTER(BackgroundBusy)
void BackgroundBusy::Reflect(eng::TypeBuilder<BackgroundBusy>& t) {
  t.Method("Ping", &BackgroundBusy::Ping).Method("OnReply", &BackgroundBusy::OnReply);
}

/// A World with the frame services, native replies and scripted input, and one busy object
/// with a tween under way.
struct Game {
  test::ServicesWorld s;
  eng::Native& native = s.world.AddService<eng::Native>(s.world);
  eng::Input& input = s.world.AddService<eng::Input>(s.world);
  eng::ScriptedInput& script =
      static_cast<eng::ScriptedInput&>(input.AddSource(std::make_unique<eng::ScriptedInput>()));
  eng::GameObject* object = s.world.CreateObject("Busy");
  BackgroundBusy* busy = object->AddComponent<BackgroundBusy>();

  Game() { s.tweens.Move(object, {10, 0, 0}, 2.0f); }
  void Frames(int n) { s.world.RunFrames(n); }
};

/// What a frame of play can change.
struct Snapshot {
  int updates, fixedSteps, pings, replies, gameWaitEnd, realWaitEnd;
  float x;
  double time, unscaledTime, realtime, fixedTime;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const Game& g) {
  const BackgroundBusy& b = *g.busy;
  const eng::Clock& c = g.s.world.time();
  return {b.updates,
          b.fixedSteps,
          b.pings,
          b.replies,
          b.gameWaitEnd,
          b.realWaitEnd,
          g.object->transform().position().x,
          c.timeAsDouble(),
          c.unscaledTimeAsDouble(),
          c.realtimeSinceStartup(),
          c.fixedTime()};
}
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  return out << "updates " << s.updates << " steps " << s.fixedSteps << " pings " << s.pings
             << " replies " << s.replies << " waits " << s.gameWaitEnd << "/" << s.realWaitEnd
             << " x " << s.x << " time " << s.time << "/" << s.unscaledTime << "/" << s.realtime
             << "/" << s.fixedTime;
}

TEST(Background, IdleFramesChangeNothingAndPlayResumesAsIfTheyHadNotRun) {
  constexpr int kAwayAt = 20;  // this frame still runs whole
  constexpr int kAway = 150;   // idle frames, longer than every wait and the tween
  Game reference, away;
  away.script.Background(kAwayAt).Foreground(kAwayAt + kAway);

  away.Frames(kAwayAt);
  ASSERT_TRUE(away.s.world.inBackground());
  const Snapshot before = Take(away);
  // A native reply that comes meanwhile waits in its queue.
  away.native.Post("Busy", "OnReply", "paid");
  for (int i = 1; i < kAway; ++i) {
    away.Frames(1);
    ASSERT_EQ(Take(away), before) << "idle frame " << i;
  }
  EXPECT_EQ(away.native.pending().size(), 1u);
  away.Frames(1);  // the frame that brings it back is idle too
  EXPECT_FALSE(away.s.world.inBackground());
  EXPECT_EQ(Take(away), before);
  EXPECT_EQ(away.s.world.time().frameCount(), kAwayAt + kAway);

  reference.Frames(kAwayAt);
  reference.native.Post("Busy", "OnReply", "paid");
  // Frame by frame from the return on, play is the reference's, the reply delivered once.
  for (int i = 0; i < 180; ++i) {
    reference.Frames(1);
    away.Frames(1);
    ASSERT_EQ(Take(away), Take(reference)) << "frame " << i << " after the return";
  }
  const BackgroundBusy& b = *away.busy;
  EXPECT_EQ(b.replies, 1);
  EXPECT_EQ(b.pings, 1);
  EXPECT_GT(b.gameWaitEnd, kAwayAt);
  EXPECT_GT(b.realWaitEnd, b.gameWaitEnd);
  EXPECT_FLOAT_EQ(away.object->transform().position().x, 10.0f);
}

/// Counts the service notices it gets.
struct NoticeCounter final : eng::Service {
  std::vector<std::string>* notices;
  explicit NoticeCounter(std::vector<std::string>* n) : notices(n) {}
  void OnEnterBackground() override { notices->push_back("away"); }
  void OnEnterForeground() override { notices->push_back("back"); }
};

TEST(Background, ServicesHearOfEachChangeOnceAtTheMomentItHappens) {
  eng::World world;
  std::vector<std::string> notices;
  world.AddService<NoticeCounter>(&notices);
  world.EnterForeground();  // not away: nothing
  world.EnterBackground();
  world.EnterBackground();
  EXPECT_EQ(notices, std::vector<std::string>{"away"});
  world.RunFrames(3);
  world.EnterForeground();
  world.EnterForeground();
  EXPECT_EQ(notices, (std::vector<std::string>{"away", "back"}));
}

}  // namespace

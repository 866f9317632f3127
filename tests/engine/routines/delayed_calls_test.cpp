// Delayed calls of a component's named operations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "tests/support/services_world.h"

namespace {

class CallTarget : public eng::Component {
  ENGINE_COMPONENT(CallTarget, eng::Component)

 public:
  std::vector<std::string> calls;
  std::vector<int64_t> frames;
  float total = 0;

  void Ping() { Note("Ping"); }
  void Pong() { Note("Pong"); }
  void Add(float amount) {
    total += amount;
    Note("Add");
  }
  /// Schedules another Ping with no delay from inside a call.
  void Chain() {
    Note("Chain");
    eng::CallLater(this, "Ping", 0);
  }
  /// The frame whose Update schedules a Ping with no delay (-1: none).
  int64_t pingFromUpdateIn = -1;
  void Update() override {
    if (world().time().frameCount() == pingFromUpdateIn) eng::CallLater(this, "Ping", 0);
  }
  /// Schedules a Ping with no delay when it resumes, in the Routines phase of the next frame.
  eng::Routine PingAfterAFrame() {
    co_await eng::NextFrame();
    eng::CallLater(this, "Ping", 0);
  }

 private:
  void Note(const char* what) {
    calls.push_back(what);
    frames.push_back(world().time().frameCount());
  }
};

ENGINE_REGISTER(CallTarget)
void CallTarget::Reflect(eng::TypeBuilder<CallTarget>& t) {
  t.Method("Ping", &CallTarget::Ping)
      .Method("Pong", &CallTarget::Pong)
      .Method("Add", &CallTarget::Add)
      .Method("Chain", &CallTarget::Chain);
}

struct Fixture : ::testing::Test {
  test::QuietLog quiet;
  test::ServicesWorld s;
  CallTarget* target = s.world.CreateObject("Target")->AddComponent<CallTarget>();
};

using DelayedCalls = Fixture;

TEST_F(DelayedCalls, RunOnceAfterTheirDelayOfGameTime) {
  s.world.time().SetTimeScale(0.7f);
  ASSERT_TRUE(eng::CallLater(target, "Ping", 1.0));
  ASSERT_TRUE(eng::CallLater(target, "Add", 0.5, eng::Arg::Number(2.5)));
  EXPECT_TRUE(eng::IsCallPending(target, "Ping"));
  s.world.RunFrames(200);
  // 0.5 s of game time: 43 frames; 1 s: 86 frames (about 1.43 real seconds).
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Add", "Ping"}));
  EXPECT_EQ(target->frames, (std::vector<int64_t>{43, 86}));
  EXPECT_FLOAT_EQ(target->total, 2.5f);
  EXPECT_FALSE(eng::IsCallPending(target, "Ping"));
}

TEST_F(DelayedCalls, CancelByNameEndsEveryPendingCallOfThatName) {
  eng::CallLater(target, "Ping", 0.5);
  eng::CallLater(target, "Ping", 0.2);
  eng::CallLater(target, "Pong", 0.3);
  auto* other = s.world.CreateObject("Other")->AddComponent<CallTarget>();
  eng::CallLater(other, "Ping", 0.2);

  EXPECT_EQ(eng::CancelCalls(target, "Ping"), 2);
  EXPECT_FALSE(eng::IsCallPending(target, "Ping"));
  EXPECT_TRUE(eng::IsCallPending(target, "Pong"));
  EXPECT_EQ(eng::CancelCalls(target, "Ping"), 0);
  s.world.RunFrames(60);
  EXPECT_EQ(target->calls, std::vector<std::string>{"Pong"});
  EXPECT_EQ(other->calls, std::vector<std::string>{"Ping"});  // another component's call stays

  eng::CallLater(target, "Ping", 0.1);
  eng::CallLater(target, "Pong", 0.1);
  EXPECT_EQ(eng::CancelAllCalls(target), 2);
  s.world.RunFrames(30);
  EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(DelayedCalls, DueTogetherRunInOrderOfDueTimeThenScheduling) {
  eng::CallLater(target, "Pong", 0.015);
  eng::CallLater(target, "Ping", 0.01);
  eng::CallLater(target, "Add", 0.01, eng::Arg::Number(1));
  s.world.RunFrames(1);  // all three are due in the first frame
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Ping", "Add", "Pong"}));
}

// Wherever it is made, a call with no delay runs in the next frame. One made in the frame's
// Update, or by a routine that resumed just before the delayed calls (Routines comes first in
// the Routines phase), is already due when the calls of its own frame run: only the frame it
// was made in holds it back.
TEST(DelayedCallFrames, ACallWithNoDelayNeverRunsInTheFrameThatMadeIt) {
  struct Case {
    const char* madeBy;
    void (*make)(CallTarget&);  // between frames 2 and 3: have the call made in frame 3
  };
  const Case cases[] = {
      {"a running delayed call", [](CallTarget& t) { eng::CallLater(&t, "Chain", 0); }},
      {"an Update", [](CallTarget& t) { t.pingFromUpdateIn = 3; }},
      {"a routine resumed in the Routines phase",
       [](CallTarget& t) { eng::StartRoutine(&t, t.PingAfterAFrame()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.madeBy);
    test::ServicesWorld s;
    auto* target = s.world.CreateObject("Target")->AddComponent<CallTarget>();
    s.world.RunFrames(2);
    c.make(*target);
    s.world.RunFrames(3);
    std::vector<int64_t> pings;
    for (size_t i = 0; i < target->calls.size(); ++i)
      if (target->calls[i] == "Ping") pings.push_back(target->frames[i]);
    EXPECT_EQ(pings, std::vector<int64_t>{4}) << "made in frame 3";
  }
}

TEST_F(DelayedCalls, EndWithTheirComponentButNotWithDeactivation) {
  auto* doomed = s.world.CreateObject("Doomed")->AddComponent<CallTarget>();
  eng::CallLater(doomed, "Ping", 0.1);
  eng::CallLater(target, "Ping", 0.1);
  target->gameObject()->SetActive(false);
  eng::Destroy(doomed->gameObject());
  EXPECT_FALSE(s.calls.IsPending(doomed, "Ping"));
  EXPECT_EQ(s.calls.pendingCount(), 1);
  s.world.RunFrames(30);
  EXPECT_EQ(target->calls, std::vector<std::string>{"Ping"});
  EXPECT_EQ(s.calls.pendingCount(), 0);
}

TEST_F(DelayedCalls, UnknownOperationIsAnError) {
  EXPECT_FALSE(eng::CallLater(target, "Missing", 1));
  EXPECT_TRUE(quiet.log.Contains("CallTarget has no operation \"Missing\"", eng::LogLevel::Error));
  EXPECT_EQ(s.calls.pendingCount(), 0);
}

}  // namespace

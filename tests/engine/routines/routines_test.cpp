// Waiting routines: waits on game and real time, the end of a routine with its object, names,
// nested routines and background scene loads.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "tests/support/services_world.h"

namespace {

// Checks when routines start, resume and end in a simulated world whose frames last 1/60 s of real
// time. Coroutines such as Record, Parent and LoadNext write what happened to them into a shared
// trace, or tick a counter on the host component, and the tests run frames and compare frame
// numbers, counts and lines. Starting a routine runs it synchronously up to its first wait, so the
// expected counts include that first run. Traces and liveness flags are held by shared pointers,
// which lets a test read them after the routine or its host is gone.
struct Trace {
  std::vector<std::string> lines;
  int resumes = 0;
  int64_t frame = -1;
  double realSeconds = 0;
  double gameSeconds = 0;
};

/// Clears a flag when the routine frame that holds it is destroyed.
struct Sentinel {
  // As a local of a coroutine it lives in the coroutine's frame, so the flag is true from
  // construction until it goes out of scope or the frame is destroyed at a wait.
  explicit Sentinel(std::shared_ptr<bool> alive) : alive_(std::move(alive)) { *alive_ = true; }
  ~Sentinel() { *alive_ = false; }
  std::shared_ptr<bool> alive_;
};

class RoutineHost : public eng::Component {
  ENGINE_COMPONENT(RoutineHost, eng::Component)

 public:
  int ticks = 0;
  std::shared_ptr<bool> frameAlive = std::make_shared<bool>(false);
  /// Set in OnDestroy: whether the routine frame had gone by then.
  std::shared_ptr<bool> frameGoneAtOnDestroy = std::make_shared<bool>(false);

  /// Counts one tick per frame for ever.
  eng::Routine Tick() {
    for (;;) {
      ++ticks;
      co_await eng::NextFrame();
    }
  }
  /// Holds a sentinel while waiting a long time on game seconds.
  eng::Routine Hold() {
    Sentinel s(frameAlive);
    co_await eng::WaitSeconds(100);
    ++ticks;
  }
  eng::Routine TickTimes(int n) {
    for (int i = 0; i < n; ++i) {
      ++ticks;
      co_await eng::NextFrame();
    }
  }
  /// After the routines of a frame have run: destroy the object (1) or this component (2).
  int destroyInLateUpdate = 0;
  void LateUpdate() override {
    if (destroyInLateUpdate == 1) eng::Destroy(gameObject());
    if (destroyInLateUpdate == 2) eng::Destroy(this);
  }
  // The target flag stays false if OnDestroy never runs, so a true value proves both that it ran
  // and that the routine frame went first.
  void OnDestroy() override { *frameGoneAtOnDestroy = !*frameAlive; }
};

ENGINE_REGISTER(RoutineHost)
void RoutineHost::Reflect(eng::TypeBuilder<RoutineHost>& t) {
  // Registration by name is what lets StartRoutine take "Tick" or "TickTimes" as a string; Hold is
  // left out and is started from its coroutine object.
  eng::RoutineOperation(t, "Tick", &RoutineHost::Tick);
  eng::RoutineOperation(t, "TickTimes", &RoutineHost::TickTimes);
}

// Parameters are taken by value, so they are moved or copied into the coroutine frame, which
// outlives the calling expression; a reference to the temporary awaiter would dangle once the
// starting statement ended. The trace's frame stays -1 until the wait is over, which the tests
// read as "not resumed yet".
eng::Routine Record(eng::RoutineAwaiter wait, eng::World* world, std::shared_ptr<Trace> t) {
  t->lines.push_back("start");
  co_await std::move(wait);
  t->lines.push_back("resumed");
  t->frame = world->time().frameCount();
  t->realSeconds = world->time().unscaledTimeAsDouble();
  t->gameSeconds = world->time().timeAsDouble();
}

eng::Routine EveryFrame(std::shared_ptr<Trace> t) {
  for (;;) {
    ++t->resumes;
    co_await eng::NextFrame();
  }
}

struct Fixture : ::testing::Test {
  test::QuietLog quiet;
  test::ServicesWorld s;
  RoutineHost* host = s.world.CreateObject("Host")->AddComponent<RoutineHost>();
};

using Routines = Fixture;

TEST_F(Routines, WaitsOnGameTimeUnderTimeScaleAndOnRealTime) {
  s.world.time().SetTimeScale(0.7f);
  auto game = std::make_shared<Trace>();
  auto real = std::make_shared<Trace>();
  eng::StartRoutine(host, Record(eng::WaitSeconds(1.0), &s.world, game));
  eng::StartRoutine(host, Record(eng::WaitRealSeconds(1.0), &s.world, real));
  // Both ran up to their wait at once.
  EXPECT_EQ(game->lines, std::vector<std::string>{"start"});
  s.RunUntil([&] { return game->frame >= 0 && real->frame >= 0; }, 200);

  // 1 s of game time at 0.7 takes ceil(1 / (0.7 / 60)) = 86 frames, about 1.43 real seconds.
  EXPECT_EQ(game->frame, 86);
  EXPECT_NEAR(game->realSeconds, 86.0 / 60, 1e-9);
  // 85 frames give 85 * 0.7 / 60 = 0.992 s, just short, and 86 give 1.003 s, so the overshoot is
  // less than one scaled frame.
  EXPECT_GE(game->gameSeconds, 1.0);
  EXPECT_LT(game->gameSeconds, 1.0 + 0.7 / 60);
  // Real seconds ignore the time scale: 60 frames.
  EXPECT_EQ(real->frame, 60);
  EXPECT_EQ(game->lines, (std::vector<std::string>{"start", "resumed"}));
}

TEST_F(Routines, ResumeOncePerFrameFromTheNextFrameOn) {
  auto t = std::make_shared<Trace>();
  bool open = false;
  auto cond = std::make_shared<Trace>();
  s.world.RunFrames(2);
  eng::StartRoutine(host, EveryFrame(t));
  // The lambda holds open by reference, so setting it between two frames is seen at the next
  // check.
  eng::StartRoutine(host, Record(eng::WaitUntil([&open] { return open; }), &s.world, cond));
  EXPECT_EQ(t->resumes, 1);  // up to the first wait, synchronously
  s.world.RunFrames(5);
  EXPECT_EQ(t->resumes, 6);
  EXPECT_EQ(cond->frame, -1);
  open = true;
  s.world.RunFrames(1);
  EXPECT_EQ(cond->frame, 8);
  // A condition that already holds still waits for the next frame.
  auto already = std::make_shared<Trace>();
  eng::StartRoutine(host, Record(eng::WaitUntil([] { return true; }), &s.world, already));
  EXPECT_EQ(already->frame, -1);
  s.world.RunFrames(1);
  EXPECT_EQ(already->frame, 9);
}

TEST_F(Routines, DoNotStartOnAnInactiveObject) {
  host->gameObject()->SetActive(false);
  auto t = std::make_shared<Trace>();
  // Record is called before StartRoutine can refuse, yet no "start" line appears: creating the
  // coroutine runs none of its body.
  const eng::RoutineHandle h = eng::StartRoutine(host, Record(eng::NextFrame(), &s.world, t));
  EXPECT_FALSE(h);
  EXPECT_TRUE(t->lines.empty());
  EXPECT_TRUE(quiet.log.Contains("\"Host\" is inactive", eng::LogLevel::Warning));
  host->gameObject()->SetActive(true);
  s.world.RunFrames(3);
  EXPECT_TRUE(t->lines.empty());
}

TEST_F(Routines, EndWhenTheObjectBecomesInactiveAndStayEndedAfterReactivation) {
  struct Case {
    const char* name;
    bool viaParent;
    bool reactivateSameFrame;
  };
  for (const Case& c : {Case{"own flag", false, false}, Case{"parent", true, false},
                        Case{"off and on between frames", false, true}}) {
    SCOPED_TRACE(c.name);
    eng::GameObject* parent = s.world.CreateObject("Parent");
    eng::GameObject* child = s.world.CreateObject("Child", parent);
    auto* h = child->AddComponent<RoutineHost>();
    eng::StartRoutine(h, h->Tick());
    s.world.RunFrames(3);
    ASSERT_EQ(h->ticks, 4);
    eng::GameObject* toggled = c.viaParent ? parent : child;
    toggled->SetActive(false);
    // The object is active again before a frame runs, so the routine must end because of the
    // switch-off itself; looking at the active flag during the next frame would miss it.
    if (c.reactivateSameFrame) toggled->SetActive(true);
    s.world.RunFrames(3);
    toggled->SetActive(true);
    s.world.RunFrames(3);
    EXPECT_EQ(h->ticks, 4);
    EXPECT_EQ(s.routines.CountOf(h), 0);
    // A routine started after reactivation runs normally.
    eng::StartRoutine(h, h->Tick());
    s.world.RunFrames(2);
    // 4 old ticks, 1 from the new start and 2 from the frames; a revived old routine would add
    // more.
    EXPECT_EQ(h->ticks, 7);
    eng::Destroy(parent);
    s.world.RunFrames(1);
  }
}

TEST_F(Routines, ObjectDestroyedWhileWaitingEndsTheRoutineBeforeItsMemoryGoes) {
  struct Case {
    const char* name;
    bool destroyComponentOnly;
    bool inLateUpdate;  // destroyed after the frame's routines ran, before its end
  };
  for (const Case& c :
       {Case{"object", false, false}, Case{"component", true, false},
        Case{"object in LateUpdate", false, true}, Case{"component in LateUpdate", true, true}}) {
    SCOPED_TRACE(c.name);
    auto* h = s.world.CreateObject("Holder")->AddComponent<RoutineHost>();
    std::shared_ptr<bool> frameAlive = h->frameAlive;
    std::shared_ptr<bool> goneAtOnDestroy = h->frameGoneAtOnDestroy;
    eng::StartRoutine(h, h->Hold());
    // The flag starts out false, so without this check the later "gone" results could come from a
    // routine that never ran.
    EXPECT_TRUE(*frameAlive);
    s.world.RunFrames(2);
    if (c.inLateUpdate) {
      h->destroyInLateUpdate = c.destroyComponentOnly ? 2 : 1;
    } else {
      if (c.destroyComponentOnly)
        eng::Destroy(h);
      else
        eng::Destroy(h->gameObject());
      // Reads absent at once.
      EXPECT_EQ(s.routines.CountOf(h), 0);
    }
    // Its frame goes before OnDestroy and before its memory.
    s.world.RunFrames(1);
    EXPECT_FALSE(*frameAlive);
    EXPECT_TRUE(*goneAtOnDestroy);
    // 120 frames at scale 100 are 120 / 60 * 100 = 200 s of game time, twice what Hold waits for.
    s.world.time().SetTimeScale(100);
    s.world.RunFrames(120);  // far past the wait: nothing resumes
    s.world.time().SetTimeScale(1);
    EXPECT_EQ(s.routines.count(), 0);
  }
}

TEST_F(Routines, StopByNameByHandleAndAll) {
  // Started by operation name: the routines carry that name.
  const eng::RoutineHandle a = eng::StartRoutine(host, "Tick");
  eng::StartRoutine(host, "TickTimes", eng::Arg::Number(100));
  // Runs the same body as the first one under another name, so stopping "Tick" must leave it
  // alone.
  const eng::RoutineHandle c = eng::StartRoutine(host, host->Tick(), "Other");
  ASSERT_TRUE(a);
  EXPECT_EQ(s.routines.CountOf(host, "Tick"), 1);
  EXPECT_EQ(s.routines.CountOf(host, "TickTimes"), 1);
  EXPECT_EQ(host->ticks, 3);
  s.world.RunFrames(1);
  EXPECT_EQ(host->ticks, 6);

  EXPECT_EQ(eng::StopRoutine(host, "Tick"), 1);
  s.world.RunFrames(1);
  EXPECT_EQ(host->ticks, 8);
  EXPECT_TRUE(s.routines.IsRunning(c));
  EXPECT_TRUE(eng::StopRoutine(host, c));
  EXPECT_FALSE(s.routines.IsRunning(c));
  EXPECT_FALSE(eng::StopRoutine(host, c));  // already ended
  s.world.RunFrames(1);
  EXPECT_EQ(host->ticks, 9);
  EXPECT_EQ(eng::StopAllRoutines(host), 1);
  s.world.RunFrames(2);
  EXPECT_EQ(host->ticks, 9);

  // An unknown operation is an error, not a crash.
  EXPECT_FALSE(eng::StartRoutine(host, "Nope"));
  EXPECT_TRUE(quiet.log.Contains("RoutineHost has no operation \"Nope\"", eng::LogLevel::Error));
}

// The stop request comes from inside the running body, whose frame cannot be destroyed while it
// executes; control returns here and the routine ends at the co_await.
eng::Routine StopsItself(eng::Component* owner, std::shared_ptr<Trace> t) {
  t->lines.push_back("before");
  eng::StopAllRoutines(owner);
  co_await eng::NextFrame();
  t->lines.push_back("after");  // never reached
}

TEST_F(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
  auto t = std::make_shared<Trace>();
  eng::StartRoutine(host, StopsItself(host, t));
  s.world.RunFrames(3);
  EXPECT_EQ(t->lines, std::vector<std::string>{"before"});
  EXPECT_EQ(s.routines.count(), 0);
}

// Both waits come before the throw, so the failure arises while a frame resumes the routine and
// not in the call that started it.
eng::Routine Child(std::shared_ptr<Trace> t, bool fail) {
  t->lines.push_back("child start");
  co_await eng::NextFrame();
  co_await eng::NextFrame();
  if (fail) throw std::runtime_error("child broke");
  t->lines.push_back("child end");
}

eng::Routine Parent(std::shared_ptr<Trace> t, bool fail) {
  t->lines.push_back("parent start");
  // The child runs at once in the same call, and the parent goes on in the frame in which the
  // child ends; an exception from the child is thrown again here, so "parent end" is skipped.
  co_await Child(t, fail);
  t->lines.push_back("parent end");
}

TEST_F(Routines, AwaitedRoutineRunsInsideAndPassesItsFailureOn) {
  auto t = std::make_shared<Trace>();
  eng::StartRoutine(host, Parent(t, false), "Parent");
  EXPECT_EQ(t->lines, (std::vector<std::string>{"parent start", "child start"}));
  s.world.RunFrames(1);
  EXPECT_EQ(t->lines.size(), 2u);
  s.world.RunFrames(1);
  EXPECT_EQ(t->lines,
            (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));

  auto f = std::make_shared<Trace>();
  eng::StartRoutine(host, Parent(f, true), "Failing");
  s.world.RunFrames(3);
  EXPECT_EQ(f->lines, (std::vector<std::string>{"parent start", "child start"}));
  // The message carries the name of the started routine, although the exception comes from the
  // child it awaits.
  EXPECT_TRUE(quiet.log.Contains(
      "routine \"Failing\" of RoutineHost on \"Host\" failed: child broke", eng::LogLevel::Error));
  EXPECT_EQ(s.routines.count(), 0);
}

// The local shared pointer keeps the operation alive across the wait as part of the coroutine
// frame, while seen only observes it. Once the frame is gone, seen expires if nothing else holds
// the operation.
eng::Routine LoadNext(eng::World* world, std::shared_ptr<Trace> t,
                      std::shared_ptr<std::weak_ptr<eng::SceneLoadOperation>> seen) {
  std::shared_ptr<eng::SceneLoadOperation> op = world->LoadSceneAsync("Second");
  *seen = op;
  t->lines.push_back("requested in " + world->activeScene().name());
  co_await op;
  t->frame = world->time().frameCount();
  t->lines.push_back(std::string(op->isDone ? "done" : "not done") + " in " +
                     world->activeScene().name());
}

TEST(RoutinesScenes, AwaitABackgroundSceneLoad) {
  test::QuietLog quiet;
  test::ServicesWorld s({SCOPESHOT_FIXTURES, 1});
  ASSERT_TRUE(s.world.LoadSceneList("scenes"));
  ASSERT_TRUE(s.world.LoadSceneNow(0));
  eng::GameObject* keeper = s.world.CreateObject("Keeper");
  // Without this the host would go with the old scene and its routine would end before it could
  // report, as the next test shows.
  s.world.DontDestroyOnLoad(keeper);
  auto* host = keeper->AddComponent<RoutineHost>();
  auto t = std::make_shared<Trace>();
  auto seen = std::make_shared<std::weak_ptr<eng::SceneLoadOperation>>();
  s.world.RunFrames(1);
  eng::StartRoutine(host, LoadNext(&s.world, t, seen));
  s.RunUntil([&] { return t->frame >= 0; }, 20);
  // Requested in frame 1, built in frame 2 and switched at its end; resumed in frame 3.
  EXPECT_EQ(t->frame, 3);
  EXPECT_EQ(t->lines, (std::vector<std::string>{"requested in First", "done in Second"}));
  // The routine ended and released the operation.
  EXPECT_TRUE(seen->expired());
}

TEST(RoutinesScenes, ARoutineOfTheOldSceneEndsWithIt) {
  test::QuietLog quiet;
  test::ServicesWorld s({SCOPESHOT_FIXTURES, 1});
  ASSERT_TRUE(s.world.LoadSceneList("scenes"));
  ASSERT_TRUE(s.world.LoadSceneNow(0));
  auto* host = s.world.CreateObject("Local")->AddComponent<RoutineHost>();
  auto t = std::make_shared<Trace>();
  auto seen = std::make_shared<std::weak_ptr<eng::SceneLoadOperation>>();
  eng::StartRoutine(host, LoadNext(&s.world, t, seen));
  s.world.RunFrames(5);
  EXPECT_EQ(s.world.activeScene().name(), "Second");
  EXPECT_EQ(t->lines, std::vector<std::string>{"requested in First"});
  // The routine never got past its wait, so it is the destruction of its frame that released its
  // hold on the operation.
  EXPECT_TRUE(seen->expired());
  EXPECT_EQ(s.routines.count(), 0);
}

}  // namespace

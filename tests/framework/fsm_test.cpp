/*
 * Checks in which order the state machine calls exit and entry, when it resets its timer and how
 * it stores states under their type names. The fixture tests drive a bare machine by hand through
 * SwitchState and OnUpdate, while Walk and Sprint append their calls, with the timer as text, to
 * the shared gTrace for comparison with an expected list. The entity tests go through a World
 * instead, so frames reach the machine by way of its entity.
 */
#include "framework/fsm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace {

std::vector<std::string> gTrace;

// Two decimals give text that can be compared exactly; "-1.00" in a trace would mean the hook ran
// before curFSM was set.
std::string Timer(const fw::State& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s.curFSM ? s.curFSM->CurStateTimer() : -1.0f);
  return text;
}

struct Walk : fw::State {
  void OnEnter() override { gTrace.push_back("enter Walk " + Timer(*this)); }
  void OnUpdate() override { ++updates; }
  void OnExit() override { gTrace.push_back("exit Walk " + Timer(*this)); }
  int updates = 0;
};

struct Sprint : fw::State {
  void OnEnter() override { gTrace.push_back("enter Sprint " + Timer(*this)); }
  void OnExit() override { gTrace.push_back("exit Sprint " + Timer(*this)); }
};

namespace a {
struct Idle : fw::State {};
}  // namespace a
namespace b {
// Shares only its simple name with a::Idle, which is enough to make both claim the key "Idle".
struct Idle : fw::State {};
}  // namespace b

// The using declarations make the machine's getter and setter public here, so a test can read and
// unset it.
class FwTestEntity : public fw::Entity {
  ENGINE_COMPONENT(FwTestEntity, fw::Entity)

 public:
  using Entity::curFSM;
  using Entity::setCurFSM;
};

ENGINE_REGISTER(FwTestEntity)
void FwTestEntity::Reflect(eng::TypeBuilder<FwTestEntity>&) {}

using Trace = std::vector<std::string>;

class FsmTest : public ::testing::Test {
 protected:
  // gTrace is global, so entries of an earlier test would otherwise turn up in the next
  // comparison.
  void SetUp() override { gTrace.clear(); }
  fw::FSM fsm{nullptr};
};

TEST_F(FsmTest, EverySwitchExitsThenEntersWithTheTimerAlreadyReset) {
  fsm.SwitchState<Walk>();
  fsm.OnUpdate(0.5f);
  // The timer stands at 0.50 here, yet both trace entries of this switch read 0.00: it is reset
  // before OnExit, so a state cannot read its own duration there.
  fsm.SwitchState<Sprint>();
  fsm.OnUpdate(0.25f);
  fsm.SwitchState<Walk>();
  EXPECT_EQ(gTrace, (Trace{"enter Walk 0.00", "exit Walk 0.00", "enter Sprint 0.00",
                           "exit Sprint 0.00", "enter Walk 0.00"}));
  // Walk, Sprint, Walk leaves two entries, because the last switch finds the stored Walk again.
  EXPECT_EQ(fsm.States.size(), 2u);
}

TEST_F(FsmTest, SwitchingToTheSameStateReentersTheSameObject) {
  fsm.SwitchState<Walk>();
  fw::State* first = fsm.CurState();
  fsm.OnUpdate(0.3f);
  gTrace.clear();
  fsm.SwitchState<Walk>();
  EXPECT_EQ(gTrace, (Trace{"exit Walk 0.00", "enter Walk 0.00"}));
  EXPECT_EQ(fsm.CurState(), first);
  EXPECT_EQ(fsm.CurStateTimer(), 0.0f);
}

TEST_F(FsmTest, TimerAddsFrameSecondsAndUpdatesTheCurrentState) {
  fsm.OnUpdate(0.02f);  // no state yet: only the timer moves
  EXPECT_FLOAT_EQ(fsm.CurStateTimer(), 0.02f);
  fsm.SwitchState<Walk>();
  for (int i = 0; i < 3; ++i) fsm.OnUpdate(0.02f);
  // Three updates of 0.02 make 0.06; the 0.02 from before the switch is gone with the reset.
  EXPECT_FLOAT_EQ(fsm.CurStateTimer(), 0.06f);
  auto* walk = dynamic_cast<Walk*>(fsm.CurState());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->updates, 3);
  EXPECT_EQ(walk->curFSM, &fsm);
}

TEST_F(FsmTest, SwitchToNoneExitsAndLeavesOnlyTheTimer) {
  fsm.SwitchState<Walk>();
  auto* walk = dynamic_cast<Walk*>(fsm.CurState());
  gTrace.clear();
  fsm.SwitchState(nullptr);
  EXPECT_EQ(gTrace, (Trace{"exit Walk 0.00"}));
  EXPECT_EQ(fsm.CurState(), nullptr);
  fsm.OnUpdate(0.1f);
  fsm.OnUpdate(0.1f);
  EXPECT_FLOAT_EQ(fsm.CurStateTimer(), 0.2f);
  // The machine has left this state but still holds it in States, so the pointer can be read.
  EXPECT_EQ(walk->updates, 0);
}

TEST_F(FsmTest, AddingAStateNameTwiceFails) {
  auto walk = fsm.AddState<Walk>();
  EXPECT_EQ(fsm.States.at("Walk"), walk);
  EXPECT_THROW(fsm.AddState<Walk>(), std::invalid_argument);
  // Switching by type looks first and reuses the stored one.
  fsm.SwitchState<Walk>();
  EXPECT_EQ(fsm.CurState(), walk.get());

  // Same simple name in another namespace: one key; the second cannot be added or switched to.
  fsm.AddState<a::Idle>();
  EXPECT_EQ(fsm.States.count("Idle"), 1u);
  EXPECT_THROW(fsm.AddState<b::Idle>(), std::invalid_argument);
  // std::invalid_argument derives from std::logic_error, so this check accepts either; the current
  // state must be untouched by the failure.
  EXPECT_THROW(fsm.SwitchState<b::Idle>(), std::logic_error);
  EXPECT_EQ(fsm.CurState(), walk.get());
}

TEST(SimpleTypeNameTest, DropsNamespacesAndEnclosingClasses) {
  EXPECT_EQ(fw::SimpleTypeName(typeid(Walk)), "Walk");
  EXPECT_EQ(fw::SimpleTypeName(typeid(a::Idle)), "Idle");
  EXPECT_EQ(fw::SimpleTypeName(typeid(fw::FSM)), "FSM");
}

TEST(EntityTest, DrivesItsMachineEveryFrame) {
  eng::World world;
  auto* entity = world.CreateObject("E")->AddComponent<FwTestEntity>();
  fw::FSM* fsm = entity->curFSM();
  ASSERT_NE(fsm, nullptr);
  EXPECT_EQ(fsm->Owner(), entity);
  fsm->SwitchState<Walk>();
  world.RunFrames(3, 0.02);
  EXPECT_NEAR(fsm->CurStateTimer(), 0.06f, 1e-5f);
  EXPECT_EQ(dynamic_cast<Walk*>(fsm->CurState())->updates, 3);

  // Inactive: the machine stands still.
  entity->gameObject()->SetActive(false);
  // Were the inactive entity still driven, two more frames would take the timer to 0.10.
  world.RunFrames(2, 0.02);
  EXPECT_NEAR(fsm->CurStateTimer(), 0.06f, 1e-5f);
}

TEST(EntityTest, UnsetMachineIsMadeAgainOwnedByTheEntity) {
  eng::World world;
  auto* entity = world.CreateObject("E")->AddComponent<FwTestEntity>();
  entity->setCurFSM(nullptr);
  fw::FSM* made = entity->curFSM();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Owner(), entity);
  // A second read must return the same machine, so only the read that finds none makes one.
  EXPECT_EQ(entity->curFSM(), made);
  world.RunFrames(1, 0.02);
  EXPECT_NEAR(made->CurStateTimer(), 0.02f, 1e-5f);
}

}  // namespace

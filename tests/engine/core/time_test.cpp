// The clock, the fixed step and repeatable headless runs.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "tests/engine/core/probe.h"

namespace {

// Moves its object by random steps and logs where it went.
class Wanderer : public eng::Component {
  ENGINE_COMPONENT(Wanderer, eng::Component)
 public:
  void Update() override {
    eng::Vec3 step(world().random().Range(-1.0f, 1.0f), 0, world().random().Range(-1.0f, 1.0f));
    transform().Translate(step * world().time().deltaTime(), true);
    // Only the first object spawns others. The name is tested first, so spawned ones neither
    // multiply nor draw this extra random number.
    if (name() == "Walker" && world().random().Range(0, 10) == 0) {
      eng::GameObject* o =
          world().CreateObject("Spawn" + std::to_string(world().time().frameCount()));
      o->AddComponent<Wanderer>();
    }
    if (world().time().frameCount() % 30 == 0)
      eng::log::Info(name() + " at " + std::to_string(transform().position().x));
  }
};

}  // namespace

ENGINE_REGISTER(Wanderer)
void Wanderer::Reflect(eng::TypeBuilder<Wanderer>&) {}

TEST(Clock, FixedStepFollowsScaledGameTime) {
  eng::World world;
  auto* p = world.CreateObject("P")->AddComponent<test::Probe>();
  world.time().SetTimeScale(0.7f);
  world.RunFrames(100, 1.0 / 60);
  // 100 frames of 1/60 s at scale 0.7 make about 1.1667 s of game time. That holds 58 whole steps
  // of 0.02 s (1.16 s), and the remaining 0.0067 s is less than one step.
  const double game = 100.0 / 60 * 0.7;
  EXPECT_NEAR(world.time().timeAsDouble(), game, 1e-6);
  EXPECT_NEAR(world.time().unscaledTimeAsDouble(), 100.0 / 60, 1e-9);
  EXPECT_EQ(p->fixedSteps, static_cast<int>(game / 0.02));  // 58
  EXPECT_LE(game - world.time().fixedTime(), 0.02);
}

TEST(Clock, StallIsCappedSoGameAndPhysicsTimeAgree) {
  eng::World world;
  auto* p = world.CreateObject("P")->AddComponent<test::Probe>();
  // A frame of 5 s advances the game by only 1/3 s, which holds 16 whole steps of 0.02 s. The real
  // time still counts the full 5 s.
  world.Frame(5.0);
  EXPECT_FLOAT_EQ(world.time().deltaTime(), 1.0f / 3);
  EXPECT_EQ(p->fixedSteps, 16);
  EXPECT_DOUBLE_EQ(world.time().realtimeSinceStartup(), 5.0);
}

TEST(Headless, SameRunTwiceGivesSameLogAndState) {
  // Each run builds its own log capture and World, so the seed is the only input that differs
  // between calls. The result joins the log text with the final state, so a difference in either
  // one shows.
  auto run = [](uint64_t seed) {
    eng::log::SetEchoToStderr(false);
    eng::LogCapture log;
    eng::World world({SCOPESHOT_FIXTURES, seed});
    world.CreateObject("Walker")->AddComponent<Wanderer>();
    world.RunFrames(240);
    eng::log::SetEchoToStderr(true);
    return log.Text() + world.DumpState();
  };
  const std::string a = run(42);
  EXPECT_EQ(a, run(42));
  EXPECT_NE(a, run(43));
  // Makes sure that the random spawn branch was taken, so that the equality above covers objects
  // created during the run too.
  EXPECT_NE(a.find("Spawn"), std::string::npos);
}

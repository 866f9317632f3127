// Rigid bodies: freeze constraints, explosion push, the momentum rule under slow motion, who owns
// the pose, compound ownership changes, continuous collision detection and the cost of idle
// bodies.

#include <gmock/gmock.h>

#include "engine/core/type_builder.h"
#include "tests/engine/physics/physics_fixture.h"

using eng::RigidbodyConstraints;
using eng::Vec3;
using test::Heard;
using test::HeardOf;
using test::PhysicsTest;
using test::Recorder;
using ::testing::ElementsAre;

namespace {

/// Adds an impulse of `force` × step along +Z every physics step, as a bullet's push does.
class Pusher : public eng::Component {
  ENGINE_COMPONENT(Pusher, eng::Component)

 public:
  float force = 0;
  void FixedUpdate() override {
    GetComponent<eng::Rigidbody>()->AddForce(Vec3(0, 0, force * world().time().fixedDeltaTime()),
                                             eng::ForceMode::Impulse);
  }
};

class BodiesTest : public PhysicsTest {
 protected:
  eng::Rigidbody* Floating(eng::GameObject* o) {
    auto* rb = o->GetComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    return rb;
  }
};

}  // namespace

ENGINE_REGISTER(Pusher)
void Pusher::Reflect(eng::TypeBuilder<Pusher>&) {}

TEST_F(BodiesTest, FrozenAxesHoldUnderAPush) {
  struct Case {
    RigidbodyConstraints freeze;
    bool x, y;  // expected to move along x, along y
  };
  const Case cases[] = {
      {RigidbodyConstraints::None, true, true},
      {RigidbodyConstraints::FreezePositionX, false, true},
      {RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY, false, false},
      {RigidbodyConstraints::FreezeAll, false, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    const Vec3 start(10.0f * i++, 0, 0);
    eng::GameObject* o = Box("Prop", start, Vec3(1), Body::Dynamic);
    auto* rb = Floating(o);
    rb->SetConstraints(c.freeze);
    rb->AddForce({5, 5, 0}, eng::ForceMode::VelocityChange);
    rb->AddTorque({0, 50, 0}, eng::ForceMode::Impulse);
    Steps(10);
    const Vec3 moved = o->transform().position() - start;
    EXPECT_EQ(std::abs(moved.x) > 0.1f, c.x);
    EXPECT_EQ(std::abs(moved.y) > 0.1f, c.y);
    if (c.freeze == RigidbodyConstraints::FreezeAll) {
      EXPECT_NEAR(o->transform().eulerAngles().y, 0.0f, 1e-3f);
    }
  }
  // Freezing a moving body stops it along the frozen axis at once.
  eng::GameObject* o = Box("Runner", {0, 20, 0}, Vec3(1), Body::Dynamic);
  auto* rb = Floating(o);
  rb->SetVelocity({3, 0, 0});
  Steps(5);
  const float x = o->transform().position().x;
  rb->SetConstraints(RigidbodyConstraints::FreezePositionX);
  Steps(5);
  EXPECT_NEAR(o->transform().position().x, x, 1e-4f);
}

TEST_F(BodiesTest, ExplosionPushesAwayFromItsCentreForOneStep) {
  const Vec3 centre(1, 1, 1);
  eng::GameObject* prop = Box("Prop", {4, 2, 1}, Vec3(0.5f), Body::Dynamic);
  auto* rb = Floating(prop);
  rb->SetMass(2.0f);
  // The shot came from the other side; its direction must not matter.
  eng::GameObject* far = Box("Far", {30, 1, 1}, Vec3(0.5f), Body::Dynamic);
  Floating(far);
  Steps(1);

  rb->AddExplosionForce(1000, centre, 100);
  far->GetComponent<eng::Rigidbody>()->AddExplosionForce(1000, centre, 20);  // d = 29 ≥ 20
  Steps(1);
  const Vec3 away = glm::normalize(Vec3(4, 2, 1) - centre);
  const float d = glm::length(Vec3(4, 2, 1) - centre);
  const float expectedSpeed = 1000 * (1 - d / 100) / 2.0f * 0.02f;  // F/m × one step
  EXPECT_NEAR(glm::dot(glm::normalize(rb->velocity()), away), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rb->velocity()), expectedSpeed, expectedSpeed * 1e-3f);
  EXPECT_EQ(glm::length(far->GetComponent<eng::Rigidbody>()->velocity()), 0.0f);

  // A force for one step only: the speed stays as it is afterwards.
  Steps(5);
  EXPECT_NEAR(glm::length(rb->velocity()), expectedSpeed, expectedSpeed * 1e-3f);
  const Vec3 moved = prop->transform().position() - Vec3(4, 2, 1);
  EXPECT_GT(glm::dot(glm::normalize(moved), away), 0.9999f);
}

TEST_F(BodiesTest, AnImpulseOfForceTimesStepAddsTheForcePerSecondOfGameTimeAtAnyStep) {
  struct Case {
    float timeScale, step;
  };
  for (const Case c : {Case{1.0f, 0.02f}, Case{0.7f, 0.014f}}) {
    SCOPED_TRACE(c.step);
    world.time().SetTimeScale(c.timeScale);
    world.time().SetFixedDeltaTime(c.step);
    eng::GameObject* bullet = Sphere("Bullet", {0, 0, 0}, 0.05f, Body::Dynamic);
    auto* rb = Floating(bullet);
    rb->SetMass(0.5f);
    bullet->AddComponent<Pusher>()->force = 30;
    const double t0 = world.time().fixedTime();
    world.RunFrames(84);  // 1.4 s of real time at 60 frames per second
    const double gameSeconds = world.time().fixedTime() - t0;
    EXPECT_NEAR(gameSeconds, 1.4 * c.timeScale, c.step);
    // Momentum 30 per second of game time, however the seconds were cut into steps.
    EXPECT_NEAR(rb->velocity().z * rb->mass() / gameSeconds, 30.0, 0.01);
    eng::Destroy(bullet);
  }
}

TEST_F(BodiesTest, DynamicBodiesWriteTheirPoseAndFollowMovesMadeByCode) {
  eng::GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.5f, Body::Dynamic);
  Steps(10);
  const float y = ball->transform().position().y;
  EXPECT_LT(y, 9.9f);
  // Moved by code between steps: the body continues from there, keeping its velocity.
  const float vy = ball->GetComponent<eng::Rigidbody>()->velocity().y;
  ball->transform().SetPosition({5, 20, 0});
  Steps(1);
  EXPECT_NEAR(ball->transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(ball->transform().position().y, 20.0f + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
}

TEST_F(BodiesTest, AFrozenBodyFollowsItsMovingParent) {
  eng::GameObject* root = Box("Root", {0, 0, 0}, Vec3(1), Body::Kinematic);
  eng::GameObject* head = Sphere("Head", {0, 2, 0}, 0.25f, Body::Dynamic, root);
  head->GetComponent<eng::Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
  Steps(2);
  for (int i = 1; i <= 20; ++i) {
    root->transform().SetPosition({0.1f * i, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(head->transform().position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(head->transform().position().y, 2.0f, 1e-4f);
  // The body itself is where the object is: a ray finds it there.
  eng::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({2, 2, -5}, {0, 0, 1}, 10, &hit));
  EXPECT_EQ(hit.gameObject, head);
}

TEST_F(BodiesTest, ABodyAddedBelowAnotherTakesTheCollidersBelowItAndGivesThemBack) {
  eng::GameObject* root = Box("Root", {0, 0, 0}, Vec3(1), Body::Kinematic);
  eng::GameObject* arm = Box("Arm", {0, 0, 3}, Vec3(1), Body::None, root);
  auto* rootBody = root->GetComponent<eng::Rigidbody>();
  auto cast = [&] {
    eng::RaycastHit hit;
    EXPECT_TRUE(physics.Raycast({0, 0, 10}, {0, 0, -1}, 20, &hit));
    return hit;
  };
  EXPECT_EQ(cast().rigidbody, rootBody);
  EXPECT_EQ(cast().bodyObject, root);

  auto* armBody = AddBody(arm, Body::Dynamic);
  armBody->SetUseGravity(false);
  Steps(1);
  EXPECT_EQ(cast().rigidbody, armBody);
  EXPECT_EQ(arm->GetComponent<eng::Collider>()->attachedRigidbody(), armBody);

  // The arm is now dynamic: pushed, it moves on its own while the root stays.
  armBody->AddForce({0, 0, 5}, eng::ForceMode::VelocityChange);
  Steps(10);
  EXPECT_GT(arm->transform().position().z, 3.5f);
  EXPECT_NEAR(root->transform().position().z, 0.0f, 1e-5f);

  // Destroying the arm's body hands its collider back to the root.
  eng::Destroy(armBody);
  EXPECT_EQ(arm->GetComponent<eng::Collider>()->attachedRigidbody(), rootBody);
  EXPECT_EQ(cast().rigidbody, rootBody);
  // And destroying the root's body leaves both colliders static.
  eng::Destroy(rootBody);
  EXPECT_EQ(cast().rigidbody, nullptr);
  Steps(1);
  EXPECT_EQ(physics.stats().staticColliders, 2);
}

TEST_F(BodiesTest, FastSmallSphereStopsAtAThinBoxAndEntersAThinTrigger) {
  for (float radius : {0.05f, 0.025f}) {
    SCOPED_TRACE(radius);
    Heard().clear();
    eng::GameObject* wall = Box("Wall", {0, 0, 20}, {4, 4, 0.2f});
    eng::GameObject* gate = Box("Gate", {0, 0, 10}, {4, 4, 0.2f});
    gate->GetComponent<eng::Collider>()->SetTrigger(true);
    gate->AddComponent<Recorder>();
    eng::GameObject* shot = Sphere("Shot", {0, 0, 0}, radius, Body::Dynamic);
    auto* rb = Floating(shot);
    rb->SetMass(0.01f);
    rb->SetCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
    rb->SetVelocity({0, 0, 400});
    shot->AddComponent<Recorder>();
    Steps(10);  // 8 m per step: it would skip both without sweeping
    EXPECT_LT(shot->transform().position().z, 19.9f);
    EXPECT_THAT(HeardOf("TriggerEnter"),
                ElementsAre("TriggerEnter Gate Shot", "TriggerEnter Shot Gate"));
    EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Shot Wall"));
    eng::Destroy(wall);
    eng::Destroy(gate);
    eng::Destroy(shot);
    Steps(1);
  }
}

TEST_F(BodiesTest, BodiesWithoutEnabledCollidersAreLeftOutOfTheSimulation) {
  // Ten kinematic bones whose colliders are all off, as an enemy's before the kill.
  std::vector<eng::GameObject*> bones;
  for (int i = 0; i < 10; ++i) {
    bones.push_back(Box("Bone", {0, 1.0f + i * 0.3f, 0}, Vec3(0.2f), Body::Kinematic));
    bones.back()->GetComponent<eng::Collider>()->SetEnabled(false);
  }
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Steps(2);
  eng::PhysicsWorld::Stats s = physics.stats();
  EXPECT_EQ(s.bodies, 10);
  EXPECT_EQ(s.simulatedBodies, 0);
  EXPECT_FALSE(bones[0]->GetComponent<eng::Rigidbody>()->simulated());

  // The kill: dynamic, colliders on. They fall, land and go to sleep.
  for (auto* b : bones) {
    b->GetComponent<eng::Rigidbody>()->SetKinematic(false);
    b->GetComponent<eng::Collider>()->SetEnabled(true);
  }
  Steps(1);
  EXPECT_EQ(physics.stats().simulatedBodies, 10);
  EXPECT_EQ(physics.stats().awakeBodies, 10);
  Steps(400);
  EXPECT_EQ(physics.stats().awakeBodies, 0);
  for (auto* b : bones) EXPECT_LT(b->transform().position().y, 2.5f);
}

// Ray casts: closest hit, triggers, layers, disabled and destroyed colliders, compound bodies.

#include <gmock/gmock.h>

#include "tests/engine/physics/physics_fixture.h"

using eng::Vec3;
using test::PhysicsTest;

namespace {

class RaycastTest : public PhysicsTest {
 protected:
  // Along +Z from the origin: an ignored box (z 5), a trigger (z 10), a body whose collider
  // sits on a child (z 15), a static box on the "Weapon" layer (z 20).
  RaycastTest() {
    ignored = Box("Ignored", {0, 0, 5}, Vec3(1));
    ignored->SetLayer(eng::layers::IgnoreRaycast);
    trigger = Box("Trigger", {0, 0, 10}, Vec3(1));
    trigger->GetComponent<eng::BoxCollider>()->SetTrigger(true);
    bodyRoot = world.CreateObject("BodyRoot");
    bodyRoot->transform().SetPosition({0, 0, 14});
    AddBody(bodyRoot, Body::Dynamic)->SetUseGravity(false);
    bodyChild = Box("BodyChild", {0, 0, 15}, Vec3(1), Body::None, bodyRoot);
    wall = Box("Wall", {0, 0, 20}, Vec3(1));
    wall->SetLayer(eng::layers::Weapon);
  }

  /// Distance of the hit along +Z from the origin, or -1 for none.
  float Cast(float maxDistance = 1000, uint32_t mask = eng::kDefaultRaycastLayers) {
    eng::RaycastHit h;
    if (!physics.Raycast({0, 0, 0}, {0, 0, 1}, maxDistance, &h, mask)) return -1;
    hit = h;
    return h.distance;
  }

  eng::GameObject *ignored, *trigger, *bodyRoot, *bodyChild, *wall;
  eng::RaycastHit hit;
};

}  // namespace

TEST_F(RaycastTest, NearestHitWinsAndTriggersCountButIgnoreRaycastDoesNot) {
  EXPECT_NEAR(Cast(), 9.5f, 1e-3f);
  EXPECT_EQ(hit.gameObject, trigger);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.bodyObject, nullptr);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  // An explicit mask may still ask for the ignored layer.
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::IgnoreRaycast), 4.5f, 1e-3f);
  EXPECT_EQ(hit.gameObject, ignored);
  // Only the "Weapon" layer: the wall.
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 19.5f, 1e-3f);
  // Out of reach.
  EXPECT_EQ(Cast(9.0f), -1.0f);
}

TEST_F(RaycastTest, HitOnABodyNamesTheColliderItsObjectAndTheBody) {
  trigger->GetComponent<eng::Collider>()->SetEnabled(false);
  EXPECT_NEAR(Cast(), 14.5f, 1e-3f);
  EXPECT_EQ(hit.gameObject, bodyChild);
  EXPECT_EQ(hit.collider, bodyChild->GetComponent<eng::Collider>());
  EXPECT_EQ(hit.rigidbody, bodyRoot->GetComponent<eng::Rigidbody>());
  EXPECT_EQ(hit.bodyObject, bodyRoot);
}

TEST_F(RaycastTest, DisabledAndDestroyedCollidersLeaveAtOnce) {
  physics.SyncTransforms();
  EXPECT_NEAR(Cast(), 9.5f, 1e-3f);
  // No step in between: each change is seen by the very next cast.
  trigger->GetComponent<eng::Collider>()->SetEnabled(false);
  EXPECT_NEAR(Cast(), 14.5f, 1e-3f);
  eng::Destroy(bodyChild);
  EXPECT_NEAR(Cast(), 19.5f, 1e-3f);
  wall->SetActive(false);
  EXPECT_EQ(Cast(), -1.0f);

  // Coming back counts from the next cast too, and the world steps on without trouble.
  trigger->GetComponent<eng::Collider>()->SetEnabled(true);
  EXPECT_NEAR(Cast(), 9.5f, 1e-3f);
  Steps(3);
  EXPECT_NEAR(Cast(), 9.5f, 1e-3f);
}

TEST_F(RaycastTest, CastsSeeTheLastStepsPoses) {
  trigger->SetActive(false);
  Steps(1);
  wall->transform().SetPosition({0, 0, 30});
  // Moved by code after the step: seen once poses are synced (next step or on request).
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 19.5f, 1e-3f);
  Steps(1);
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 29.5f, 1e-3f);
  wall->transform().SetPosition({0, 0, 25});
  physics.SyncTransforms();
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 24.5f, 1e-3f);
}

TEST_F(RaycastTest, CopiesRescaledObjectsAndSceneChangesAreSeen) {
  trigger->SetActive(false);
  // A copy takes part from the moment it exists, at its own place.
  eng::GameObject* copy = world.Instantiate(wall, Vec3(0, 0, 12), eng::Quat(1, 0, 0, 0));
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 11.5f, 1e-3f);
  // Scaling an object scales its collider from the next step.
  copy->transform().SetLocalScale(Vec3(3));
  Steps(1);
  EXPECT_NEAR(Cast(1000, 1u << eng::layers::Weapon), 10.5f, 1e-3f);
  // A scene switch takes every collider of the old scene away.
  world.SetSceneList({{"Props", "Scenes/Props"}});
  ASSERT_TRUE(world.LoadSceneNow(0));
  EXPECT_NEAR(Cast(1000, ~0u), 9.9f, 1e-3f);  // only the new scene's gate (0.2 m thick at z 10)
  EXPECT_EQ(hit.gameObject->name(), "Gate");
}

// Colliders of one size share their Bullet shape: changing or removing one leaves the others.
TEST_F(RaycastTest, CollidersOfOneSizeChangeAndLeaveOneByOne) {
  auto castFrom = [&](float x) {
    eng::RaycastHit h;
    if (!physics.Raycast({x, 0, 30}, {0, 0, 1}, 100, &h, eng::kDefaultRaycastLayers)) return -1.0f;
    return h.distance;
  };
  eng::GameObject* a = Box("A", {5, 0, 40}, Vec3(2));
  eng::GameObject* b = Box("B", {10, 0, 40}, Vec3(2));
  eng::GameObject* c = world.Instantiate(b, Vec3(15, 0, 40), eng::Quat(1, 0, 0, 0));
  Steps(1);
  for (float x : {5.0f, 10.0f, 15.0f}) EXPECT_NEAR(castFrom(x), 9.0f, 1e-3f) << x;

  a->GetComponent<eng::BoxCollider>()->SetSize(Vec3(4));
  b->transform().SetLocalScale(Vec3(3));
  Steps(1);
  EXPECT_NEAR(castFrom(5), 8.0f, 1e-3f);
  EXPECT_NEAR(castFrom(10), 7.0f, 1e-3f);
  EXPECT_NEAR(castFrom(15), 9.0f, 1e-3f) << "the copy keeps its size";

  eng::Destroy(c);
  world.Frame(1.0 / 60);
  EXPECT_EQ(castFrom(15), -1.0f);
  // A new collider of a size seen before, after the others of that size have gone.
  b->transform().SetLocalScale(Vec3(1));
  eng::GameObject* d = Box("D", {15, 0, 40}, Vec3(2));
  Steps(1);
  EXPECT_NEAR(castFrom(10), 9.0f, 1e-3f);
  EXPECT_NEAR(castFrom(15), 9.0f, 1e-3f);
  EXPECT_NE(d, nullptr);
}

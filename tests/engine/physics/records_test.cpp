// The service's records of bodies and joints across their lives: forces that wait for a step,
// joints that wait for their bodies, slots that are freed and taken again.

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/physics_fixture.h"

using eng::Vec3;
using test::PhysicsTest;

namespace {

class RecordsTest : public PhysicsTest {};

TEST_F(RecordsTest, AForceOfABodyThatLeftDoesNotReachTheBodyThatTakesItsPlace) {
  physics.SetGravity(Vec3(0.0f));
  eng::GameObject* a = Box("A", {0, 0, 0}, Vec3(1.0f), Body::Dynamic);
  Steps(1);
  a->GetComponent<eng::Rigidbody>()->AddForce({0, 0, 100}, eng::ForceMode::VelocityChange);
  // A leaves before the step that would apply its push; a ray cast settles the structure now,
  // so that B, added at once, is given the record A held.
  a->GetComponent<eng::Rigidbody>()->SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 1.0f));
  eng::GameObject* b = Box("B", {10, 0, 0}, Vec3(1.0f), Body::Dynamic);
  Steps(1);
  EXPECT_EQ(b->GetComponent<eng::Rigidbody>()->velocity(), Vec3(0.0f));
  EXPECT_EQ(b->transform().position(), Vec3(10, 0, 0));
  // Its own push still arrives, once.
  b->GetComponent<eng::Rigidbody>()->AddForce({0, 0, 2}, eng::ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(b->GetComponent<eng::Rigidbody>()->velocity().z, 2.0f, 1e-4f);
  Steps(1);
  EXPECT_NEAR(b->GetComponent<eng::Rigidbody>()->velocity().z, 2.0f, 1e-4f);
}

TEST_F(RecordsTest, JointsWaitForTheirBodiesInAnyOrderAndAgainAfterTheyLeave) {
  // Pairs of boxes, each joined by a hinge from the first to the second; both bodies start
  // without their colliders, as a living enemy's bones do.
  constexpr int kPairs = 24;
  std::vector<eng::GameObject*> own, other;
  std::vector<eng::HingeJoint*> hinges;
  for (int i = 0; i < kPairs; ++i) {
    own.push_back(Box("Own", {i * 3.0f, 5, 0}, Vec3(0.4f), Body::Dynamic));
    other.push_back(Box("Other", {i * 3.0f, 5.5f, 0}, Vec3(0.4f), Body::Dynamic));
    own.back()->GetComponent<eng::Collider>()->SetEnabled(false);
    other.back()->GetComponent<eng::Collider>()->SetEnabled(false);
    auto* h = own.back()->AddComponent<eng::HingeJoint>();
    h->SetConnectedBody(other.back()->GetComponent<eng::Rigidbody>());
    hinges.push_back(h);
  }
  Steps(1);
  for (auto* h : hinges) EXPECT_FALSE(h->active());

  // Bodies come in out of order: a joint acts from the step in which its second body came in.
  std::vector<bool> ownIn(kPairs), otherIn(kPairs);
  for (int k = 0; k < 2 * kPairs; ++k) {
    const int i = (k * 7) % kPairs;  // 7 and 24 share no factor: every pair, twice
    if (k < kPairs) {
      own[static_cast<size_t>(i)]->GetComponent<eng::Collider>()->SetEnabled(true);
      ownIn[static_cast<size_t>(i)] = true;
    } else {
      other[static_cast<size_t>(i)]->GetComponent<eng::Collider>()->SetEnabled(true);
      otherIn[static_cast<size_t>(i)] = true;
    }
    Steps(1);
    for (int p = 0; p < kPairs; ++p)
      EXPECT_EQ(hinges[static_cast<size_t>(p)]->active(),
                ownIn[static_cast<size_t>(p)] && otherIn[static_cast<size_t>(p)])
          << "pair " << p << " after " << k + 1 << " bodies came in";
  }
  EXPECT_EQ(physics.stats().joints, kPairs);

  // One side leaves (its rigid body off) and comes back: the joint waits for it again.
  for (int i = 0; i < kPairs; i += 2)
    other[static_cast<size_t>(i)]->GetComponent<eng::Rigidbody>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(physics.stats().joints, kPairs / 2);
  for (int i = 0; i < kPairs; i += 2)
    other[static_cast<size_t>(i)]->GetComponent<eng::Rigidbody>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(physics.stats().joints, kPairs);
  for (auto* h : hinges) EXPECT_TRUE(h->active());
}

}  // namespace

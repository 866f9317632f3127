// World poses of object chains: every read follows the latest change of any link of the chain,
// whether the change was a move, a turn, a scale, a new parent or a copy.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const eng::Vec3& a, const eng::Vec3& b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

class TransformTest : public ::testing::Test {
 protected:
  TransformTest() : world({SCOPESHOT_FIXTURES, 7}) {
    eng::log::SetEchoToStderr(false);
    a = world.CreateObject("A");
    b = world.CreateObject("B", a);
    c = world.CreateObject("C", b);
    b->transform().SetLocalPosition({0, 1, 0});
    c->transform().SetLocalPosition({0, 0, 2});
  }
  ~TransformTest() override { eng::log::SetEchoToStderr(true); }
  eng::World world;
  eng::GameObject* a = nullptr;
  eng::GameObject* b = nullptr;
  eng::GameObject* c = nullptr;
};

TEST_F(TransformTest, ChainFollowsEveryChangeOfAnAncestor) {
  ExpectNear(c->transform().position(), {0, 1, 2});
  a->transform().SetLocalPosition({10, 0, 0});
  ExpectNear(c->transform().position(), {10, 1, 2});
  b->transform().SetLocalRotation(eng::QuatFromEuler({0, 90, 0}));
  ExpectNear(c->transform().position(), {12, 1, 0});
  a->transform().SetLocalScale({2, 2, 2});
  ExpectNear(c->transform().position(), {14, 2, 0});
  // A read of the middle link in between changes nothing for the leaf.
  ExpectNear(b->transform().position(), {10, 2, 0});
  a->transform().SetLocalPosition({0, 0, 0});
  ExpectNear(c->transform().position(), {4, 2, 0});
  ExpectNear(c->transform().InverseTransformPoint({4, 2, 0}), {0, 0, 0});
}

TEST_F(TransformTest, NewParentMovesTheSubtreeOrKeepsItsWorldPose) {
  eng::GameObject* other = world.CreateObject("Other");
  other->transform().SetLocalPosition({0, 0, -5});
  ExpectNear(c->transform().position(), {0, 1, 2});  // read before the change

  c->SetParent(other, /*worldPositionStays=*/false);
  ExpectNear(c->transform().position(), {0, 0, -3});
  c->SetParent(b, /*worldPositionStays=*/true);
  ExpectNear(c->transform().position(), {0, 0, -3});
  ExpectNear(c->transform().localPosition(), {0, -1, -3});
  b->transform().SetLocalPosition({0, 0, 0});
  ExpectNear(c->transform().position(), {0, -1, -3});
}

TEST_F(TransformTest, CopyTakesItsOwnPoseUnderItsNewParent) {
  ExpectNear(c->transform().position(), {0, 1, 2});
  eng::GameObject* other = world.CreateObject("Other");
  other->transform().SetLocalPosition({3, 0, 0});
  eng::GameObject* copy = world.Instantiate(b, other);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->childCount(), 1);
  ExpectNear(copy->GetChild(0)->transform().position(), {3, 1, 2});
  ExpectNear(c->transform().position(), {0, 1, 2});
}

}  // namespace

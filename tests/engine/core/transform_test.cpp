// World poses of object chains: every read follows the latest change of any link of the chain,
// whether the change was a move, a turn, a scale, a new parent or a copy.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// The matrix of a link recomputed from scratch: the product of every link's own pose.
eng::Mat4 ChainProduct(const eng::GameObject* o) {
  eng::Mat4 m(1.0f);
  for (; o; o = o->parent()) {
    const eng::Transform& t = o->transform();
    m = glm::translate(eng::Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
        glm::scale(eng::Mat4(1.0f), t.localScale()) * m;
  }
  return m;
}

TEST_F(TransformTest, CachedMatricesFollowChangesAnywhereInATree) {
  // A tree of two branches under A; poses change at every depth, reads come in between at
  // other depths and in the other branch, and subtrees move between branches.
  eng::GameObject* d = world.CreateObject("D", a);
  eng::GameObject* e = world.CreateObject("E", d);
  std::vector<eng::GameObject*> all{a, b, c, d, e};
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int step = 0; step < 400; ++step) {
    eng::GameObject* o = all[next() % all.size()];
    const float v = static_cast<float>(next() % 200) / 20.0f - 5.0f;
    switch (next() % 6) {
      case 0:
        o->transform().SetLocalPosition({v, -v * 0.5f, 1.0f});
        break;
      case 1:
        o->transform().SetLocalRotation(eng::QuatFromEuler({v * 9, v * 20, 0}));
        break;
      case 2:
        o->transform().SetLocalScale(eng::Vec3(1.0f + std::abs(v) * 0.1f));
        break;
      case 3:  // c or e moves to the other branch (never under itself)
        if (o == c || o == e) o->SetParent(o == c ? e->parent() : b, next() % 2 == 0);
        break;
      default:
        break;  // a read only
    }
    eng::GameObject* r = all[next() % all.size()];
    const eng::Mat4 got = r->transform().localToWorld();
    const eng::Mat4 want = ChainProduct(r);
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        ASSERT_NEAR(got[col][row], want[col][row], 1e-3f * (1.0f + std::abs(want[col][row])))
            << "step " << step << ", " << r->name() << " [" << col << "][" << row << "]";
  }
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

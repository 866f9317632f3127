// Scene files that declare bodies, colliders and joints; a ragdoll chain released at run time.

#include <gmock/gmock.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using eng::Vec3;
using test::Heard;
using test::PhysicsTest;
using ::testing::Each;
using ::testing::EndsWith;

namespace {

class SceneTest : public PhysicsTest {
 protected:
  SceneTest() { EXPECT_TRUE(world.LoadSceneList("scenes")); }
  void Load(const char* name) { ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf(name))); }
};

struct Link {
  eng::Transform* a;  // the joint's own bone
  eng::Transform* b;  // its connected bone
  Vec3 anchorInA, anchorInB;
};

}  // namespace

TEST_F(SceneTest, FilesDeclareCollidersBodiesAndTheirSettings) {
  Load("Props");
  // The first step of the scene was prepared during the load; casts work straight away.
  eng::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Gate");
  EXPECT_TRUE(hit.collider->isTrigger());
  // The capsule lies along Z (4 m long), the sphere sits 2 m above its object.
  ASSERT_TRUE(physics.Raycast({5, 0, -10}, {0, 0, 1}, 20, &hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  ASSERT_TRUE(physics.Raycast({-5, 10, 0}, {0, -1, 0}, 20, &hit));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);

  eng::GameObject* log = world.Find("Log");
  auto* rb = log->GetComponent<eng::Rigidbody>();
  EXPECT_EQ(rb->constraints(), eng::RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(rb->collisionDetectionMode(), eng::CollisionDetectionMode::Continuous);
  EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
  // It starts at 2 m/s along Z, without gravity, slowed by its drag: e^-0.5 after one second.
  Steps(50);
  EXPECT_NEAR(log->transform().position().y, 0.0f, 1e-5f);
  EXPECT_NEAR(rb->velocity().z, 2.0f * std::exp(-0.5f), 0.01f);
}

TEST_F(SceneTest, ReleasedRagdollFallsAsAChainAndStaysTogether) {
  Load("Ragdoll");
  eng::GameObject* root = world.Find("Root");
  std::vector<eng::GameObject*> bones;
  for (eng::GameObject* o = root->GetChild(0); o; o = o->childCount() ? o->GetChild(0) : nullptr)
    bones.push_back(o);
  ASSERT_EQ(bones.size(), 10u);
  Steps(20);
  // Alive: the bones are kinematic with their colliders off and take no part.
  EXPECT_EQ(physics.stats().simulatedBodies, 1);
  EXPECT_NEAR(bones.back()->transform().position().y, 3.0f, 1e-5f);

  // The kill, as the enemy does it: capsule off, root body gone, bones dynamic, colliders on.
  root->GetComponent<eng::CapsuleCollider>()->SetEnabled(false);
  eng::Destroy(root->GetComponent<eng::Rigidbody>());
  std::vector<Link> links;
  for (eng::GameObject* b : bones) {
    b->GetComponent<eng::Rigidbody>()->SetKinematic(false);
    b->GetComponent<eng::Collider>()->SetEnabled(true);
    if (auto* j = b->GetComponent<eng::Joint>()) {
      eng::Transform& ta = b->transform();
      eng::Transform& tb = j->connectedBody()->transform();
      links.push_back(
          {&ta, &tb, j->anchor(), tb.InverseTransformPoint(ta.TransformPoint(j->anchor()))});
    }
  }
  ASSERT_EQ(links.size(), 9u);
  const float startY = bones[0]->transform().position().y;

  float worstGap = 0, worstExcess = 0;
  for (int step = 1; step <= 200; ++step) {
    Steps(1);
    for (const Link& l : links)
      worstGap = std::max(worstGap, glm::length(l.a->TransformPoint(l.anchorInA) -
                                                l.b->TransformPoint(l.anchorInB)));
    // No bone is faster than a free fall of the time so far, plus some swing.
    const float freeFall = 9.81f * 0.02f * static_cast<float>(step);
    for (eng::GameObject* b : bones)
      worstExcess = std::max(worstExcess,
                             glm::length(b->GetComponent<eng::Rigidbody>()->velocity()) - freeFall);
  }
  EXPECT_EQ(physics.stats().joints, 9);
  EXPECT_LT(worstGap, 0.02f);
  EXPECT_LT(worstExcess, 0.5f);
  // It came down onto the ground, all of it.
  for (eng::GameObject* b : bones) {
    EXPECT_LT(b->transform().position().y, 0.3f) << b->name();
    EXPECT_GT(b->transform().position().y, 0.0f) << b->name();
  }
  EXPECT_LT(bones[0]->transform().position().y, startY);
  // Bones of one figure never touch each other: every contact a bone heard is with the ground.
  std::vector<std::string> boneContacts;
  for (const auto& line : Heard())
    if (line.rfind("Enter Bone", 0) == 0) boneContacts.push_back(line);
  EXPECT_GE(boneContacts.size(), 5u);
  EXPECT_THAT(boneContacts, Each(EndsWith(" Ground")));
}

TEST_F(SceneTest, BonesSwitchBetweenKinematicAndDynamicAtRunTime) {
  Load("Ragdoll");
  eng::GameObject* root = world.Find("Root");
  std::vector<eng::Rigidbody*> bones = root->GetComponentsInChildren<eng::Rigidbody>();
  bones.erase(bones.begin());  // the root's own
  for (auto* rb : bones) {
    rb->SetKinematic(false);
    rb->GetComponent<eng::Collider>()->SetEnabled(true);
  }
  Steps(15);
  const Vec3 mid = bones[5]->transform().position();
  EXPECT_LT(mid.y, 2.9f);

  // Kinematic again: they hold where they are, and follow their transforms.
  for (auto* rb : bones) rb->SetKinematic(true);
  Steps(20);
  EXPECT_NEAR(glm::length(bones[5]->transform().position() - mid), 0.0f, 0.05f);
  root->transform().SetPosition({0, 4, 0});
  Steps(2);
  EXPECT_GT(bones[5]->transform().position().y, mid.y + 0.9f);

  // And dynamic once more: the fall goes on from there.
  const float held = bones[5]->transform().position().y;
  for (auto* rb : bones) rb->SetKinematic(false);
  Steps(20);
  EXPECT_LT(bones[5]->transform().position().y, held - 0.5f);
}

// A fast continuous body that Bullet stops with a speculative contact (the step that would carry
// it into the other body ends just short of it, and the contact's impulse turns it back) has
// touched that body: the contact is reported like any other, whatever gap the step left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using eng::Vec3;
using test::PhysicsTest;

/// Pushes its body along `direction` every step, as the game's bullet is pushed (an impulse of
/// 20 N·s per second of game time), and counts the contacts it hears.
class Pushed : public eng::Component {
  ENGINE_COMPONENT(Pushed, eng::Component)

 public:
  Vec3 direction{0, 0, 1};
  int contacts = 0;
  void FixedUpdate() override {
    GetComponent<eng::Rigidbody>()->AddForce(direction * 20.0f * world().time().fixedDeltaTime(),
                                             eng::ForceMode::Impulse);
  }
  void OnCollisionEnter(const eng::Collision&) override { ++contacts; }
};
ENGINE_REGISTER(Pushed)
void Pushed::Reflect(eng::TypeBuilder<Pushed>&) {}

class CcdContactTest : public PhysicsTest {};

TEST_F(CcdContactTest, AnAcceleratingBulletReportsTheFrozenHeadItBouncesOff) {
  // A bullet-sized sphere (0.025 m, 0.1 kg) from the muzzle height against a head-sized sphere
  // frozen in place, at distances 3 cm apart: the last step before the impact ends at a
  // different gap each time, a few of them under the 2 cm of a speculative contact.
  const Vec3 muzzle(0, 3, 0.5f);
  std::vector<std::string> missed;
  int shots = 0;
  for (float x : {0.0f, -2.0f}) {
    for (int k = 0; k < 150; ++k) {
      const Vec3 target(x, 1.69f, 18.0f + 0.03f * static_cast<float>(k));
      eng::GameObject* head = Sphere("Head", target, 0.17f, Body::Dynamic);
      auto* frozen = head->GetComponent<eng::Rigidbody>();
      frozen->SetUseGravity(false);
      frozen->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
      eng::GameObject* shot = Sphere("Shot", muzzle, 0.025f, Body::Dynamic);
      auto* rb = shot->GetComponent<eng::Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetMass(0.1f);
      rb->SetCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
      auto* push = shot->AddComponent<Pushed>();
      push->direction = glm::normalize(target - muzzle);
      Steps(40);
      ++shots;
      if (push->contacts == 0)
        missed.push_back("no contact at x " + std::to_string(x) + " z " + std::to_string(target.z));
      eng::Destroy(head);
      eng::Destroy(shot);
      Steps(1);
    }
  }
  EXPECT_EQ(shots, 300);
  EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shots << ", first: " << missed.front();
}

}  // namespace

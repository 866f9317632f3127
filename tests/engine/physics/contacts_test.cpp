// Contact and trigger notifications: once per begin and end, who hears them and what they name
// as the other object, silent ends, run-time resizing, and a stable order.

#include <gmock/gmock.h>

#include "tests/engine/physics/physics_fixture.h"

using eng::Vec3;
using test::Heard;
using test::HeardOf;
using test::PhysicsTest;
using test::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ContactsTest : public PhysicsTest {
 protected:
  Recorder* Listen(eng::GameObject* o) { return o->AddComponent<Recorder>(); }
};

}  // namespace

TEST_F(ContactsTest, OneBeganAndOneEndedPerTouchingPairHeardByBothSides) {
  eng::GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  eng::GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.5f, Body::Dynamic);
  Recorder* heard = Listen(ball);
  Listen(ground);

  Steps(150);  // falls, bounces a little, comes to rest and sleeps
  // The ground joined first (lower id): its side hears first.
  EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Ground Ball", "Enter Ball Ground"));
  EXPECT_THAT(HeardOf("Exit"), IsEmpty());
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(heard->lastNormal.y, 1.0f, 0.01f);  // from the ground towards the ball
  EXPECT_NEAR(heard->lastPoint.y, 0.0f, 0.05f);

  // Taken away by code: one end each, and nothing more.
  ball->transform().SetPosition({0, 10, 0});
  Steps(2);
  EXPECT_THAT(HeardOf("Exit"), ElementsAre("Exit Ground Ball", "Exit Ball Ground"));
  Steps(5);
  EXPECT_EQ(HeardOf("Exit").size(), 2u);
  EXPECT_EQ(HeardOf("Enter").size(), 2u);
}

TEST_F(ContactsTest, KinematicBodyEntersAndLeavesATriggerOnce) {
  eng::GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 0.2f});
  zone->GetComponent<eng::Collider>()->SetTrigger(true);
  Listen(zone);
  eng::GameObject* mover = Box("Mover", {0, 0, -3}, Vec3(0.5f), Body::Kinematic);
  Listen(mover);
  // A static collider passing the same way is no trigger partner.
  eng::GameObject* still = Box("Still", {1.5f, 0, -3}, Vec3(0.2f));
  Listen(still);

  for (int i = 0; i < 60; ++i) {
    mover->transform().SetPosition({0, 0, -3 + i * 0.1f});
    still->transform().SetPosition({0.8f, 0, -3 + i * 0.1f});
    Steps(1);
  }
  EXPECT_THAT(Heard(), ElementsAre("TriggerEnter Zone Mover", "TriggerEnter Mover Zone",
                                   "TriggerExit Zone Mover", "TriggerExit Mover Zone"));
  // A kinematic body and a static collider are no contact pair either.
  EXPECT_THAT(HeardOf("Enter"), IsEmpty());
}

TEST_F(ContactsTest, OtherObjectIsTheRigidBodysObjectOrTheCollidersOwn) {
  // An enemy: a kinematic root with a capsule, a figure child, and a head sphere on its own
  // frozen rigid body inside the capsule's reach.
  eng::GameObject* root = world.CreateObject("Root");
  root->transform().SetPosition({0, 1, 0});
  root->AddComponent<eng::CapsuleCollider>();
  AddBody(root, Body::Kinematic);
  Listen(root);
  eng::GameObject* figure = world.CreateObject("Figure", root);
  eng::GameObject* head = Sphere("Head", {0, 2.1f, 0}, 0.25f, Body::Dynamic, figure);
  head->GetComponent<eng::Rigidbody>()->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
  Listen(head);
  // A box on the root's child belongs to the root's body: its other object is the root.
  eng::GameObject* belt = Box("Belt", {0.6f, 1, 0}, Vec3(0.2f), Body::None, figure);

  eng::GameObject* shot = Sphere("Shot", {0, 2.25f, -2}, 0.05f, Body::Dynamic);
  shot->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
  shot->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 20});
  Listen(shot);
  // Farther away and slower: it arrives after the first shot.
  eng::GameObject* shot2 = Sphere("Shot2", {0.6f, 1, 3}, 0.05f, Body::Dynamic);
  shot2->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
  shot2->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, -10});
  Listen(shot2);

  Steps(30);
  // The head and the capsule overlap but belong to one figure: no contact between them.
  EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Head Shot", "Enter Shot Head",
                                            "Enter Root Shot2", "Enter Shot2 Root"));
  EXPECT_EQ(belt->GetComponent<eng::Collider>()->attachedRigidbody(),
            root->GetComponent<eng::Rigidbody>());
  // The frozen head did not move.
  EXPECT_NEAR(head->transform().position().y, 2.1f, 1e-4f);
}

TEST_F(ContactsTest, DisablingOrDestroyingEndsContactsSilently) {
  // A head sphere (static) under a resting prop, and a second pair that is destroyed.
  eng::GameObject* head = Sphere("Head", {0, 0, 0}, 0.5f);
  Listen(head);
  eng::GameObject* prop = Box("Prop", {0, 0.9f, 0}, Vec3(0.8f), Body::Dynamic);
  Listen(prop);
  eng::GameObject* floor = Box("Floor", {5, -0.5f, 0}, {2, 1, 2});
  Listen(floor);
  eng::GameObject* crate = Box("Crate", {5, 0.4f, 0}, Vec3(0.8f), Body::Dynamic);
  Listen(crate);
  Steps(5);
  ASSERT_EQ(HeardOf("Enter").size(), 4u);

  Heard().clear();
  head->GetComponent<eng::Collider>()->SetEnabled(false);
  eng::Destroy(crate);
  Steps(30);  // the prop falls off its vanished support
  EXPECT_THAT(HeardOf("Exit"), IsEmpty());

  // Coming back is a new stay: the prop, now lower, is touched again.
  Heard().clear();
  prop->transform().SetPosition({0, 0.9f, 0});
  prop->GetComponent<eng::Rigidbody>()->SetVelocity(Vec3(0));
  head->GetComponent<eng::Collider>()->SetEnabled(true);
  Steps(3);
  // The head's new stay has the higher id now, so the prop hears first.
  EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Prop Head", "Enter Head Prop"));
}

TEST_F(ContactsTest, AHandlerThatDestroysAnObjectStopsItsWaitingNotifications) {
  eng::GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Recorder* groundEars = Listen(ground);
  eng::GameObject* first = Sphere("First", {-2, 0.6f, 0}, 0.5f, Body::Dynamic);
  eng::GameObject* second = Sphere("Second", {2, 0.6f, 0}, 0.5f, Body::Dynamic);
  Listen(first);
  Listen(second);
  // Both land in the same step; the ground's handler for the first destroys the second.
  groundEars->onEnter = [&](const eng::Collision&) { eng::Destroy(second); };
  Steps(20);
  EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Ground First", "Enter First Ground"));
  EXPECT_THAT(HeardOf("Exit"), IsEmpty());
}

TEST_F(ContactsTest, AResizedColliderTouchesFromTheNextStepAndLetsGoWhenShrunk) {
  // An armed obstacle (dynamic, frozen) beside an enemy body (kinematic capsule).
  eng::GameObject* obstacle = Box("Obstacle", {0, 0, 0}, Vec3(0.8f), Body::Dynamic);
  auto* rb = obstacle->GetComponent<eng::Rigidbody>();
  rb->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
  Listen(obstacle);
  eng::GameObject* enemy = world.CreateObject("Enemy");
  enemy->transform().SetPosition({1.0f, 0, 0});  // 0.3 m away; 0.05 m inside once swollen
  enemy->AddComponent<eng::CapsuleCollider>()->SetRadius(0.3f);
  AddBody(enemy, Body::Kinematic);
  Steps(3);
  ASSERT_THAT(Heard(), IsEmpty());

  auto* box = obstacle->GetComponent<eng::BoxCollider>();
  box->SetSize(Vec3(1.5f));
  Steps(1);
  EXPECT_THAT(Heard(), ElementsAre("Enter Obstacle Enemy"));
  box->SetSize(Vec3(0.8f));
  Steps(1);
  EXPECT_THAT(Heard(), ElementsAre("Enter Obstacle Enemy", "Exit Obstacle Enemy"));
}

TEST_F(ContactsTest, NotificationsOfOneStepFollowTheCollidersIdsAndRunsRepeat) {
  auto run = [this](bool reversed) {
    Heard().clear();
    eng::GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<std::string> names = {"A", "B", "C"};
    if (reversed) std::reverse(names.begin(), names.end());
    std::vector<eng::GameObject*> balls;
    // Created in the given order, placed so that they land together.
    for (const auto& n : names) {
      const float x = n == "A" ? -4.0f : n == "B" ? 0.0f : 4.0f;
      balls.push_back(Sphere(n, {x, 0.55f, 0}, 0.5f, Body::Dynamic));
      Listen(balls.back());
    }
    Steps(10);
    std::vector<std::string> out = HeardOf("Enter");
    eng::Destroy(ground);
    for (auto* b : balls) eng::Destroy(b);
    Steps(1);
    return out;
  };
  EXPECT_THAT(run(false), ElementsAre("Enter A Ground", "Enter B Ground", "Enter C Ground"));
  EXPECT_THAT(run(true), ElementsAre("Enter C Ground", "Enter B Ground", "Enter A Ground"));
}

TEST_F(ContactsTest, TriggerOfAMovingBodyFollowsItAndHearsFromKinematicBodies) {
  // A falling prop that carries a trigger on a child; a kinematic probe waits below.
  eng::GameObject* prop = Box("Prop", {0, 5, 0}, Vec3(0.5f), Body::Dynamic);
  eng::GameObject* sensor = Box("Sensor", {0, 5, 0}, Vec3(1.0f), Body::None, prop);
  sensor->GetComponent<eng::Collider>()->SetTrigger(true);
  Listen(sensor);
  Listen(prop);
  eng::GameObject* probe = Box("Probe", {0, 0, 0}, Vec3(0.2f), Body::Kinematic);
  Listen(probe);
  Steps(60);
  // Heard on the trigger's object and on the object of its rigid body.
  EXPECT_THAT(HeardOf("TriggerEnter"),
              ElementsAre("TriggerEnter Sensor Probe", "TriggerEnter Prop Probe",
                          "TriggerEnter Probe Sensor"));
  // The prop's solid box then lands on the probe.
  EXPECT_THAT(HeardOf("Enter"), ElementsAre("Enter Prop Probe", "Enter Probe Prop"));
}

TEST_F(ContactsTest, ATriggerMadeSolidEndsItsOverlapSilentlyAndThenTouches) {
  eng::GameObject* zone = Sphere("Zone", {0, 0, 0}, 0.5f);
  zone->GetComponent<eng::Collider>()->SetTrigger(true);
  Listen(zone);
  eng::GameObject* box = Box("Box", {0, 0.7f, 0}, Vec3(0.5f), Body::Dynamic);  // 5 cm inside
  box->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
  Steps(2);
  EXPECT_THAT(Heard(), ElementsAre("TriggerEnter Zone Box"));
  zone->GetComponent<eng::Collider>()->SetTrigger(false);
  Steps(2);
  EXPECT_THAT(Heard(), ElementsAre("TriggerEnter Zone Box", "Enter Zone Box"));
}

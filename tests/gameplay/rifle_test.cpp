// The rifle on the shooting range: what a shot does for each kind of target, the head-shot slow
// motion and its end, the reload sound, and the chase camera.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "framework/event_mgr.h"
#include "gameplay/bullet.h"
#include "gameplay/bullet_camera.h"
#include "gameplay/enemy.h"
#include "gameplay/rifle_skin.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/soundmanager.h"
#include "gameplay/stop_bullet_follow_camera.h"
#include "tests/gameplay/fixture.h"
#include "ui/character_card.h"

namespace {

using gameplay::SniperHolder;

// Loads the range scene and raises events at it through the static event manager, as the game's
// buttons would, then reads the outcome from the rifle, the view camera, the first walker and the
// shared sound source. A shot takes effect inside the call that raises it, so tests look for the
// bullet at once; flight, contact and the return to normal time need frames, which the tests run
// themselves.
class RangeTest : public ::testing::Test {
 protected:
  // The lookups are asserted before any frame runs, so a broken scene stops the test here and not
  // at a null pointer later. Each test then starts two frames into the scene.
  void SetUp() override {
    ASSERT_TRUE(game.Load("Fixtures/Range"));
    rifle = game.world.FindObjectOfType<SniperHolder>();
    ASSERT_NE(rifle, nullptr);
    camera = rifle->maincamera.get();
    ASSERT_NE(camera, nullptr);
    walker = game.Find("Walkers")->GetChild(0)->GetComponent<eng::SplineFollower>();
    ASSERT_NE(walker, nullptr);
    game.Run(2);
  }

  // Turns the main camera itself. The direction of a shot comes from this view, so aiming has to
  // come before the Shoot event.
  void AimAt(const eng::Vec3& point) { camera->transform().LookAt(point); }
  static void Raise(fw::EventIDEnum id) { fw::EventMgr::CallEvent(id); }
  // Finds a bullet by its tag; null means that no shot is in flight.
  eng::GameObject* Bullet() const { return game.world.FindWithTag("Bullet"); }
  // The one source that the shot, the reload and the coin sound share. Tests that ask whether a
  // sound played must first wait until the previous one has ended.
  eng::AudioSource* Sound() const { return gameplay::soundmanager::instance->_As.get(); }
  // The overlay appears when the raise is complete, so this stays false while the rifle is still
  // moving up.
  bool Scoped() const { return rifle->ScopeOverlay->activeSelf(); }
  eng::Vec3 WalkerPosition() const { return walker->transform().position(); }

  gptest::Game game;
  // Borrowed from the loaded scene, not owned. They are good only while the scene and the
  // component last; a killed walker, for one, loses its follower.
  SniperHolder* rifle = nullptr;
  eng::Camera* camera = nullptr;
  eng::SplineFollower* walker = nullptr;
};

// Scoping in takes time, and the view changes only at its end. Scoping out is the reverse:
// overlay, button, weapon camera and field of view switch back within the event call, and the
// lowering follows over the next frames.
TEST_F(RangeTest, ScopeRaisesTheRifleThenNarrowsTheViewAndUnscopeUndoesIt) {
  const float normal = camera->fieldOfView;
  const eng::Vec3 lowered = rifle->transform().position();
  Raise(fw::EventIDEnum::Scope);
  game.Run(15);  // a quarter second: still rising
  EXPECT_FALSE(Scoped());
  EXPECT_EQ(camera->fieldOfView, normal);
  // Now 35 frames in all, about 0.58 s, by which time the raise must be over.
  game.Run(20);
  EXPECT_TRUE(Scoped());
  EXPECT_FALSE(rifle->ScopeBtn->activeSelf());
  EXPECT_FALSE(rifle->WeaponCamera->activeSelf());
  EXPECT_FLOAT_EQ(camera->fieldOfView, 15.0f);
  const eng::Vec3 raised = rifle->transform().localPosition();
  EXPECT_NEAR(glm::distance(raised, SniperHolder::kScopedLocalPosition), 0.0f, 1e-4f);

  // No frame runs between this event and the next four checks, so they prove that the view
  // switches back immediately.
  Raise(fw::EventIDEnum::UnScope);
  EXPECT_FALSE(Scoped());
  EXPECT_TRUE(rifle->ScopeBtn->activeSelf());
  EXPECT_TRUE(rifle->WeaponCamera->activeSelf());
  EXPECT_FLOAT_EQ(camera->fieldOfView, normal);
  // A fifth of a second is enough for the lowering. The resting place is compared in world space,
  // which works because the view has not turned meanwhile.
  game.Run(12);
  EXPECT_NEAR(glm::distance(rifle->transform().position(), lowered), 0.0f, 1e-4f);
}

// Covers the miss from the scoped state, where a wrongly handled shot would show itself by
// dropping the scope, clearing the latch or making a sound.
TEST_F(RangeTest, AShotWhoseRayMeetsNothingFiresNothingAndPlaysNothing) {
  Raise(fw::EventIDEnum::Scope);
  // Let the reload sound of the scope-in end first.
  ASSERT_TRUE(game.RunUntil([&] { return Scoped() && !Sound()->isPlaying(); }));
  AimAt({0, 400, 12});  // the sky
  Raise(fw::EventIDEnum::Shoot);
  // A few frames give a late bullet or sound the chance to appear before its absence is checked.
  game.Run(3);
  EXPECT_EQ(Bullet(), nullptr);
  EXPECT_FALSE(Sound()->isPlaying());
  EXPECT_TRUE(Scoped()) << "a shot that is not fired leaves the view as it was";
  EXPECT_FLOAT_EQ(camera->fieldOfView, 15.0f);
  EXPECT_TRUE(rifle->load) << "the reload latch is kept";

  // The same rifle fires at once when the ray meets something.
  AimAt({-6, 1.7f, 12});
  // The second shot shows that the silence above came from the empty ray and not from a rifle that
  // was unable to fire.
  Raise(fw::EventIDEnum::Shoot);
  EXPECT_NE(Bullet(), nullptr);
  EXPECT_TRUE(Sound()->isPlaying());
  EXPECT_FALSE(rifle->load);
}

// The kind of target is decided by the ray at the moment of the shot, before the bullet has moved,
// so every check here follows the Shoot event without running a frame.
TEST_F(RangeTest, ShotsKeepTheChaseCameraAndStopWalkersByTheTagHit) {
  struct Case {
    const char* what;
    eng::Vec3 aim;
    bool keepsCamera;
    bool stopsWalkers;
  };
  // The targets stand in a row at z = 12: the enemy at x = 0 with its head at 1.7 and its body at
  // 0.8, the obstacle at x = 6 and the untagged wall at x = -6. Only the head keeps the chase
  // camera, and only the untagged wall lets the walkers go on.
  const Case cases[] = {
      {"head", {0, 1.7f, 12}, true, true},
      {"body", {0, 0.8f, 12}, false, true},
      {"obstacle", {6, 1.7f, 12}, false, true},
      {"untagged wall", {-6, 1.7f, 12}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own game, because a shot changes the time scale, the walkers and the
    // scope, which would leak into the next case.
    gptest::Game fresh;
    ASSERT_TRUE(fresh.Load("Fixtures/Range"));
    fresh.Run(2);
    auto* sniper = fresh.world.FindObjectOfType<SniperHolder>();
    sniper->maincamera->transform().LookAt(c.aim);
    fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
    // Long enough for the raise to finish, so that the checks for the normal view below have a
    // scoped view to undo.
    fresh.Run(40);
    fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);

    eng::GameObject* bullet = fresh.world.FindWithTag("Bullet");
    ASSERT_NE(bullet, nullptr);
    eng::GameObject* chase = bullet->GetChild(0);
    // A destroyed object can still hang on its parent until the frame ends, and no frame has run
    // since the shot. A camera that is missing and one already marked as doomed therefore both
    // count as removed.
    EXPECT_EQ(chase != nullptr && !chase->doomed(), c.keepsCamera);
    auto* follower = fresh.Find("Walkers")->GetChild(0)->GetComponent<eng::SplineFollower>();
    EXPECT_EQ(follower->autoFollow, !c.stopsWalkers);
    // Every hit returns to the normal view before the bullet moves.
    EXPECT_FALSE(sniper->ScopeOverlay->activeSelf());
    EXPECT_FLOAT_EQ(sniper->maincamera->fieldOfView, sniper->normalFOV);
    EXPECT_FLOAT_EQ(fresh.world.time().timeScale(), c.keepsCamera ? 0.7f : 1.0f);
  }
}

// Follows one head shot through its three stages: slow motion from the shot, the contact, and the
// return to normal one second of game time later.
TEST_F(RangeTest, AHeadShotSlowsTimeUntilOneSecondAfterTheContact) {
  const eng::Vec3 walkerBefore = WalkerPosition();
  AimAt({0, 1.7f, 12});
  eng::LogCapture log;
  Raise(fw::EventIDEnum::Shoot);
  eng::GameObject* bullet = Bullet();
  ASSERT_NE(bullet, nullptr);
  // Held as a Ref because it turns false once the object is destroyed, which a raw pointer could
  // not show.
  eng::Ref<eng::GameObject> chase = bullet->GetChild(0);
  auto* chaseCam = chase->GetComponent<eng::Camera>();
  ASSERT_NE(chaseCam, nullptr);
  EXPECT_EQ(chaseCam->backgroundColor, camera->backgroundColor);
  // The bullet looks the way the view looks.
  EXPECT_NEAR(glm::distance(bullet->transform().forward(), camera->transform().forward()), 0.0f,
              1e-4f);
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
  // The physics step shrinks with the time scale, 0.02 x 0.7 = 0.014, so the number of physics
  // steps per drawn frame stays the same in slow motion.
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.014f);
  EXPECT_FALSE(walker->autoFollow);
  auto* walkerBody = walker->GetComponent<eng::Rigidbody>();
  EXPECT_EQ(walkerBody->constraints(), eng::RigidbodyConstraints::FreezeAll);

  eng::GameObject* target = game.Find("Target");
  // The log line written at the hit is the signal for the contact. The capture is created before
  // the shot so that it cannot miss the line.
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }));
  const double contact = game.world.time().timeAsDouble();
  EXPECT_EQ(target->GetComponent<gameplay::Enemy>(), nullptr) << "the head shot killed";
  EXPECT_TRUE(chase) << "the chase camera flies with the bullet on a head shot";
  EXPECT_GT(contact, 0.0);

  // Slow motion lasts one second of game time from the contact, frozen walkers with it.
  const eng::Ref<eng::GameObject> bulletRef = bullet;
  // A slowed frame advances game time by 0.7 / 60, about 0.0117 s. The loop stops before the frame
  // that would reach the full second: 85 frames bring it to about 0.992 s, and the 86th crosses
  // the mark. The small epsilon absorbs rounding.
  while (game.world.time().timeAsDouble() + 0.7 / 60 < contact + 1.0 - 1e-6) {
    game.Run(1);
    ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
    ASSERT_TRUE(bulletRef);
    ASSERT_EQ(WalkerPosition(), walkerBefore);
  }
  // The flight must end on the next frame or very soon after it; the limit of three catches an end
  // that comes late.
  ASSERT_TRUE(game.RunUntil([&] { return !bulletRef; }, 3));
  EXPECT_GE(game.world.time().timeAsDouble(), contact + 1.0 - 1e-6);
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(walker->autoFollow);
  EXPECT_EQ(walkerBody->constraints(), eng::RigidbodyConstraints::None);
  game.Run(10);
  EXPECT_GT(glm::distance(WalkerPosition(), walkerBefore), 0.1f) << "the survivor walks on";
}

// The kill cam: close behind and a little beside the bullet all through the flight (on the
// bullet and after the trigger took it off), then, from the contact, round to the side of the
// hit, looking straight at it when the slow second ends.
TEST_F(RangeTest, TheKillCamRidesBesideTheBulletAndEndsLookingAtTheHit) {
  AimAt({0, 1.7f, 12});
  Raise(fw::EventIDEnum::Shoot);
  const eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(bullet);
  const eng::Ref<eng::GameObject> chase = bullet->GetChild(0);
  auto* kill = chase->GetComponent<gameplay::BulletCamera>();
  ASSERT_NE(kill, nullptr);
  int frames = 0;
  bool detached = false;
  // The frame with the contact leaves the loop before the distance checks, since from then on the
  // camera swings round to the hit and no longer rides behind the bullet.
  while (!kill->hit()) {
    ASSERT_LT(++frames, 240) << "no contact";
    game.Run(1);
    ASSERT_TRUE(bullet && chase);
    if (kill->hit()) break;
    // Remembers that the camera was seen without a parent at least once, so the distance checks
    // are known to have covered both the attached and the detached part of the flight.
    detached = detached || chase->parent() == nullptr;
    const eng::Vec3 b = bullet->transform().position();
    const eng::Vec3 c = chase->transform().position();
    const eng::Vec3 ahead = glm::normalize(bullet->GetComponent<eng::Rigidbody>()->velocity());
    ASSERT_LT(glm::distance(b, c), 1.0f) << "frame " << frames;
    // The offset from camera to bullet is split along the flight direction. The part along it must
    // be positive, which puts the camera behind; what remains after subtracting that part is the
    // sideways distance checked next.
    ASSERT_GT(glm::dot(b - c, ahead), 0.3f) << "behind the bullet, frame " << frames;
    const eng::Vec3 side = (b - c) - ahead * glm::dot(b - c, ahead);
    ASSERT_GT(glm::length(side), 0.05f) << "beside it, frame " << frames;
    ASSERT_LT(glm::length(side), 0.3f) << "close beside it, frame " << frames;
    ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
  }
  EXPECT_TRUE(detached) << "the flight passed the trigger";
  const eng::Vec3 headZone = game.Find("Target")->GetChild(0)->GetChild(2)->transform().position();
  EXPECT_LT(glm::distance(kill->hitPoint(), headZone), 0.25f) << "the contact is on the head";

  // To the end of the slow second: the view as last drawn.
  const eng::Vec3 hit = kill->hitPoint();
  eng::Vec3 position{0.0f}, forward{0.0f};
  // The pose is stored before each frame runs. The camera goes in the same frame as the bullet, so
  // after the loop these two values are all that is left of the last view.
  while (bullet) {
    ASSERT_TRUE(chase);
    position = chase->transform().position();
    forward = chase->transform().forward();
    ASSERT_LT(glm::distance(position, hit), 4.0f);
    ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
    game.Run(1);
  }
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
  EXPECT_FALSE(chase) << "the kill cam ends with the flight";
  // A dot product above 0.9998 allows a deviation of a little over one degree.
  EXPECT_GT(glm::dot(forward, glm::normalize(hit - position)), 0.9998f) << "looking at the hit";
  EXPECT_GT(glm::distance(position, hit), 1.0f) << "from a step away";
}

// The load flag is set when the reload sound has played and cleared by a shot. While it is set,
// scoping in stays silent.
TEST_F(RangeTest, TheReloadSoundPlaysOnTheFirstScopeInAfterAShotOnly) {
  auto scopeIn = [&] {
    Raise(fw::EventIDEnum::Scope);
    EXPECT_TRUE(game.RunUntil([&] { return Scoped(); }));
  };
  scopeIn();
  EXPECT_TRUE(Sound()->isPlaying());
  EXPECT_TRUE(rifle->load);
  ASSERT_TRUE(game.RunUntil([&] { return !Sound()->isPlaying(); }));
  Raise(fw::EventIDEnum::UnScope);
  scopeIn();
  EXPECT_FALSE(Sound()->isPlaying()) << "no second reload before the next shot";

  AimAt({-6, 1.7f, 12});
  Raise(fw::EventIDEnum::Shoot);
  // The sound of the shot has to end first, or it would itself be the reason for the skipped
  // reload.
  ASSERT_TRUE(game.RunUntil([&] { return !Sound()->isPlaying(); }));
  // Something else is playing when the raise completes: the reload is skipped and stays due.
  Raise(fw::EventIDEnum::Scope);
  // At 25 frames the raise is still under way, so the coin sound starts before the reload is due
  // and is still playing when the raise completes.
  game.Run(25);
  Sound()->PlayOneShot(gameplay::soundmanager::instance->coin.get());
  ASSERT_TRUE(game.RunUntil([&] { return Scoped(); }));
  EXPECT_FALSE(rifle->load);
  ASSERT_TRUE(game.RunUntil([&] { return !Sound()->isPlaying(); }));
  Raise(fw::EventIDEnum::UnScope);
  scopeIn();
  EXPECT_TRUE(rifle->load);
  EXPECT_TRUE(Sound()->isPlaying());
}

TEST_F(RangeTest, TheTriggerKeepsTheChaseCameraBehindAndATapRemovesIt) {
  auto* stop = game.world.FindObjectOfType<gameplay::StopBulletFollowCamera>();
  AimAt({0, 1.7f, 12});
  eng::LogCapture log;
  Raise(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = Bullet();
  eng::Ref<eng::GameObject> chase = bullet->GetChild(0);
  // The bullet has no children left once the trigger has taken the camera off.
  ASSERT_TRUE(game.RunUntil([&] { return bullet->childCount() == 0; }));
  EXPECT_TRUE(chase);
  EXPECT_EQ(stop->_Bulletfollowcamera.get(), chase.get());
  EXPECT_EQ(chase->parent(), nullptr);
  // Off the bullet's children, the kill cam still keeps up with it.
  const eng::Vec3 kept = chase->transform().position();
  game.Run(3);
  EXPECT_GT(chase->transform().position().z, kept.z + 0.2f);
  EXPECT_LT(glm::distance(chase->transform().position(), bullet->transform().position()), 1.0f);

  // The tap is scheduled for the coming frame, so the single frame run next both receives it and
  // removes the camera.
  game.script->Tap(game.nextFrame(), {100, 100});
  game.Run(1);
  EXPECT_FALSE(chase) << "a tap skips the rest of the bullet-camera view";
  // The flight and its end go on as before.
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }));
  // One second at 0.7 speed takes about 86 frames, so 120 leave room without hiding an end that is
  // far too late.
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 120));
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
}

// With no camera to take, the trigger must leave its reference empty and the bullet must fly on to
// its hit.
TEST_F(RangeTest, ABulletWithoutChaseCameraPassesTheTrigger) {
  auto* stop = game.world.FindObjectOfType<gameplay::StopBulletFollowCamera>();
  AimAt({0, 0.8f, 12});  // a body shot: the camera is gone at once
  eng::LogCapture log;
  Raise(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Body"); }));
  EXPECT_FALSE(stop->_Bulletfollowcamera);
  EXPECT_TRUE(bullet);
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 120));
}

TEST_F(RangeTest, ABulletThatHitsTwiceIsDestroyedOnceOneSecondAfterTheFirstContact) {
  // A body hit disables the body zone; the bullet flies on into the obstacle behind it.
  eng::GameObject* crate = game.world.CreateObject("Backstop");
  crate->SetTag("Obstacle");
  crate->transform().SetPosition({0, 0.8f, 14});
  // Half a unit deep around z = 14, so its front face is at 13.75, behind the enemy at 12 and in
  // line with the body shot.
  crate->AddComponent<eng::BoxCollider>()->SetSize({2, 2, 0.5f});
  AimAt({0, 0.8f, 12});
  eng::LogCapture log;
  Raise(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Body"); }));
  const double first = game.world.time().timeAsDouble();
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Obstacle") || !bullet; }));
  ASSERT_TRUE(log.Contains("Obstacle")) << "the bullet reached the backstop within the second";
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 120));
  // Measured from the first hit: a second contact that restarted the wait would end the flight
  // later than this. The tolerance is one frame, since times are read only after whole frames.
  EXPECT_NEAR(game.world.time().timeAsDouble(), first + 1.0, 1.0 / 60 + 1e-6);
  // Matches both "Error" and "error", so a second destruction that logged a complaint would show
  // up here.
  EXPECT_EQ(log.Count("rror"), 0) << log.Text();
}

// An end wall close behind the target, as in the shipped levels: a head-shot bullet gets there
// well within its second.
eng::GameObject* AddEndWall(gptest::Game& game, float z) {
  eng::GameObject* wall = game.world.CreateObject("EndWall");
  wall->SetTag("EndWall");
  wall->transform().SetPosition({0, 1.7f, z});
  auto* box = wall->AddComponent<eng::BoxCollider>();
  box->SetSize({60, 20, 1});
  // As a trigger the wall notices the bullet without being a solid obstacle. Its near face lies
  // half a unit before z.
  box->SetTrigger(true);
  wall->AddComponent("EndWall");
  return wall;
}

TEST_F(RangeTest, AShotIntoTheEndWallWithoutAContactEndsItsFlightThere) {
  AddEndWall(game, 16);
  // Passes beside and above the enemy, so the bullet reaches the wall with no hit on the way.
  AimAt({3, 3, 16});
  Raise(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(bullet);
  EXPECT_FALSE(walker->autoFollow);
  const double shot = game.world.time().timeAsDouble();
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 120));
  EXPECT_LT(game.world.time().timeAsDouble(), shot + 0.9)
      << "the wall took it, not the end of flight";
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(walker->autoFollow);
  // Without a contact there is no slow second to finish, so nothing may stay behind to wait for
  // one.
  EXPECT_EQ(game.world.FindObjectOfType<gameplay::BulletFlightEnd>(), nullptr);
  const eng::Vec3 before = WalkerPosition();
  game.Run(10);
  EXPECT_GT(glm::distance(WalkerPosition(), before), 0.1f);
}

// The wall removes the bullet, but the end of the flight keeps its schedule: slow motion and the
// frozen walkers last one second of game time from the head contact, and the chase camera stays
// where it was, on the trigger or where the bullet stopped.
TEST(EndWall, AHeadShotBulletItTakesKeepsItsSecondOfSlowMotionAndTheChaseView) {
  for (const bool cameraTrigger : {true, false}) {
    SCOPED_TRACE(cameraTrigger ? "the trigger took the chase camera"
                               : "the camera still on the bullet");
    gptest::Game game;
    ASSERT_TRUE(game.Load("Fixtures/Range"));
    // With the trigger switched off the camera is still the bullet's child when the wall takes the
    // bullet, and it must survive its parent.
    game.Find("CamStop")->SetActive(cameraTrigger);
    AddEndWall(game, 16);
    game.Run(2);
    auto* walker = game.Find("Walkers")->GetChild(0)->GetComponent<eng::SplineFollower>();
    auto* sniper = game.world.FindObjectOfType<SniperHolder>();
    sniper->maincamera->transform().LookAt({0, 1.7f, 12});
    eng::LogCapture log;
    fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);
    eng::Ref<eng::GameObject> bullet = game.world.FindWithTag("Bullet");
    ASSERT_TRUE(bullet);
    eng::Ref<eng::GameObject> chase = bullet->GetChild(0);
    ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }));
    const double contact = game.world.time().timeAsDouble();
    ASSERT_TRUE(game.RunUntil([&] { return !bullet; }));
    EXPECT_LT(game.world.time().timeAsDouble(), contact + 0.5) << "the wall took the bullet early";
    ASSERT_TRUE(chase) << "the chase view stays";
    auto* kill = chase->GetComponent<gameplay::BulletCamera>();
    ASSERT_NE(kill, nullptr);
    ASSERT_TRUE(kill->hit());

    // Here the bullet is already gone, so this stretch proves that the slow motion, the stopped
    // walkers and the view no longer depend on it.
    while (game.world.time().timeAsDouble() + 0.7 / 60 < contact + 1.0 - 1e-6) {
      game.Run(1);
      ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
      ASSERT_FALSE(walker->autoFollow);
      ASSERT_TRUE(chase);
    }
    // The view has swung round to the hit and watches it to the end.
    const eng::Transform& view = chase->transform();
    EXPECT_GT(glm::dot(view.forward(), glm::normalize(kill->hitPoint() - view.position())),
              0.9998f);
    ASSERT_TRUE(game.RunUntil([&] { return game.world.time().timeScale() == 1.0f; }, 3));
    EXPECT_GE(game.world.time().timeAsDouble(), contact + 1.0 - 1e-6);
    EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
    EXPECT_TRUE(walker->autoFollow);
    // Time is restored first; one more frame lets the removal of the camera take effect before it
    // is checked.
    game.Run(1);
    EXPECT_FALSE(chase) << "the chase view ends with the flight";
    EXPECT_EQ(game.world.FindObjectOfType<gameplay::BulletFlightEnd>(), nullptr);
    EXPECT_EQ(log.Count("rror"), 0) << log.Text();
  }
}

TEST(EndWall, AFlightEndItKeepsRestoresNormalTimeWhenItsSceneGoes) {
  gptest::Game game;
  ASSERT_TRUE(game.Load("Fixtures/Range"));
  AddEndWall(game, 16);
  game.Run(2);
  game.world.FindObjectOfType<SniperHolder>()->maincamera->transform().LookAt({0, 1.7f, 12});
  fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = game.world.FindWithTag("Bullet");
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }));
  ASSERT_NE(game.world.FindObjectOfType<gameplay::BulletFlightEnd>(), nullptr);
  ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
  game.world.LoadScene(0);
  game.Run(1);
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
}

TEST_F(RangeTest, AKilledWalkerLeavesTheContainerAndStaysDownWhenTheOthersWalkOn) {
  auto* container = game.world.FindObjectOfType<gameplay::characters>();
  ASSERT_EQ(container->followers.size(), 1u);
  // The body is kept separately because the follower component is gone after the hit; later checks
  // go through the object.
  eng::GameObject* body = walker->gameObject();
  AimAt(body->transform().position() + eng::Vec3(0, 1.7f, 0));
  eng::LogCapture log;
  Raise(fw::EventIDEnum::Shoot);
  eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }, 120));
  EXPECT_TRUE(container->followers.empty());
  EXPECT_EQ(body->GetComponent<eng::SplineFollower>(), nullptr);
  const eng::Vec3 down = body->transform().position();
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 120));
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  // The end of the flight has set walkers going again by now, so half a second without movement
  // shows that the dead one is no longer among them.
  game.Run(30);
  EXPECT_EQ(body->transform().position(), down);
}

TEST_F(RangeTest, AnInactiveRifleAnswersNoEvents) {
  AimAt({-6, 1.7f, 12});
  rifle->SetEnabled(false);
  Raise(fw::EventIDEnum::Shoot);
  Raise(fw::EventIDEnum::Scope);
  // Longer than a full raise, so a scope-in that had started would be visible by now.
  game.Run(40);
  EXPECT_EQ(Bullet(), nullptr);
  EXPECT_FALSE(Scoped());
  rifle->SetEnabled(true);
  // The aim is unchanged, so a bullet now shows that only the disabled state held back the first
  // shot.
  Raise(fw::EventIDEnum::Shoot);
  EXPECT_NE(Bullet(), nullptr);
}

}  // namespace

// The golden gunner's rifle: gold-plated parts once the character is unlocked, the scope black.
TEST(RifleSkinTest, UnlockedTheListedPartsTurnGoldAndTheRestKeepTheirColour) {
  const eng::Color wood{0.45f, 0.27f, 0.12f, 1}, black{0.05f, 0.05f, 0.06f, 1};
  for (const bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked ? "unlocked" : "locked");
    gptest::Game game;
    // Set before the scene loads, so the character already counts as unlocked when the rifle's
    // parts are set up.
    if (unlocked) game.prefs->SetInt(ui::kGoldenGunnerKey, 1);
    ASSERT_TRUE(game.Load("Scenes/Level01"));
    game.Run(1);
    auto colour = [&](const char* part) {
      return game.Find("SniperRig")
          ->Find(std::string("WeaponRig/Rifle/Model/") + part)
          ->GetComponent<eng::MeshRenderer>()
          ->sharedMaterial()
          .GetColor("_BaseColor");
    };
    const eng::Color stock = colour("Stock");
    // The expected gold is computed from the part's own wood colour, so the locked case checks
    // that base and the unlocked case checks the conversion. The scope must stay black in both.
    EXPECT_EQ(stock, unlocked ? gameplay::RifleSkin::Gold(wood) : wood);
    EXPECT_EQ(colour("Scope"), black);
    if (unlocked) {
      EXPECT_GT(stock.r, stock.b * 2) << "gold, not grey";
    }
  }
}

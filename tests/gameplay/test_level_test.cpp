// The test level played through its controls: the joystick turns the view, the buttons raise,
// fire and lower the rifle.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "engine/ui/graphic.h"
#include "gameplay/enemy.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/soundmanager.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"

namespace {

using gptest::AimWithJoystick;
using gptest::TapOn;

// Plays the level through the same HUD a player touches, then reads the outcome from the rifle,
// the main view, the walkers and the world clock. The fixture loads a fresh game for each test and
// looks up the pieces they share. Touches are queued for a coming frame, so the game must run
// before their effect can be checked. Some joystick state is static, and one test reloads the
// level to see that it does not carry over.
constexpr float kHeadHeight = 1.69f;

class TestLevel : public ::testing::Test {
 protected:
  // Fatal checks here stop a test before its body runs, so the tests use these pointers without
  // testing them again.
  void SetUp() override {
    ASSERT_TRUE(game.Load("Scenes/TestLevel"));
    game.Run(2);
    rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
    ASSERT_NE(rifle, nullptr);
    view = game.world.FindObjectOfType<gameplay::MainCamera>();
    ASSERT_NE(view, nullptr);
    for (const char* name : {"Patrol A", "Patrol B"}) {
      eng::GameObject* w = game.Find("Walkers/" + std::string(name));
      ASSERT_NE(w, nullptr) << name;
      walkers.push_back(w);
    }
  }

  // The result of Find is used unchecked, so the name must belong to an object in the loaded
  // level.
  eng::Vec3 HeadOf(const char* name) const {
    return game.Find(name)->transform().position() + eng::Vec3(0, kHeadHeight, 0);
  }
  bool Scoped() const { return rifle->ScopeOverlay->activeSelf(); }
  void ScopeIn() {
    TapOn(game, "HUD/ScopeButton");
    // A failed ASSERT returns from this helper only. The calling test is marked failed but carries
    // on with the rifle lowered.
    ASSERT_TRUE(game.RunUntil([&] { return Scoped(); }, 60));
  }
  std::vector<eng::Vec3> WalkerPositions() const {
    std::vector<eng::Vec3> out;
    for (eng::GameObject* w : walkers) out.push_back(w->transform().position());
    return out;
  }
  // True when each walker's autoFollow equals the argument. With one walker stopped and one
  // walking, both WalkersFollow(true) and WalkersFollow(false) are false, so neither can be
  // replaced by negating the other.
  bool WalkersFollow(bool on) const {
    for (eng::GameObject* w : walkers)
      if (w->GetComponent<eng::SplineFollower>()->autoFollow != on) return false;
    return true;
  }

  gptest::Game game;
  gameplay::SniperHolder* rifle = nullptr;
  gameplay::MainCamera* view = nullptr;
  // Not owned: these point into the scene loaded by SetUp and must not be followed after another
  // scene load.
  std::vector<eng::GameObject*> walkers;
};

TEST_F(TestLevel, StartsWithTheRifleLoweredAndEveryPieceInPlace) {
  eng::LogCapture log;
  game.Run(5);
  EXPECT_FALSE(Scoped());
  EXPECT_TRUE(rifle->ScopeBtn->activeSelf());
  EXPECT_EQ(rifle->ScopeBtn.get(), game.Find("HUD/ScopeButton"));
  EXPECT_TRUE(rifle->characters);
  EXPECT_FLOAT_EQ(rifle->normalFOV, rifle->maincamera->fieldOfView);
  EXPECT_TRUE(WalkersFollow(true));
  // Leaving out the first letter matches both "Error" and "error". The capture starts after SetUp,
  // so messages logged during loading are not counted.
  EXPECT_EQ(log.Count("rror"), 0) << log.Text();
}

TEST_F(TestLevel, AHeadShotKeepsTheChaseCameraSlowsTimeAndFreezesTheWalkersForOneSecond) {
  ASSERT_TRUE(AimWithJoystick(game, HeadOf("Guard")));
  ScopeIn();
  EXPECT_FLOAT_EQ(rifle->maincamera->fieldOfView, 15.0f);
  // Capturing has to start before the shot, because the "Head" message is what marks the contact
  // further down.
  eng::LogCapture log;
  TapOn(game, "HUD/ShootButton");

  // The reference turns false once the bullet is destroyed, which the end of this test waits for;
  // a raw pointer could not show that.
  eng::Ref<eng::GameObject> bullet = game.world.FindWithTag("Bullet");
  ASSERT_TRUE(bullet);
  EXPECT_GT(bullet->childCount(), 0) << "the chase camera stays on a head shot";
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
  // The fixed step shrinks with the time scale, 0.02 * 0.7 = 0.014, so a frame still covers the
  // same share of a physics step.
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.014f);
  EXPECT_TRUE(WalkersFollow(false));
  EXPECT_FALSE(Scoped());
  EXPECT_FLOAT_EQ(rifle->maincamera->fieldOfView, rifle->normalFOV);

  const std::vector<eng::Vec3> frozen = WalkerPositions();
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }, 240));
  const double contact = game.world.time().timeAsDouble();
  // Guard is still found by name after the hit; only its Enemy component is gone.
  EXPECT_EQ(game.Find("Guard")->GetComponent<gameplay::Enemy>(), nullptr);
  for (const char* alive : {"Sentry", "Lookout"})
    EXPECT_NE(game.Find(alive)->GetComponent<gameplay::Enemy>(), nullptr) << alive;

  // Until one second of game time after the contact: slow, frozen, the bullet still there.
  while (game.world.time().timeAsDouble() + 0.7 / 60 < contact + 1.0 - 1e-6) {
    // The loop condition looks one frame ahead. At 0.7/60 s of game time per frame it runs 85
    // times, to about 0.992 s after the contact. The next frame would reach 1.003 s, so the
    // release is left to the short wait below.
    game.Run(1);
    ASSERT_FLOAT_EQ(game.world.time().timeScale(), 0.7f);
    ASSERT_TRUE(bullet);
    ASSERT_EQ(WalkerPositions(), frozen);
  }
  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 3));
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.world.time().fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(WalkersFollow(true));
  game.Run(10);
  const std::vector<eng::Vec3> now = WalkerPositions();
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_GT(glm::distance(now[i], frozen[i]), 0.1f) << "walker " << i << " walks on";
}

TEST_F(TestLevel, AShotAtTheEmptySkyFiresNothingAndPlaysNothing) {
  // Up and to the right as far as the view goes: nothing there within 1000 m.
  const eng::Vec3 eye = view->transform().position();
  // This direction is 45 degrees of yaw and about 21 of pitch, inside the 90 and 30 degree limits
  // of the view.
  ASSERT_TRUE(AimWithJoystick(game, eye + eng::Vec3(1, 0.55f, 1), 0.5f));
  ScopeIn();
  auto* sound = gameplay::soundmanager::instance->_As.get();
  // Waits out whatever this source is still playing, so that a sound heard after the tap could
  // only come from the shot.
  ASSERT_TRUE(game.RunUntil([&] { return !sound->isPlaying(); }));
  eng::LogCapture log;
  TapOn(game, "HUD/ShootButton");
  game.Run(5);
  EXPECT_EQ(game.world.FindWithTag("Bullet"), nullptr);
  EXPECT_FALSE(sound->isPlaying());
  // Unlike a shot that hits, this one leaves the rifle raised.
  EXPECT_TRUE(Scoped());
  EXPECT_TRUE(WalkersFollow(true));
  EXPECT_FLOAT_EQ(game.world.time().timeScale(), 1.0f);
}

TEST_F(TestLevel, TheJoystickTurnsTheViewOnlyWithinItsRanges) {
  auto* stick = game.world.FindObjectOfType<gameplay::JoyStickControl>();
  const eng::Vec2 base = gptest::ScreenCentre(game, "HUD/Joystick/Base");
  const eng::Quat rest = view->transform().rotation();

  // A press without movement sets the stick but not its change: the view stays.
  game.script->PointerDown(game.nextFrame(), base + eng::Vec2(15, 5));
  game.Run(5);
  EXPECT_TRUE(stick->isDragging);
  EXPECT_GT(gameplay::JoyStickControl::Horizontal(), 0.0f);
  EXPECT_EQ(gameplay::JoyStickControl::GetDelta(), eng::Vec2(0.0f));
  EXPECT_EQ(view->transform().rotation(), rest);

  // A finger that moved and then rests turns the view by its movement and no further.
  eng::Vec2 finger = base + eng::Vec2(15, 5);
  // The steps add up to 20 up and 3 right, hence more pitch than yaw. The offset of the first
  // press adds nothing to the turn.
  for (eng::Vec2 step : {eng::Vec2(0, 20), eng::Vec2(3, 0)}) {
    finger += step;
    game.script->PointerMove(game.nextFrame(), finger);
    game.Run(1);
  }
  const float turned = view->rotX;
  EXPECT_GT(turned, 0.0f);
  EXPECT_GT(view->rotY, turned) << "up more than right";
  game.Run(5);
  EXPECT_EQ(view->rotX, turned);

  // Far right and far up: yaw stops at 90 and pitch at 30 however far the finger goes.
  for (int i = 0; i < 60; ++i) {
    // Sixty steps make 1800 pixels on each axis, enough to run into both limits.
    finger += eng::Vec2(30, 30);
    game.script->PointerMove(game.nextFrame(), finger);
    game.Run(1);
  }
  game.Run(10);
  EXPECT_FLOAT_EQ(view->rotX, 90.0f);
  EXPECT_FLOAT_EQ(view->rotY, 30.0f);
  // Checks where the view really points, since rotX and rotY could be clamped without the
  // transform following them.
  const eng::Vec2 yawPitch = gptest::YawPitch(view->transform().forward());
  EXPECT_NEAR(yawPitch.x, 90.0f, 0.01f);
  EXPECT_NEAR(yawPitch.y, 30.0f, 0.01f);

  // Release: stick and change back to zero, the view stops where it is.
  game.script->PointerUp(game.nextFrame(), finger);
  game.Run(1);
  EXPECT_FALSE(stick->isDragging);
  EXPECT_EQ(gameplay::JoyStickControl::inputVector, eng::Vec2(0.0f));
  EXPECT_EQ(gameplay::JoyStickControl::delta, eng::Vec2(0.0f));
  const eng::Quat stopped = view->transform().rotation();
  game.Run(10);
  EXPECT_EQ(view->transform().rotation(), stopped);
  EXPECT_EQ(stick->handle->anchoredPosition(), eng::Vec2(0.0f));
}

TEST_F(TestLevel, LeavingTheLevelWithTheFingerOnTheJoystickDoesNotTurnTheNextView) {
  const eng::Vec2 base = gptest::ScreenCentre(game, "HUD/Joystick/Base");
  game.script->PointerDown(game.nextFrame(), base);
  game.Run(1);
  for (eng::Vec2 p : {base + eng::Vec2(0, 20), base + eng::Vec2(8, 20)}) {
    game.script->PointerMove(game.nextFrame(), p);
    game.Run(1);
  }
  // The change is static and outlives the scene's objects. It must be non-zero here, or the zero
  // after the reload would prove nothing.
  ASSERT_NE(gameplay::JoyStickControl::delta, eng::Vec2(0.0f));
  ASSERT_TRUE(game.world.LoadScene(0));  // the level again, the finger still down
  game.Run(1);
  auto* next = game.world.FindObjectOfType<gameplay::MainCamera>();
  // Only the addresses are compared; the old view is not followed after the reload.
  ASSERT_NE(next, view);
  EXPECT_EQ(gameplay::JoyStickControl::delta, eng::Vec2(0.0f));
  const eng::Quat rest = next->transform().rotation();
  game.Run(10);
  EXPECT_EQ(next->transform().rotation(), rest);
  EXPECT_EQ(next->rotX, 0.0f);
}

TEST_F(TestLevel, TheUnscopeButtonShowsFromTheRaiseOnAndATapDuringTheRaiseLowersTheRifle) {
  const eng::Vec3 lowered = rifle->transform().position();
  eng::GameObject* cross = game.Find("HUD")->Find("UnScopeButton");
  ASSERT_NE(cross, nullptr);
  EXPECT_FALSE(cross->activeInHierarchy()) << "shown with the rifle lowered";
  TapOn(game, "HUD/ScopeButton");
  game.Run(8);  // under a third of the raise
  ASSERT_FALSE(Scoped());
  ASSERT_TRUE(cross->activeInHierarchy()) << "no way to call the raise off";
  TapOn(game, "HUD/UnScopeButton");
  // Runs beyond the time a full raise takes, so a raise that was merely delayed would show up as
  // scoped.
  game.Run(45);  // past the end of the raise
  EXPECT_FALSE(Scoped());
  EXPECT_FLOAT_EQ(rifle->maincamera->fieldOfView, rifle->normalFOV);
  EXPECT_NEAR(glm::distance(rifle->transform().position(), lowered), 0.0f, 1e-4f);
  EXPECT_TRUE(rifle->ScopeBtn->activeSelf());
  EXPECT_TRUE(rifle->WeaponCamera->activeSelf());
  EXPECT_FALSE(cross->activeInHierarchy());
  // The next raise goes all the way up; a shot lowers the rifle and hides the button again.
  ScopeIn();
  EXPECT_TRUE(cross->activeInHierarchy());
  ASSERT_TRUE(AimWithJoystick(game, HeadOf("Guard")));
  TapOn(game, "HUD/ShootButton");
  EXPECT_FALSE(Scoped());
  EXPECT_FALSE(cross->activeInHierarchy());
}

TEST_F(TestLevel, TheUnscopeButtonIgnoresTouchesOnItsTransparentCorners) {
  ScopeIn();
  eng::GameObject* button = game.Find("HUD/UnScopeButton");
  eng::Vec3 c[4];
  // Fills all four corners; index 2 is the top right one.
  button->GetComponent<eng::ui::RectTransform>()->GetWorldCorners(c);
  // Just inside the rectangle's top-right corner: outside the round picture.
  game.script->Tap(game.nextFrame(), eng::Vec2(c[2].x - 1.5f, c[2].y - 1.5f));
  game.Run(2);
  EXPECT_TRUE(Scoped());
  // A tap on the centre does lower the rifle, which shows the button was working and the corner
  // touch was ignored for its position.
  TapOn(game, "HUD/UnScopeButton");
  EXPECT_FALSE(Scoped());
  EXPECT_TRUE(game.Find("HUD/ScopeButton")->activeSelf());
}

}  // namespace

// The first level's hint on the shipped level: the hand goes from the stick to the scope button
// to the shoot button as the player makes each move, the controls under it work, and once seen
// through it is stored and never shows again. The first look through the scope finds the
// enemy.

#include "gameplay/first_level_hint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/enemy.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"

namespace {

using gameplay::FirstLevelHint;
using Step = FirstLevelHint::Step;

/// The scope view is up: the main camera has narrowed to the scope's field of view.
bool Scoped(const gameplay::SniperHolder& rifle) {
  // A missing main camera counts as not scoped. The half-degree margin accepts a view still easing
  // in: with a ScopeFOV of 10, anything below 10.5 passes.
  return rifle.maincamera && rifle.maincamera->fieldOfView < rifle.ScopeFOV + 0.5f;
}

// Runs the shipped level on a 540 by 960 screen, the size the pixel distances in these tests are
// written for. `hint` belongs to the scene loaded by the constructor, so a test that loads the
// level again must look it up anew.
struct Level1 {
  gptest::Game game{{.width = 540, .height = 960}};
  FirstLevelHint* hint = nullptr;

  explicit Level1(bool seenBefore = false) {
    // The key has to be in the store before the scene loads, so that the hint already finds it
    // when it starts.
    if (seenBefore) game.prefs->SetInt(gameplay::kFirstLevelHintKey, 1);
    EXPECT_TRUE(game.Load("Scenes/Level01"));
    game.Run(10);
    hint = game.world.FindObjectOfType<FirstLevelHint>();
    // A constructor cannot use the ASSERT macros, because they return from the function they stand
    // in.
    EXPECT_NE(hint, nullptr);
  }
  bool handShown() const { return hint->hand && hint->hand->gameObject()->activeInHierarchy(); }
  /// Where the hand's fingertip (its pivot) is on the screen.
  eng::Vec2 fingertip() const {
    eng::Vec3 c[4];
    hint->hand->GetWorldCorners(c);
    // The pivot is a fraction of the rectangle, measured from corner 0 towards corner 2. A hand
    // spanning x 100 to 200 with pivot x 0.5 has its fingertip at x 150.
    const eng::Vec2 p = hint->hand->pivot;
    return {c[0].x + (c[2].x - c[0].x) * p.x, c[0].y + (c[2].y - c[0].y) * p.y};
  }
  // Compares against two opposite corners, so it holds for rectangles that are not rotated. A
  // point exactly on an edge counts as inside.
  static bool Inside(eng::Vec2 p, const eng::ui::RectTransform& r) {
    eng::Vec3 c[4];
    r.GetWorldCorners(c);
    return p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y;
  }
  void Capture(const std::string& name) {
    game.renderer->CaptureScreenshot(std::string(SCOPESHOT_CAPTURE_DIR) + "/" + name, 1);
    game.Run(1);
  }
  /// Taps where the hand's fingertip is, a little further down into the picture of the hand.
  void TapUnderTheHand() {
    // Input is scripted by frame number, so the tap is booked for the frame that Run plays next;
    // the second frame lets its effects show.
    game.script->Tap(game.nextFrame(), fingertip() + eng::Vec2(0, -12));
    game.Run(2);
  }
  void DragTheStickFromUnderTheHand() {
    // The start point is read once, since the hand keeps moving by itself and would otherwise pull
    // the finger along.
    eng::Vec2 finger = fingertip() + eng::Vec2(0, -12);
    game.script->PointerDown(game.nextFrame(), finger);
    game.Run(1);
    // Twelve moves of 4 pixels, one per frame, carry the finger 48 pixels to the right before it
    // is released.
    for (int i = 0; i < 12; ++i) {
      finger.x += 4;
      game.script->PointerMove(game.nextFrame(), finger);
      game.Run(1);
    }
    game.script->PointerUp(game.nextFrame(), finger);
    game.Run(2);
  }
};

TEST(FirstLevelHint, GoesFromStickToScopeToShootThroughTheControlsUnderItAndIsStored) {
  Level1 l;
  auto* stick = l.game.world.FindObjectOfType<gameplay::JoyStickControl>();
  auto* view = l.game.world.FindObjectOfType<gameplay::MainCamera>();
  auto* rifle = l.game.world.FindObjectOfType<gameplay::SniperHolder>();
  ASSERT_TRUE(stick && view && rifle);
  const auto& scope = *l.game.Find("HUD/ScopeButton")->GetComponent<eng::ui::RectTransform>();
  const auto& shoot = *l.game.Find("HUD/ShootButton")->GetComponent<eng::ui::RectTransform>();

  ASSERT_EQ(l.hint->step(), Step::Drag);
  ASSERT_TRUE(l.handShown());
  // The hand slides over the stick's base.
  float least = 1e9f, most = -1e9f;
  // The hand is sampled on each of 100 frames, about 1.7 seconds, so leaving the base at any
  // moment of the slide fails. The lowest and highest x then give the width of the slide.
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(Level1::Inside(l.fingertip(), *stick->background));
    least = std::min(least, l.fingertip().x), most = std::max(most, l.fingertip().x);
    l.game.Run(1);
  }
  EXPECT_GT(most - least, 40.0f) << "the hand drags";
  l.Capture("hint_1_stick.png");

  // Despite its name, rotX is the turn to the side: dragging the stick to the right must increase
  // it.
  const float yawBefore = view->rotX;
  l.DragTheStickFromUnderTheHand();
  EXPECT_GT(view->rotX, yawBefore + 1.0f) << "the stick under the hand turned the view";
  EXPECT_EQ(l.hint->step(), Step::Scope);
  // The step changes at once, but the hand gets a third of a second to settle on the next button
  // before its place is checked.
  l.game.Run(20);
  EXPECT_TRUE(l.handShown());
  EXPECT_TRUE(Level1::Inside(l.fingertip(), scope));
  l.Capture("hint_2_scope.png");

  l.TapUnderTheHand();
  EXPECT_EQ(l.hint->step(), Step::Shoot);
  // 45 frames, or 0.75 seconds, give the camera time to narrow to the scope's field of view.
  l.game.Run(45);
  EXPECT_TRUE(Scoped(*rifle)) << "the scope button under the hand raised the rifle";
  EXPECT_TRUE(l.handShown());
  EXPECT_TRUE(Level1::Inside(l.fingertip(), shoot));
  l.Capture("hint_3_shoot.png");
  EXPECT_EQ(l.game.prefs->GetInt(gameplay::kFirstLevelHintKey, 0), 0)
      << "not stored before it is seen through";

  // Counted before the tap, so that only a bullet added by this shot makes the number grow.
  const int bullets = static_cast<int>(l.game.world.FindGameObjectsWithTag("Bullet").size());
  l.TapUnderTheHand();
  EXPECT_GT(static_cast<int>(l.game.world.FindGameObjectsWithTag("Bullet").size()), bullets)
      << "the shoot button under the hand fired";
  EXPECT_EQ(l.hint->step(), Step::Done);
  EXPECT_FALSE(l.handShown());
  EXPECT_EQ(l.game.prefs->GetInt(gameplay::kFirstLevelHintKey, 0), 1);

  // The level again, on the same store: no hand at any time.
  ASSERT_TRUE(l.game.Load("Scenes/Level01"));
  // A full second is watched, so a hand that appears late is caught too.
  for (int i = 0; i < 60; ++i) {
    l.game.Run(1);
    auto* again = l.game.world.FindObjectOfType<FirstLevelHint>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->hand->gameObject()->activeInHierarchy()) << "frame " << i;
  }
}

TEST(FirstLevelHint, AMoveMadeEarlyPassesItsStepAndAStoredHintNeverShows) {
  {
    SCOPED_TRACE("scope before the drag");
    Level1 l;
    // One tap on the scope button passes both Drag and Scope, so the hand goes straight to the
    // shoot button.
    gptest::TapOn(l.game, "HUD/ScopeButton");
    EXPECT_EQ(l.hint->step(), Step::Shoot);
    EXPECT_TRUE(l.handShown());
  }
  {
    SCOPED_TRACE("a shot before anything else");
    Level1 l;
    // A shot completes the hint from any earlier step, here straight from Drag to Done, and stores
    // it as the full walk does.
    gptest::TapOn(l.game, "HUD/ShootButton");
    EXPECT_EQ(l.hint->step(), Step::Done);
    EXPECT_FALSE(l.handShown());
    EXPECT_EQ(l.game.prefs->GetInt(gameplay::kFirstLevelHintKey, 0), 1);
  }
  {
    SCOPED_TRACE("seen on an earlier run");
    Level1 l(true);
    EXPECT_EQ(l.hint->step(), Step::Done);
    EXPECT_FALSE(l.handShown());
    // In the first case this same tap leaves the hand on screen; with the hint stored it must not
    // bring it up.
    gptest::TapOn(l.game, "HUD/ScopeButton");
    EXPECT_FALSE(l.handShown());
  }
}

TEST(FirstLevelHint, TheFirstLookThroughTheScopeFindsTheEnemy) {
  Level1 l(true);
  auto* rifle = l.game.world.FindObjectOfType<gameplay::SniperHolder>();
  auto* enemy = l.game.world.FindObjectOfType<gameplay::Enemy>();
  auto* head = l.game.world.FindObjectOfType<gameplay::Head>();
  ASSERT_TRUE(rifle && enemy && head);
  gptest::TapOn(l.game, "HUD/ScopeButton");
  ASSERT_TRUE(l.game.RunUntil([&] { return Scoped(*rifle); }, 120));
  l.game.Run(5);
  l.Capture("hint_first_scope_view.png");
  const eng::Camera* camera = rifle->maincamera.get();
  ASSERT_NE(camera, nullptr);
  // The scope's lens is a circle across the screen's width.
  const eng::Vec2 centre(270, 480);
  // The radius is 264.6 pixels, and the check below allows 0.8 of it, so each point must lie
  // within about 212 pixels of the centre, well clear of the rim.
  const float lens = 0.49f * 540;
  const eng::Vec3 feet = enemy->transform().position();
  for (const eng::Vec3 point :
       {head->transform().position(), feet + eng::Vec3(0, 1.0f, 0), feet + eng::Vec3(0, 0.3f, 0)}) {
    const eng::Vec3 s = camera->WorldToScreenPoint(point);
    // A point behind the camera can still project to a believable x and y, so depth is checked
    // before the distance.
    ASSERT_GT(s.z, 0);
    EXPECT_LT(glm::length(eng::Vec2(s.x, s.y) - centre), 0.8f * lens)
        << "(" << point.x << ", " << point.y << ", " << point.z << ") at " << s.x << ", " << s.y;
  }
}

}  // namespace

// Aiming input: the angle clamp of the main camera, how far a drag of the aiming joystick moves
// the view on screen, the pointer relay and the free joystick widget, played with scripted
// pointer input.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "framework/event_mgr.h"
#include "gameplay/click_event_listener.h"
#include "gameplay/joystick_ui.h"
#include "gameplay/main_camera.h"
#include "gameplay/scope_buttons.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"
#include "ui/game_windows.h"

namespace {

using gameplay::MainCamera;

TEST(ClampAngle, KeepsAnglesInsideTheRangeTheWayTheViewNeedsThem) {
  struct Case {
    float angle, min, max, want;
  };
  const Case cases[] = {
      {350, -90, 90, -10},  // one turn lower first
      {45, -90, 90, 45},   {100, -90, 90, 90},  {-95, -90, 90, -90},
      {270, -90, 90, -90},                                           // -90 after the turn
      {40, -30, 30, 30},   {-31, -30, 30, -30}, {-300, 10, 80, 60},  // one turn higher
      {5, 10, 80, 10},     {200, 10, 80, 80},   {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MainCamera::ClampAngle(c.angle, c.min, c.max), c.want)
        << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
}

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Load("Fixtures/Widgets"));
    game.Run(2);
    widget = game.world.FindObjectOfType<gameplay::JoystickUI>();
    ASSERT_NE(widget, nullptr);
  }
  /// An object below the canvas, active or not.
  eng::GameObject* Below(const std::string& path) { return game.Find("Canvas")->Find(path); }
  eng::ui::RectTransform* Rect(const std::string& path) {
    return Below(path)->GetComponent<eng::ui::RectTransform>();
  }
  void Move(eng::Vec2 p) {
    game.script->PointerMove(game.nextFrame(), p);
    game.Run(1);
  }

  gptest::Game game;
  gameplay::JoystickUI* widget = nullptr;
};

TEST_F(Widgets, AClickWithClickCountTwoRunsOnlyTheDoubleClickHandler) {
  eng::GameObject* picture = game.Find("Canvas/Picture");
  auto* relay = gameplay::ClickEventListener::Get(picture);
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(gameplay::ClickEventListener::Get(picture), relay) << "found, not added again";
  int clicks = 0, doubles = 0, downs = 0, ups = 0;
  bool pressedInDown = false;
  auto* owner = picture->GetComponent<eng::ui::Image>();
  using H = gameplay::ClickEventListener::Handler;
  relay->SetClickEventHandler(H::Bind(owner, [&](const eng::ui::PointerEventData&) { ++clicks; }));
  relay->SetDoubleClickEventHandler(H::Bind(owner, [&](const eng::ui::PointerEventData& e) {
    ++doubles;
    EXPECT_EQ(e.clickCount, 2);
  }));
  relay->SetPointerDownHandler(H::Bind(owner, [&](const eng::ui::PointerEventData&) {
    ++downs;
    pressedInDown = relay->IsPressed();
  }));
  relay->SetPointerUpHandler(H::Bind(owner, [&](const eng::ui::PointerEventData&) { ++ups; }));

  const eng::Vec2 at = gptest::ScreenCentre(game, "Canvas/Picture");
  game.script->PointerDown(game.nextFrame(), at);
  game.Run(1);
  EXPECT_TRUE(relay->IsPressed());
  EXPECT_TRUE(pressedInDown) << "pressed before the handler runs";
  game.script->PointerUp(game.nextFrame(), at);
  game.Run(1);
  EXPECT_FALSE(relay->IsPressed());
  EXPECT_EQ(clicks, 1);
  game.script->Tap(game.nextFrame(), at);  // within the double-click interval
  game.Run(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
}

TEST_F(Widgets, TheFreeJoystickAppearsUnderTheFingerAndKeepsItsKnobWithinItsRadius) {
  eng::GameObject* ring = Below("Pad/Ring");
  eng::ui::RectTransform* knob = Rect("Pad/Ring/Knob");
  eng::GameObject* arrow = Below("Pad/Ring/Arrow");
  EXPECT_FALSE(ring->activeSelf()) << "hidden until a press";

  const eng::Vec2 press = gptest::ScreenCentre(game, "Canvas/Pad") + eng::Vec2(-40, 30);
  game.script->PointerDown(game.nextFrame(), press);
  game.Run(1);
  ASSERT_TRUE(ring->activeSelf());
  EXPECT_NEAR(glm::distance(gptest::ScreenCentre(game, "Canvas/Pad/Ring"), press), 0.0f, 0.01f);

  // Far to the right: the knob stops at 100 from the centre, pointing right.
  Move(press + eng::Vec2(300, 0));
  EXPECT_NEAR(knob->anchoredPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(knob->anchoredPosition().y, 0.0f, 1e-3f);
  EXPECT_EQ(widget->playerMoveDir, eng::Vec3(1, 0, 0));
  // Up a little: the knob follows inside the radius, the arrow shows the previous direction.
  Move(press + eng::Vec2(0, 60));
  EXPECT_NEAR(knob->anchoredPosition().y, 60.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(widget->playerMoveDir, eng::Vec3(0, 1, 0)), 0.0f, 1e-5f);
  const eng::Vec3 arrowUp = arrow->transform().localRotation() * eng::Vec3(0, 1, 0);
  EXPECT_NEAR(glm::distance(arrowUp, eng::Vec3(1, 0, 0)), 0.0f, 1e-4f)
      << "still the drag to the right";
  // Exactly on the centre: knob centred, no direction.
  Move(press);
  EXPECT_EQ(knob->anchoredPosition(), eng::Vec2(0.0f));
  EXPECT_EQ(widget->playerMoveDir, eng::Vec3(0.0f));

  game.script->PointerUp(game.nextFrame(), press);
  game.Run(1);
  EXPECT_FALSE(ring->activeSelf());
  EXPECT_EQ(Rect("Pad/Ring")->anchoredPosition(), eng::Vec2(0.0f));
  EXPECT_EQ(arrow->transform().localRotation(), eng::Quat(1, 0, 0, 0));
}

TEST_F(Widgets, AScopeButtonWithoutAPushButtonRaisesNothing) {
  int raised = 0;
  auto* owner = game.Find("Widget")->GetComponent<gameplay::JoystickUI>();
  const auto handler = fw::EventAction<>::Bind(owner, [&] { ++raised; });
  fw::EventMgr::AddHandler(fw::EventIDEnum::Scope, handler);
  eng::LogCapture log;
  gptest::TapOn(game, "Canvas/BareScopeButton");
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Scope, handler);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(game.Find("Canvas/BareScopeButton")->GetComponent<gameplay::ScopeBtn>()->button);
  EXPECT_EQ(log.Count("rror"), 0) << log.Text();
}

}  // namespace

namespace {

// The joystick on the test level at the player's screen size: how far a drag moves the view
// on screen, with the rifle lowered and through the scope.
class StickOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Load("Scenes/TestLevel"));
    game.Run(2);
    view = game.world.FindObjectOfType<MainCamera>();
    rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(rifle, nullptr);
    base = gptest::ScreenCentre(game, "HUD/Joystick/Base");
  }
  eng::Camera* Lens() const { return rifle->maincamera.get(); }
  /// Screen x of a point far ahead on the view's axis as it is now.
  eng::Vec3 PointAhead() const {
    const eng::Transform& t = view->transform();
    return t.position() + t.forward() * 200.0f;
  }
  /// Presses the stick, moves the finger right by `pixels` in `steps` equal moves (one a
  /// frame), holds it still for `holdFrames` and lets go; the screen x of `point` each frame
  /// from the last move on.
  std::vector<float> DragRight(float pixels, int steps, int holdFrames, const eng::Vec3& point) {
    game.script->PointerDown(game.nextFrame(), base);
    game.Run(1);
    for (int i = 1; i <= steps; ++i) {
      game.script->PointerMove(game.nextFrame(), base + eng::Vec2(pixels * i / steps, 0));
      game.Run(1);
    }
    std::vector<float> xs{Lens()->WorldToScreenPoint(point).x};
    for (int i = 0; i < holdFrames; ++i) {
      game.Run(1);
      xs.push_back(Lens()->WorldToScreenPoint(point).x);
    }
    game.script->PointerUp(game.nextFrame(), base + eng::Vec2(pixels, 0));
    game.Run(1);
    return xs;
  }

  gptest::Game game{gptest::GameOptions{.width = 540, .height = 960}};
  MainCamera* view = nullptr;
  gameplay::SniperHolder* rifle = nullptr;
  eng::Vec2 base{0.0f};
};

TEST_F(StickOnScreen, ADragMovesTheViewAsFarOnScreenScopedAsNotAndInProportionDownToAFewPixels) {
  struct Case {
    float pixels;
    int steps;
  };
  // Below the interface's 10-pixel drag threshold too, in one move and in several.
  const Case cases[] = {{2, 1}, {5, 1}, {9, 3}, {30, 1}, {60, 6}};
  auto motions = [&](const char* how) {
    std::vector<float> out;
    for (const Case& c : cases) {
      const eng::Vec3 point = PointAhead();
      const float before = Lens()->WorldToScreenPoint(point).x;
      const std::vector<float> xs = DragRight(c.pixels, c.steps, 20, point);
      // The scene moves against the turn: a drag to the right moves it left.
      out.push_back(before - xs.back());
      EXPECT_GT(out.back(), 0.0f) << how << ": a drag of " << c.pixels << " px turns nothing";
    }
    return out;
  };
  const std::vector<float> lowered = motions("lowered");
  fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
  ASSERT_FLOAT_EQ(Lens()->fieldOfView, 15.0f);
  const std::vector<float> scoped = motions("scoped");

  const float perPixel = lowered.back() / cases[std::size(cases) - 1].pixels;
  EXPECT_GT(perPixel, 0.5f) << "the view hardly moves under the finger";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float want = perPixel * cases[i].pixels;
    EXPECT_NEAR(lowered[i], want, 0.05f * want + 0.05f) << "lowered, " << cases[i].pixels << " px";
    EXPECT_NEAR(scoped[i], lowered[i], 0.05f * lowered[i] + 0.05f)
        << "scoped, " << cases[i].pixels << " px";
  }
}

TEST_F(StickOnScreen, TheViewComesToRestWhereTheFingerStopsWithoutOvershoot) {
  for (bool scope : {false, true}) {
    if (scope) {
      fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
      ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
    }
    const eng::Vec3 point = PointAhead();
    const float before = Lens()->WorldToScreenPoint(point).x;
    // A quick drag of 40 px over four frames, then the finger rests on the stick.
    const std::vector<float> xs = DragRight(40, 4, 30, point);
    const float rest = xs.back();
    EXPECT_NEAR(xs[xs.size() - 10], rest, 1e-3f)
        << (scope ? "scoped" : "lowered") << ": still turning";
    // The scene only ever moves one way, so it never passes where it comes to rest.
    for (size_t i = 1; i < xs.size(); ++i)
      EXPECT_LE(xs[i], xs[i - 1] + 1e-3f)
          << (scope ? "scoped" : "lowered") << ": turns back at frame " << i;
    EXPECT_GT(before - rest, 10.0f);
  }
}

// Two fingers on the test level: the thumb holds and drags the stick while the other finger
// taps scope, shoot, unscope and pause, in the frame of a stick move and in frames of their
// own; a third finger that lands on the stick is not followed, and the thumb lifted off the
// view ends the stick's drag and nothing else.
TEST_F(StickOnScreen, TheStickFollowsItsOwnFingerWhileAnotherTapsTheButtons) {
  auto* stick = game.world.FindObjectOfType<gameplay::JoyStickControl>();
  ASSERT_NE(stick, nullptr);
  std::vector<std::string> raised;
  const auto note = [&](fw::EventIDEnum id, const char* name) {
    const auto handler =
        fw::EventAction<>::Bind(view, [&raised, name] { raised.emplace_back(name); });
    fw::EventMgr::AddHandler(id, handler);
    return handler;
  };
  const auto scope = note(fw::EventIDEnum::Scope, "scope");
  const auto shoot = note(fw::EventIDEnum::Shoot, "shoot");
  const auto unscope = note(fw::EventIDEnum::UnScope, "unscope");
  auto yaw = [&] { return gptest::YawPitch(view->transform().forward()).x; };
  auto* pause = game.world.FindObjectOfType<ui::PauseWnd>(true);
  ASSERT_NE(pause, nullptr);

  eng::Vec2 thumb = base;
  game.script->PointerDown(game.nextFrame(), thumb, 1);
  game.Run(1);
  ASSERT_TRUE(stick->isDragging);
  struct Case {
    const char* button;
    bool sameFrame;  // the tap goes down in the frame of a stick move
    const char* raises;
  };
  const Case cases[] = {{"HUD/ScopeButton", true, "scope"},
                        {"HUD/UnScopeButton", false, "unscope"},
                        {"HUD/ShootButton", true, "shoot"},
                        {"InGameGroup/InGameWnd/PauseButton", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (c.raises == std::string("unscope")) {
      ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
    }
    raised.clear();
    const int64_t f = game.nextFrame();
    const float before = yaw();
    thumb += eng::Vec2(12, 0);
    game.script->PointerMove(c.sameFrame ? f : f + 3, thumb, 1);
    game.script->Tap(f, gptest::ScreenCentre(game, c.button), 2);
    game.Run(6);
    EXPECT_EQ(raised,
              c.raises[0] ? std::vector<std::string>{c.raises} : std::vector<std::string>{});
    EXPECT_TRUE(stick->isDragging);
    EXPECT_GT(yaw(), before + 0.1f) << "the thumb's move did not turn the view";
  }
  EXPECT_TRUE(pause->Visible()) << "the pause button's tap";
  // Its continue button, with the thumb still down.
  ASSERT_TRUE(pause->continueGameButton);
  game.script->Tap(game.nextFrame(),
                   gptest::ScreenCentre(game, pause->continueGameButton->gameObject()->Path()), 2);
  ASSERT_TRUE(game.RunUntil([&] { return game.ui->Raycast(base) == stick->gameObject(); }, 120));
  EXPECT_TRUE(stick->isDragging);
  game.Run(10);  // the view comes to rest

  // A third finger on the stick is left alone: no jump of the knob, no turn, no release.
  const eng::Vec2 knob = stick->inputVector;
  float before = yaw();
  game.script->Drag(game.nextFrame(), base - eng::Vec2(30, 20), base - eng::Vec2(60, 20), 3, 3);
  game.Run(8);
  EXPECT_EQ(stick->inputVector, knob);
  EXPECT_TRUE(stick->isDragging);
  EXPECT_NEAR(yaw(), before, 1e-3f);

  // Finger 2 holds the shoot button while the thumb slides off the screen and is lifted there:
  // the stick lets go, the view stops, and the shoot button's press goes on to its click.
  raised.clear();
  const int64_t f = game.nextFrame();
  game.script->PointerDown(f, gptest::ScreenCentre(game, "HUD/ShootButton"), 2);
  game.script->PointerUp(f + 1, {-40.0f, thumb.y}, 1);
  game.Run(2);
  EXPECT_FALSE(stick->isDragging);
  EXPECT_EQ(stick->inputVector, eng::Vec2(0.0f));
  game.Run(10);
  before = yaw();
  game.Run(5);
  EXPECT_NEAR(yaw(), before, 1e-3f);
  EXPECT_TRUE(raised.empty());
  game.script->PointerUp(game.nextFrame(), gptest::ScreenCentre(game, "HUD/ShootButton"), 2);
  game.Run(1);
  EXPECT_EQ(raised, std::vector<std::string>{"shoot"});
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Scope, scope);
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Shoot, shoot);
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::UnScope, unscope);
}

}  // namespace

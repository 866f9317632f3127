// Pointer events over canvases declared in a scene file: which element takes a press, clicks
// and double clicks, drags that leave the element, elements that let the pointer through, and
// screen areas that take the pointer before the interface.
//
// Scene "Scenes/Pointer" on a 200 x 300 screen (canvas centre at (100, 150)):
//   Back (order 0):  Lower button  x 50..150, y 100..200
//                    Side button   x 40..80,  y 100..140 (a later sibling, over Lower)
//   Front (order 5): Upper button  x 80..140, y 120..180, with a Label (raycast target)
//                                  at x 120..140, y 160..180
//                    Pad recorder  x 10..70,  y 20..80
//                    Check toggle  x 140..180, y 30..70

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "engine/panels/panels.h"
#include "ui_fixture.h"

namespace {

using eng::Vec2;
using namespace uitest;

struct PointerScene : UiWorld {
  PointerScene() {
    EXPECT_TRUE(Load("Scenes/Pointer"));
    Frames(1);
    Log().clear();
  }
  /// Taps at p (down, then up a frame later) and runs until both have been handled.
  void Tap(Vec2 p) {
    script->Tap(next(), p);
    Frames(2);
  }
};

TEST(UiPointer, ClickGoesToTheTopmostElementAcrossCanvasesAndSiblings) {
  struct Case {
    const char* name;
    std::function<void(PointerScene&)> setup;
    Vec2 at;
    const char* expected;  // the whole log of the tap
  };
  const Case cases[] = {
      {"upper canvas wins", nullptr, {100, 140}, "Upper clicked"},
      {"lower canvas where the upper has nothing", nullptr, {60, 180}, "Lower clicked"},
      {"later sibling over earlier", nullptr, {60, 120}, "Side clicked"},
      {"earlier sibling once moved last",
       [](PointerScene& s) { s.Find("Back/Lower")->SetAsLastSibling(); },
       {60, 120},
       "Lower clicked"},
      {"raising the lower canvas",
       [](PointerScene& s) { s.Get<eng::ui::Canvas>("Back")->sortingOrder = 10; },
       {100, 140},
       "Lower clicked"},
      {"child without a handler passes the press to its button",
       nullptr,
       {130, 170},
       "Upper clicked"},
      {"nothing under the pointer", nullptr, {5, 295}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerScene s;
    if (c.setup) c.setup(s);
    s.Tap(c.at);
    EXPECT_EQ(LogText(), c.expected);
  }
}

TEST(UiPointer, SecondClickWithinTheIntervalHasClickCountTwo) {
  PointerScene s;
  const Vec2 pad{40, 50};
  s.script->Tap(s.next(), pad);
  s.script->Tap(s.next() + 6, pad);   // 0.1 s later
  s.script->Tap(s.next() + 40, pad);  // well after the interval
  s.Frames(45);
  EXPECT_EQ(LogText(),
            "Pad down | Pad up | Pad click 1 | Pad down | Pad up | Pad click 2 | Pad down | Pad up "
            "| Pad click 1");
}

TEST(UiPointer, DoubleClickCountsOnlyOnTheSameObject) {
  PointerScene s;
  s.script->Tap(s.next(), {40, 50});
  s.script->Tap(s.next() + 4, {100, 140});  // Upper, quickly after the pad
  s.script->Tap(s.next() + 8, {40, 50});
  s.Frames(12);
  EXPECT_EQ(LogText(),
            "Pad down | Pad up | Pad click 1 | Upper clicked | Pad down | Pad up | Pad click 1");
}

TEST(UiPointer, DragBeginsAfterMovingGoesOnOutsideAndItsReleaseIsNoClick) {
  PointerScene s;
  const int64_t f = s.next();
  s.script->PointerDown(f, {40, 50});
  s.script->PointerMove(f + 1, {45, 50});  // 5 px: below the drag threshold
  s.Frames(2);
  EXPECT_EQ(LogText(), "Pad down");
  s.script->PointerMove(f + 2, {55, 50});  // 15 px from the press point
  s.Frames(1);
  EXPECT_EQ(LogText(), "Pad down | Pad begindrag | Pad drag");
  s.script->PointerMove(f + 3, {180, 280});  // far outside the pad
  s.script->PointerUp(f + 4, {100, 140});    // released over the Upper button
  s.Frames(2);
  EXPECT_EQ(LogText(),
            "Pad down | Pad begindrag | Pad drag | Pad drag | Pad drag | Pad up | Pad enddrag");
  EXPECT_EQ(s.Get<Recorder>("Front/Pad")->lastDragPosition, Vec2(100, 140));
  EXPECT_EQ(s.ui->pressedObject(), nullptr);
}

TEST(UiPointer, AHandlerThatTurnsTheDragThresholdOffDragsFromTheFirstPixel) {
  PointerScene s;
  s.Get<Recorder>("Front/Pad")->noDragThreshold = true;
  const int64_t f = s.next();
  s.script->PointerDown(f, {40, 50});
  s.script->PointerMove(f + 1, {40, 50});  // no movement yet
  s.Frames(2);
  EXPECT_EQ(LogText(), "Pad down");
  s.script->PointerMove(f + 2, {41, 50});
  s.script->PointerUp(f + 3, {41, 50});
  s.Frames(2);
  EXPECT_EQ(LogText(), "Pad down | Pad begindrag | Pad drag | Pad up | Pad click 1 | Pad enddrag");
  EXPECT_EQ(s.Get<Recorder>("Front/Pad")->lastDragPosition, Vec2(41, 50));
}

TEST(UiPointer, ReleaseAwayFromTheButtonIsNoClickAndReleaseBackOverItIs) {
  PointerScene s;
  const int64_t f = s.next();
  s.script->PointerDown(f, {100, 140});
  s.script->PointerMove(f + 1, {190, 290});
  s.script->PointerUp(f + 2, {190, 290});
  s.script->PointerDown(f + 30, {100, 140});
  s.script->PointerMove(f + 31, {190, 290});
  s.script->PointerUp(f + 32, {105, 145});
  s.Frames(3);
  EXPECT_EQ(LogText(), "");
  s.Frames(30);
  EXPECT_EQ(LogText(), "Upper clicked");
}

TEST(UiPointer, ButtonShowsItsPressedLookOnlyWhileHeldOverIt) {
  PointerScene s;
  auto* upper = s.Get<eng::ui::Button>("Front/Upper");
  auto* image = s.Get<eng::ui::Image>("Front/Upper");
  const int64_t f = s.next();
  s.script->PointerDown(f, {100, 140});
  s.Frames(1);
  EXPECT_TRUE(upper->isPressed());
  EXPECT_EQ(image->stateTint, upper->pressedColor);
  s.script->PointerMove(f + 1, {190, 290});
  s.Frames(1);
  EXPECT_FALSE(upper->isPressed());
  EXPECT_EQ(image->stateTint, upper->normalColor);
  upper->interactable = false;
  s.Frames(1);
  EXPECT_EQ(image->stateTint, upper->disabledColor);
}

// The look follows every fade group at and above the button: each one's interactable, unless a
// group on a lower object ignores those above it; all groups on one object count.
TEST(UiPointer, ButtonLooksDisabledExactlyWhenTheFadeGroupsAboveItSayNotInteractable) {
  struct Group {
    bool interactable;
    bool ignoreParentGroups = false;
    bool enabled = true;
  };
  struct Case {
    const char* what;
    std::vector<Group> outer, mid, own;
    bool disabled;
  };
  const Case cases[] = {
      {"an outer group says no", {{false}}, {}, {}, true},
      {"a middle group ignores the outer one", {{false}}, {{true, true}}, {}, false},
      {"the ignoring group's neighbour says no", {{true}}, {{false}, {true, true}}, {}, true},
      {"the neighbour after the ignoring one says no", {{true}}, {{true, true}, {false}}, {}, true},
      {"the button's own group says no", {{true}}, {}, {{false}}, true},
      {"a disabled group does not count", {{true}}, {{false, false, false}}, {}, false},
      {"every group says yes", {{true}}, {{true}}, {{true}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld u;
    eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
    eng::GameObject* outer = MakeImage(canvas, "Outer", {180, 280}, {0, 0}, eng::Color(1));
    eng::GameObject* mid = MakeImage(outer, "Mid", {160, 260}, {0, 0}, eng::Color(1));
    eng::GameObject* button = MakeImage(mid, "Button", {80, 40}, {0, 0}, eng::Color(1));
    auto* b = button->AddComponent<eng::ui::Button>();
    auto add = [](eng::GameObject* o, const std::vector<Group>& groups) {
      for (const Group& g : groups) {
        auto* group = o->AddComponent<eng::ui::CanvasGroup>();
        group->interactable = g.interactable;
        group->ignoreParentGroups = g.ignoreParentGroups;
        group->SetEnabled(g.enabled);
      }
    };
    add(outer, c.outer);
    add(mid, c.mid);
    add(button, c.own);
    u.Frames(1);
    const eng::Color tint = button->GetComponent<eng::ui::Image>()->stateTint;
    EXPECT_EQ(tint, c.disabled ? b->disabledColor : b->normalColor);
    EXPECT_EQ(tint, b->CurrentTint());
  }
}

TEST(UiPointer, TransparentPartOfAnImageLetsTheClickThrough) {
  for (float threshold : {0.1f, 0.0f}) {
    SCOPED_TRACE(threshold);
    PointerScene s;
    // Over the Lower button, on the top canvas: left half transparent, right half opaque.
    eng::GameObject* mask = MakeCanvas(s.world, "Mask", 20);
    eng::GameObject* img = MakeImage(mask, "Half", {100, 100}, {0, 0}, {1, 1, 1, 1});
    auto* image = img->GetComponent<eng::ui::Image>();
    image->sprite.texture = "Textures/half";
    image->alphaHitTestMinimumThreshold = threshold;
    s.Frames(1);
    s.Tap({60, 180});   // left: transparent
    s.Tap({145, 110});  // right: opaque
    // With a threshold the left tap reaches Lower; the right one always stops at the image,
    // which handles nothing.
    EXPECT_EQ(LogText(), threshold > 0 ? "Lower clicked" : "");
  }
}

TEST(UiPointer, ElementsAndFadeGroupsCanLetThePointerThrough) {
  struct Case {
    const char* name;
    std::function<void(PointerScene&)> setup;
    const char* expected;
  };
  const Case cases[] = {
      {"image that is no raycast target",
       [](PointerScene& s) { s.Get<eng::ui::Image>("Front/Upper")->raycastTarget = false; },
       "Lower clicked"},
      {"fade group that does not block",
       [](PointerScene& s) {
         s.Find("Front")->AddComponent<eng::ui::CanvasGroup>()->blocksRaycasts = false;
       },
       "Lower clicked"},
      {"fade group that is not interactable: Upper takes the press and does nothing",
       [](PointerScene& s) {
         s.Find("Front")->AddComponent<eng::ui::CanvasGroup>()->interactable = false;
       },
       ""},
      {"disabled button: the press goes to nothing, Lower stays below",
       [](PointerScene& s) { s.Get<eng::ui::Button>("Front/Upper")->SetEnabled(false); }, ""},
      {"inactive canvas", [](PointerScene& s) { s.Find("Front")->SetActive(false); },
       "Lower clicked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerScene s;
    c.setup(s);
    s.Tap({100, 140});
    EXPECT_EQ(LogText(), c.expected);
  }
}

TEST(UiPointer, ToggleFlipsOnClickAndRunsItsChangeListWithTheNewValue) {
  PointerScene s;
  auto* toggle = s.Get<eng::ui::Toggle>("Front/Check");
  auto* mark = s.Get<eng::ui::Image>("Front/Check/Mark");
  ASSERT_TRUE(toggle->isOn);
  s.Tap({160, 50});
  EXPECT_FALSE(toggle->isOn);
  s.Frames(1);
  EXPECT_EQ(mark->stateAlpha, 0.0f);
  s.Tap({160, 50});
  EXPECT_TRUE(toggle->isOn);
  toggle->SetIsOn(true);  // no change, no call
  toggle->interactable = false;
  s.Tap({160, 50});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_EQ(LogText(), "flag off | flag on");
}

TEST(UiPointer, BlockersTakeThePressFirstByPriority) {
  PointerScene s;
  std::vector<std::string> seen;
  auto record = [&seen](const char* who) {
    return [&seen, who](eng::PointerPhase phase, Vec2) {
      seen.push_back(std::string(who) + (phase == eng::PointerPhase::Down ? " down"
                                         : phase == eng::PointerPhase::Up ? " up"
                                                                          : " move"));
    };
  };
  // Left half of the screen, and a higher-priority strip at the bottom.
  eng::Connection left =
      s.ui->AddPointerBlocker({0, [](Vec2 p) { return p.x < 100; }, record("left")});
  eng::Connection strip =
      s.ui->AddPointerBlocker({5, [](Vec2 p) { return p.y < 60; }, record("strip")});
  const int64_t f = s.next();
  s.script->PointerDown(f, {60, 180});  // over Lower, inside the left blocker
  s.script->PointerMove(f + 1, {120, 150});
  s.script->PointerUp(f + 2, {120, 150});  // released over Upper: still the blocker's
  s.Frames(1);
  EXPECT_TRUE(s.ui->pressTakenThisFrame());
  EXPECT_TRUE(s.ui->pointerDownThisFrame());
  s.Frames(2);
  s.Tap({40, 50});    // the pad, under both blockers: the strip wins
  s.Tap({100, 140});  // Upper, under no blocker
  EXPECT_EQ(seen, (std::vector<std::string>{"left down", "left move", "left up", "strip down",
                                            "strip up"}));
  EXPECT_EQ(LogText(), "Upper clicked");
  left.Disconnect();
  s.Tap({60, 180});
  EXPECT_EQ(LogText(), "Upper clicked | Lower clicked");
}

TEST(UiPointer, ImGuiPanelUnderThePointerTakesThePress) {
  PointerScene s;
  auto& panels = s.world.AddService<eng::Panels>(s.world);
  // Over the Upper button (ImGui measures from the top left: y 110..190 from the top).
  const int panel = panels.AddPanel([] {
    ImGui::SetNextWindowPos({60, 110});
    ImGui::SetNextWindowSize({100, 80});
    ImGui::Begin("Panel");
    ImGui::End();
  });
  s.script->PointerMove(s.next(), {100, 140});
  s.Frames(2);
  ASSERT_TRUE(panels.WantsPointer());
  s.Tap({100, 140});
  EXPECT_TRUE(s.ui->IsPointerOverInterface({100, 140}));
  EXPECT_EQ(LogText(), "");
  panels.RemovePanel(panel);
  s.Frames(1);
  s.Tap({100, 140});
  EXPECT_EQ(LogText(), "Upper clicked");
}

TEST(UiPointer, PressTakenOnlyOverTheInterface) {
  PointerScene s;
  s.script->PointerDown(s.next(), {5, 295});
  s.Frames(1);
  EXPECT_TRUE(s.ui->pointerDownThisFrame());
  EXPECT_FALSE(s.ui->pressTakenThisFrame());
  EXPECT_FALSE(s.ui->IsPointerOverInterface({5, 295}));
  EXPECT_TRUE(s.ui->IsPointerOverInterface({100, 140}));
}

TEST(UiPointer, HandlerThatHidesItsWindowEndsThePressQuietly) {
  PointerScene s;
  // The Upper button hides its own canvas on click; the same tap's later events go nowhere.
  s.Get<eng::ui::Button>("Front/Upper")->onClick.AddListener([&s] {
    s.Find("Front")->SetActive(false);
  });
  s.Tap({100, 140});
  s.Tap({100, 140});
  EXPECT_EQ(LogText(), "Upper clicked | Lower clicked");
}

// Two fingers, as a phone delivers them: one drags the pad while the other taps buttons, in the
// frames of the drag and between them, and each lift ends only its own finger's press.
TEST(UiPointer, EachFingerHasItsOwnPressAndLiftingOneEndsOnlyItsOwn) {
  PointerScene s;
  s.Get<Recorder>("Front/Pad")->noDragThreshold = true;
  const int64_t f = s.next();
  s.script->PointerDown(f, {40, 50}, 1);
  s.script->PointerMove(f + 1, {50, 50}, 1);
  s.script->Tap(f + 1, {100, 140}, 2);  // Upper: down with the drag's move, up with the next
  s.script->PointerMove(f + 2, {60, 50}, 1);
  s.Frames(3);
  EXPECT_EQ(LogText(), "Pad down | Pad begindrag | Pad drag | Upper clicked | Pad drag");
  Log().clear();
  // Across frames: finger 2 holds Lower while finger 1 drags on and is lifted off the screen.
  s.script->PointerDown(f + 3, {60, 180}, 2);
  s.script->PointerMove(f + 4, {65, 50}, 1);
  s.script->PointerUp(f + 5, {-30, 400}, 1);
  s.Frames(3);
  EXPECT_EQ(LogText(), "Pad drag | Pad drag | Pad up | Pad enddrag");
  EXPECT_EQ(s.Get<Recorder>("Front/Pad")->lastDragPosition, Vec2(-30, 400));
  EXPECT_TRUE(s.Get<eng::ui::Button>("Back/Lower")->isPressed());
  s.script->PointerUp(f + 6, {60, 180}, 2);
  s.Frames(1);
  EXPECT_EQ(LogText(), "Pad drag | Pad drag | Pad up | Pad enddrag | Lower clicked");
  EXPECT_EQ(s.ui->pressedObject(), nullptr);
}

}  // namespace

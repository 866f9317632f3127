// Rectangles: canvas scaling, anchors and offsets from files, the screen position of an
// element, moves made through the Transform, parents that change size, screen points as local
// points; fade groups over a whole subtree.

#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using namespace uitest;

void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(UiLayout, ScalerFitsTheReferenceScreenToTheWindow) {
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  const Case cases[] = {
      {540, 960, 0.0f, 0.5f},           // half the phone screen
      {960, 540, 0.0f, 960.0f / 1080},  // landscape, by width
      {960, 540, 1.0f, 540.0f / 1920},  // landscape, by height
      {960, 540, 0.5f, std::sqrt((960.0f / 1080) * (540.0f / 1920))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " +
                 std::to_string(c.match));
    UiWorld u(c.w, c.h);
    eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
    auto* scaler = canvas->AddComponent<eng::ui::CanvasScaler>();
    scaler->matchWidthOrHeight = c.match;
    u.Frames(1);
    auto* cv = canvas->GetComponent<eng::ui::Canvas>();
    EXPECT_NEAR(cv->scaleFactor(), c.scale, 1e-4f);
    const eng::ui::Rect r = canvas->GetComponent<eng::ui::RectTransform>()->rect();
    EXPECT_NEAR(r.width * c.scale, static_cast<float>(c.w), 1e-2f);
    EXPECT_NEAR(r.height * c.scale, static_cast<float>(c.h), 1e-2f);
  }
}

TEST(UiLayout, AnchoredElementSitsAtItsScreenPositionInPixels) {
  UiWorld u(540, 960);
  eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
  canvas->AddComponent<eng::ui::CanvasScaler>();  // 1080 x 1920 reference: 0.5 px per unit
  eng::GameObject* corner = u.world.CreateObject("Corner", canvas);
  auto* rt = corner->AddComponent<eng::ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(1, 1);
  rt->sizeDelta = {200, 100};
  rt->SetAnchoredPosition({-20, -20});
  // Top-right corner 10 px in from the window's, 100 x 50 px.
  Vec3 c[4];
  rt->GetWorldCorners(c);
  ExpectNear(Vec2(c[2]), {530, 950});
  ExpectNear(Vec2(c[0]), {430, 900});
  ExpectNear(Vec2(corner->transform().position()), {530, 950});
  // The window changes size: the element follows its anchor at the next layout.
  u.renderer->SetScreenSize(600, 1000);
  u.Frames(1);
  const float s = canvas->GetComponent<eng::ui::Canvas>()->scaleFactor();
  ExpectNear(Vec2(corner->transform().position()), Vec2(600, 1000) - Vec2(20, 20) * s, 1e-2f);
}

TEST(UiLayout, FileOffsetsAndPivotGiveTheSameRectWhateverTheKeyOrder) {
  UiWorld u(200, 300);
  ASSERT_TRUE(u.Load("Scenes/Layout"));
  u.Frames(1);
  // Stretched to the canvas with offsets: 10 in at the left, 20 at the bottom, 30 and 40 at
  // the right and top; pivot at the bottom left.
  auto* panel = u.Get<eng::ui::RectTransform>("Canvas/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->rect().size(), Vec2(160, 240));
  ExpectNear(panel->offsetMin(), {10, 20});
  ExpectNear(panel->offsetMax(), {-30, -40});
  ExpectNear(Vec2(panel->transform().position()), {10, 20});
  // A child anchored to the panel's right edge, middle.
  auto* tab = u.Get<eng::ui::RectTransform>("Canvas/Panel/Tab");
  ExpectNear(Vec2(tab->transform().position()), {170 - 5, 20 + 120});
  // The panel narrows by 60: the tab follows the right edge at the next layout.
  panel->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Horizontal, 100);
  u.Frames(1);
  ExpectNear(Vec2(tab->transform().position()), {110 - 5, 20 + 120});
  ExpectNear(tab->anchoredPosition(), {-5, 0});
}

TEST(UiLayout, MovesThroughTheTransformBecomeTheAnchoredPosition) {
  UiWorld u(200, 300);
  eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
  eng::GameObject* label = MakeImage(canvas, "Label", {50, 20}, {0, 0}, {1, 1, 1, 1});
  auto* rt = label->GetComponent<eng::ui::RectTransform>();
  ExpectNear(Vec2(label->transform().position()), {100, 150});
  label->transform().SetPosition({30, 40, 7});  // a screen position, as a floating label does
  ExpectNear(rt->anchoredPosition(), {-70, -110});
  u.Frames(1);
  ExpectNear(Vec2(label->transform().position()), {30, 40});
  EXPECT_FLOAT_EQ(label->transform().position().z, 7);
  label->transform().SetLocalPosition({5, 6, 0});
  u.Frames(1);
  ExpectNear(rt->anchoredPosition(), {5, 6});
  // Scaling does not move it.
  label->transform().SetLocalScale({2, 2, 2});
  u.Frames(1);
  ExpectNear(rt->anchoredPosition(), {5, 6});
}

TEST(UiLayout, ScreenPointBecomesALocalPointOfATurnedAndScaledRectangle) {
  UiWorld u(200, 300);
  eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
  eng::GameObject* ring = MakeImage(canvas, "Ring", {40, 20}, {20, 0}, {1, 1, 1, 1});
  ring->transform().SetLocalScale({2, 2, 1});
  ring->transform().SetLocalEulerAngles({0, 0, 90});
  auto* rt = ring->GetComponent<eng::ui::RectTransform>();
  ExpectNear(Vec2(ring->transform().position()), {120, 150});
  // Local points go to the screen through the Transform and come back unchanged.
  for (Vec2 p : {Vec2(10, 0), Vec2(0, 5), Vec2(-18, 9)}) {
    const Vec2 screen(ring->transform().TransformPoint(Vec3(p, 0)));
    Vec2 local;
    ASSERT_TRUE(eng::ui::ScreenPointToLocalPointInRectangle(*rt, screen, local));
    ExpectNear(local, p);
  }
  // Turned a quarter and doubled: 20 local units along X are 40 px away from the centre, and
  // the rectangle is 80 px long along that line and 40 px across it.
  const Vec2 along = Vec2(ring->transform().TransformPoint({19, 0, 0})) - Vec2(120, 150);
  EXPECT_NEAR(glm::length(along), 38.0f, 1e-3f);
  EXPECT_NEAR(along.x, 0.0f, 1e-3f);
  EXPECT_TRUE(eng::ui::RectangleContainsScreenPoint(*rt, Vec2(120, 150) + along));
  EXPECT_FALSE(
      eng::ui::RectangleContainsScreenPoint(*rt, Vec2(120, 150) + glm::normalize(along) * 42.0f));
  const Vec2 across(-along.y, along.x);
  EXPECT_TRUE(
      eng::ui::RectangleContainsScreenPoint(*rt, Vec2(120, 150) + glm::normalize(across) * 19.0f));
  EXPECT_FALSE(
      eng::ui::RectangleContainsScreenPoint(*rt, Vec2(120, 150) + glm::normalize(across) * 21.0f));
  // Edge-on to the screen: no point.
  ring->transform().SetLocalEulerAngles({90, 0, 0});
  Vec2 local;
  EXPECT_FALSE(eng::ui::ScreenPointToLocalPointInRectangle(*rt, {120, 150}, local));
}

TEST(UiLayout, FadeGroupAlphaReachesEveryChild) {
  UiWorld u(200, 300);
  eng::GameObject* canvas = MakeCanvas(u.world, "Canvas");
  eng::GameObject* panel = MakeImage(canvas, "Panel", {200, 300}, {0, 0}, {0, 0, 0, 0});
  auto* group = panel->AddComponent<eng::ui::CanvasGroup>();
  group->alpha = 0.5f;
  eng::GameObject* a = MakeImage(panel, "A", {40, 40}, {-50, 0}, {1, 1, 1, 1});
  eng::GameObject* b = MakeImage(panel, "B", {40, 40}, {50, 0}, {1, 1, 1, 1});
  eng::GameObject* inner = MakeImage(b, "Inner", {10, 10}, {0, 0}, {1, 1, 1, 1});
  inner->AddComponent<eng::ui::CanvasGroup>()->alpha = 0.5f;
  eng::GameObject* free = MakeImage(b, "Free", {10, 10}, {0, 15}, {1, 1, 1, 1});
  free->AddComponent<eng::ui::CanvasGroup>()->ignoreParentGroups = true;
  (void)a;
  u.Frames(1);
  eng::Image img = u.renderer->RenderImage(1);
  // (Points off the quads' diagonals, where the software rasterizer blends twice.)
  EXPECT_TRUE(ColorNear(img.PixelAt(45, 140), {0.5f, 0.5f, 0.5f, 1}));   // A
  EXPECT_TRUE(ColorNear(img.PixelAt(160, 140), {0.5f, 0.5f, 0.5f, 1}));  // B
  // B's inner group: a quarter of white over B's half grey.
  EXPECT_TRUE(ColorNear(img.PixelAt(148, 152), {0.625f, 0.625f, 0.625f, 1}));
  EXPECT_TRUE(ColorNear(img.PixelAt(147, 168), {1, 1, 1, 1}));  // ignores the groups above
  EXPECT_NEAR(eng::ui::GroupStateOf(inner).alpha, 0.25f, 1e-6f);
  group->alpha = 0.0f;
  img = u.renderer->RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(45, 140), {0, 0, 0, 1}));
  EXPECT_TRUE(ColorNear(img.PixelAt(148, 152), {0, 0, 0, 1}));
}

TEST(UiLayout, NestedCanvasWithItsOwnOrderDrawsAboveAHigherSibling) {
  // A group canvas inside a root canvas draws at its own order when it overrides sorting.
  UiWorld u(200, 300);
  eng::GameObject* root = MakeCanvas(u.world, "Root", 0);
  eng::GameObject* group = u.world.CreateObject("Group", root);
  group->AddComponent<eng::ui::RectTransform>();
  auto* groupCanvas = group->AddComponent<eng::ui::Canvas>();
  MakeImage(group, "Red", {100, 100}, {0, 0}, {1, 0, 0, 1});
  eng::GameObject* other = MakeCanvas(u.world, "Other", 100);
  MakeImage(other, "Blue", {100, 100}, {0, 0}, {0, 0, 1, 1});
  u.Frames(1);
  EXPECT_TRUE(ColorNear(u.renderer->RenderImage(1).PixelAt(100, 150), {0, 0, 1, 1}));
  groupCanvas->overrideSorting = true;
  groupCanvas->sortingOrder = 200;
  EXPECT_TRUE(ColorNear(u.renderer->RenderImage(1).PixelAt(100, 150), {1, 0, 0, 1}));
  EXPECT_EQ(u.ui->Raycast({100, 150}), u.Find("Root/Group/Red"));
}

}  // namespace

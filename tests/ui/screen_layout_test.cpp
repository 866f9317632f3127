// The shipped menu and a level's interface on the screens players use: every button, counter
// and label lies on the game view and none covers another, upright, sideways, squat and full
// screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "tests/support/screen_boxes.h"
#include "ui/game_windows.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"
#include "windows_world.h"

namespace {

using testsupport::Box;
using testsupport::ScreenBox;

constexpr int kMenu = 1;
constexpr int kLevel1 = 2;  // on a fresh store the start button enters it

struct ScreenSize {
  int width, height;
};
// The phone, a landscape window, a squat window, and full screen on two monitors.
constexpr ScreenSize kScreens[] = {{540, 960}, {960, 540}, {540, 600}, {1280, 1024}, {1920, 1080}};

// Pairs meant to overlap (object paths below the root canvas, in either order): the hint hands
// point at the controls they sit on (the first level's hand at the stick, the scope button and
// the shoot button, one after the other).
const std::set<std::pair<std::string, std::string>> kMeantToOverlap = {
    {"HUD/Hand", "HUD/Joystick"},
    {"Hint/Hand", "HUD/Joystick"},
    {"Hint/Hand", "HUD/ScopeButton"},
    {"Hint/Hand", "HUD/ShootButton"},
};

struct Element {
  std::string path;
  Box box;                 // the whole element
  std::vector<Box> parts;  // what it covers: its box, or a label's glyphs
};

// What a label covers on the screen: one box per glyph of its text as the text engine lays it
// out in its rectangle (a label's rectangle is often wider than its words, and a line box
// taller than its letters).
std::vector<Box> InkBoxes(eng::Renderer& r, const eng::ui::Text& t, const Box& rect) {
  const float scale = t.transform().lossyScale().x;
  eng::TextSettings ts;
  ts.fontSize = t.fontSize * scale;
  ts.alignment = t.alignment;
  ts.boxSize = {rect.width(), rect.height()};
  ts.wrap = t.wrap;
  ts.lineSpacing = t.lineSpacing;
  std::vector<Box> boxes;
  for (const eng::PlacedGlyph& g : r.text().Layout(t.text, ts).glyphs) {
    // A glyph's quad has room around its letter: keep the pixels its atlas inks.
    const int w = std::max(1, static_cast<int>(g.max.x - g.min.x)),
              h = std::max(1, static_cast<int>(g.max.y - g.min.y));
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const eng::Vec2 f((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                          (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
        if (r.TextureAlphaAt(g.texture, g.uvMin + (g.uvMax - g.uvMin) * f) < 0.25f) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    if (x1 < 0) continue;  // a space
    const float gx = rect.x0 + g.min.x, gy = rect.y0 + g.min.y;
    boxes.push_back({gx + static_cast<float>(x0), gy + static_cast<float>(y0),
                     gx + static_cast<float>(x1 + 1), gy + static_cast<float>(y1 + 1)});
  }
  return boxes;
}

Box Bounds(const std::vector<Box>& boxes) {
  Box b = boxes.front();
  for (const Box& x : boxes)
    b = {std::min(b.x0, x.x0), std::min(b.y0, x.y0), std::max(b.x1, x.x1), std::max(b.y1, x.y1)};
  return b;
}

bool Shows(const eng::GameObject* o) {
  const eng::ui::GroupState g = eng::ui::GroupStateOf(o);
  if (g.alpha < 0.05f) return false;
  if (const auto* b = o->GetComponent<eng::ui::Button>(); b && b->enabled())
    return g.blocksRaycasts;
  const auto* graphic = o->GetComponent<eng::ui::Graphic>();
  if (!graphic || !graphic->enabled()) return false;
  if (const auto* t = dynamic_cast<const eng::ui::Text*>(graphic))
    return !t->text.empty() && t->color.a > 0.05f;
  // An invisible image that takes the pointer is a control (the joystick's touch area).
  return graphic->color.a > 0.05f || (graphic->raycastTarget && g.blocksRaycasts);
}

// The buttons, counters, labels and icons shown on active root canvases. A backdrop across the
// whole view (a band, the scope's mask) is not an element; an element inside another (a
// button's label, the joystick's knob) must lie on the view but may lie on its parent.
struct Layout {
  std::vector<Element> elements;  // outermost only
  std::vector<Element> all;
};

void Collect(eng::Renderer& r, const eng::GameObject* o, const eng::Vec2 view, bool insideElement,
             Layout& out) {
  if (!o->activeInHierarchy()) return;
  bool element = false;
  if (o->GetComponent<eng::ui::RectTransform>() && Shows(o)) {
    std::vector<Box> parts{ScreenBox(o)};
    if (const auto* t = o->GetComponent<eng::ui::Text>()) parts = InkBoxes(r, *t, parts.front());
    const Box box = parts.empty() ? ScreenBox(o) : Bounds(parts);
    const bool backdrop = box.width() >= 0.95f * view.x || box.height() >= 0.95f * view.y;
    if (!backdrop && !parts.empty()) {
      element = true;
      out.all.push_back({o->Path(), box, parts});
      if (!insideElement) out.elements.push_back({o->Path(), box, parts});
    }
  }
  for (int i = 0; i < o->childCount(); ++i)
    Collect(r, o->GetChild(i), view, insideElement || element, out);
}

Layout LayoutOf(eng::World& world, eng::Renderer& r, eng::Vec2 view) {
  Layout out;
  for (eng::ui::Canvas* c : world.FindObjectsOfType<eng::ui::Canvas>(false))
    if (c->isRootCanvas() && c->isActiveAndEnabled()) Collect(r, c->gameObject(), view, false, out);
  return out;
}

bool Overlap(const Box& a, const Box& b) {
  constexpr float kSlack = 0.5f;  // pixels: boxes that only touch do not overlap
  return a.x0 < b.x1 - kSlack && b.x0 < a.x1 - kSlack && a.y0 < b.y1 - kSlack &&
         b.y0 < a.y1 - kSlack;
}

bool Overlap(const Element& a, const Element& b) {
  if (!Overlap(a.box, b.box)) return false;
  for (const Box& p : a.parts)
    for (const Box& q : b.parts)
      if (Overlap(p, q)) return true;
  return false;
}

std::string Describe(const Box& b) {
  return '[' + std::to_string(static_cast<int>(b.x0)) + "," +
         std::to_string(static_cast<int>(b.y0)) + " .. " + std::to_string(static_cast<int>(b.x1)) +
         "," + std::to_string(static_cast<int>(b.y1)) + "]";
}

void ExpectClearLayout(eng::World& world, eng::Renderer& r, const std::string& what) {
  SCOPED_TRACE(what);
  const eng::Vec2 view(static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight()));
  const Layout layout = LayoutOf(world, r, view);
  EXPECT_GE(layout.elements.size(), 4u) << "the interface is there";
  for (const Element& e : layout.all) {
    EXPECT_TRUE(e.box.x0 >= -0.5f && e.box.y0 >= -0.5f && e.box.x1 <= view.x + 0.5f &&
                e.box.y1 <= view.y + 0.5f)
        << e.path << " " << Describe(e.box) << " leaves the " << view.x << "x" << view.y << " view";
  }
  for (size_t i = 0; i < layout.elements.size(); ++i)
    for (size_t j = i + 1; j < layout.elements.size(); ++j) {
      const Element& a = layout.elements[i];
      const Element& b = layout.elements[j];
      if (kMeantToOverlap.count({a.path, b.path}) || kMeantToOverlap.count({b.path, a.path}))
        continue;
      EXPECT_FALSE(Overlap(a, b)) << a.path << " " << Describe(a.box) << " covers " << b.path << " "
                                  << Describe(b.box);
    }
}

struct GameWorld : uitest::WindowsWorld {
  GameWorld(int width, int height) : WindowsWorld({}, width, height) {
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
};

TEST(ScreenLayout, TheGameViewKeepsThePhonesShapeInsideEveryScreen) {
  for (const ScreenSize s : kScreens) {
    GameWorld w(s.width, s.height);
    const eng::Renderer& r = *w.services.renderer;
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    EXPECT_EQ(r.windowSize(), glm::ivec2(s.width, s.height));
    const eng::PixelRect v = r.viewRect();
    EXPECT_NEAR(static_cast<float>(v.width) / static_cast<float>(v.height), 540.0f / 960.0f,
                0.005f);
    EXPECT_TRUE(v.width == s.width || v.height == s.height) << "as large as the screen allows";
    EXPECT_LE(std::abs(2 * v.x + v.width - s.width), 1) << "centred";
    EXPECT_LE(std::abs(2 * v.y + v.height - s.height), 1) << "centred";
    EXPECT_EQ(r.screenWidth(), v.width);
    EXPECT_EQ(r.screenHeight(), v.height);
  }
}

TEST(ScreenLayout, MenuAndLevelControlsLieOnTheViewWithoutCoveringEachOther) {
  for (const ScreenSize s : kScreens) {
    GameWorld w(s.width, s.height);
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    w.Load(kMenu);
    w.Frames(30);
    ExpectClearLayout(w.world, *w.services.renderer, "menu at " + size);

    // Into the first level as a player goes: the start button, behind the loading window.
    auto* menu = static_cast<ui::MenuWnd*>(ui::UIMgr::Registered(ui::MenuWnd::StaticType()));
    ASSERT_NE(menu, nullptr);
    menu->StartBtn->Press();
    w.RunUntil([&] { return !ui::ScenarioMgr::Instance(w.world)->busy(); }, 10.0);
    ASSERT_EQ(w.world.activeScene().buildIndex(), kLevel1);
    w.Frames(30);
    ExpectClearLayout(w.world, *w.services.renderer, "level 1 at " + size);

    eng::GameObject* scope = w.Find("HUD/ScopeButton");
    ASSERT_NE(scope, nullptr);
    scope->GetComponent<eng::ui::Button>()->Press();
    w.Frames(60);
    ExpectClearLayout(w.world, *w.services.renderer, "level 1 scoped at " + size);
  }
}

TEST(ScreenLayout, TheCompletionPanelLeavesThePauseButtonClearOnEveryScreen) {
  for (const ScreenSize s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    GameWorld w(s.width, s.height);
    w.Load(kLevel1);
    w.Frames(2);
    eng::GameObject* panel = w.Find("HUD")->Find("CompletePanel");
    eng::GameObject* pause = w.Find("InGameGroup/InGameWnd/PauseButton");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(pause, nullptr);
    panel->SetActive(true);
    w.Frames(2);
    ASSERT_TRUE(pause->activeInHierarchy());
    EXPECT_FALSE(Overlap(ScreenBox(panel), ScreenBox(pause)))
        << "panel " << Describe(ScreenBox(panel)) << ", pause button "
        << Describe(ScreenBox(pause));
  }
}

TEST(ScreenLayout, NothingBehindTheCompletionPanelShowsThrough) {
  GameWorld w(540, 960);
  w.Load(kLevel1);
  w.Frames(2);
  eng::GameObject* panel = w.Find("HUD")->Find("CompletePanel");
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  // A backdrop just under the panel, black in one picture and white in the other.
  eng::GameObject* behind = testsupport::MakeBackdrop(w.world, "Behind", {0, 0, 0, 1});
  behind->GetComponent<eng::ui::Canvas>()->sortingOrder = 249;
  auto* fill = behind->Find("Fill")->GetComponent<eng::ui::Image>();
  eng::Image pictures[2];
  for (int i = 0; i < 2; ++i) {
    fill->color = i == 0 ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1};
    const std::string path =
        std::string(SCOPESHOT_CAPTURE_DIR) + "/completion_panel_" + std::to_string(i) + ".png";
    w.Frames(1);
    w.services.renderer->CaptureScreenshot(path, 1);
    w.Frames(1);
    pictures[i] = eng::Image::ReadPng(path);
    ASSERT_EQ(pictures[i].width, 540);
  }
  const Box box = ScreenBox(panel);
  EXPECT_LE(testsupport::MaxDifference(pictures[0], pictures[1],
                                       {box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2}),
            2.0f / 255.0f);
  // The backdrop itself does show around the panel.
  EXPECT_GT(testsupport::MaxDifference(pictures[0], pictures[1], {0, 0, 20, 20}), 0.9f);
}

}  // namespace

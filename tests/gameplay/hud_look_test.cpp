// How the interface over a level reads: every text against what lies under it (contrast by
// the relative luminance of the colours, 4.5:1 at least) in each state of a level, the controls
// clear of each other and of the scope's lens, and getting out of the way of the bullet camera
// and of the completion panel.
//
// The colour under a text is worked out from the loaded interface itself: the images drawn
// before it (canvases by sorting order, then hierarchy order), with their colours, sprites and
// fade groups, blended the way the renderer blends them (in sRGB values), over the 3D view. The
// view's colour is unknown, so every grey from black to white is tried under the interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/event_mgr.h"
#include "gameplay/control_fade.h"
#include "gameplay/finish_text.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"
#include "tests/support/screen_boxes.h"
#include "ui/game_windows.h"
#include "ui/ui_mgr.h"

namespace {

using eng::Color;
using eng::Vec2;

constexpr double kMinContrast = 4.5;

double Linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Color& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
double Contrast(const Color& a, const Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
Color Over(const Color& top, float alpha, const Color& under) {
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
          top.b * alpha + under.b * (1 - alpha), 1.0f};
}

eng::ui::Rect ScreenRect(const eng::ui::Graphic& g) {
  eng::Vec3 c[4];
  g.rectTransform()->GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

/// Every graphic that draws this frame, bottom first: canvases that own a layer by sorting
/// order (equal orders in the order found), each in hierarchy order without the nested
/// canvases that own a layer of their own.
std::vector<eng::ui::Graphic*> DrawOrder(eng::World& world) {
  std::vector<eng::ui::Canvas*> layers;
  for (eng::ui::Canvas* c : world.FindObjectsOfType<eng::ui::Canvas>())
    if (c->isActiveAndEnabled() && c->ownsLayer()) layers.push_back(c);
  std::stable_sort(layers.begin(), layers.end(),
                   [](auto* a, auto* b) { return a->renderOrder() < b->renderOrder(); });
  std::vector<eng::ui::Graphic*> out;
  std::function<void(eng::GameObject*, bool)> visit = [&](eng::GameObject* o, bool root) {
    if (!o->activeInHierarchy()) return;
    if (auto* c = o->GetComponent<eng::ui::Canvas>(); !root && c && c->enabled() && c->ownsLayer())
      return;
    for (eng::ui::Graphic* g : o->GetComponents<eng::ui::Graphic>())
      if (g->enabled() && g->rectTransform()) out.push_back(g);
    for (int i = 0; i < o->childCount(); ++i) visit(o->GetChild(i), false);
  };
  for (eng::ui::Canvas* c : layers) visit(c->gameObject(), true);
  return out;
}

/// Sprite pixels, read once per file.
Color SpritePixel(const eng::ui::Image& image, Vec2 uv) {
  static std::map<std::string, eng::Image> files;
  auto [it, fresh] = files.try_emplace(image.sprite.texture);
  if (fresh)
    it->second = eng::Image::ReadPng(gptest::AssetsRoot() + "/" + image.sprite.texture + ".png");
  const eng::Image& file = it->second;
  if (file.empty()) return Color(1.0f);
  const int x = std::clamp(static_cast<int>(uv.x * file.width), 0, file.width - 1);
  const int y = std::clamp(static_cast<int>(uv.y * file.height), 0, file.height - 1);
  return file.PixelAt(x, y);
}

/// The lowest contrast of one text against what lies under it, over its rectangle and every
/// grey of the 3D view; `where` says at which point and over which grey.
double LowestContrast(const std::vector<eng::ui::Graphic*>& order, size_t textIndex,
                      std::string& where) {
  const auto& text = static_cast<const eng::ui::Text&>(*order[textIndex]);
  const eng::ui::Rect box = ScreenRect(text);
  double lowest = 1e9;
  for (int gy = 1; gy <= 3; ++gy)
    for (int gx = 1; gx <= 5; ++gx) {
      const Vec2 p{box.x + box.width * gx / 6.0f, box.y + box.height * gy / 4.0f};
      for (int grey = 0; grey <= 10; ++grey) {
        Color under(grey / 10.0f, grey / 10.0f, grey / 10.0f, 1.0f);
        for (size_t i = 0; i < textIndex; ++i) {
          const auto* image = dynamic_cast<const eng::ui::Image*>(order[i]);
          if (!image) continue;  // text under text covers too little to count
          eng::ui::Rect r = ScreenRect(*image);
          if (!r.Contains(p)) continue;
          Color c = image->color * image->stateTint;
          if (!image->sprite.empty()) {
            const Vec2 uv{(p.x - r.x) / r.width, (p.y - r.y) / r.height};
            c = c * SpritePixel(*image, uv);
          }
          under = Over(c, c.a * eng::ui::GroupStateOf(image->gameObject()).alpha, under);
        }
        const Color t = text.color * text.stateTint;
        const Color glyph = Over(t, t.a * eng::ui::GroupStateOf(text.gameObject()).alpha, under);
        const double ratio = Contrast(glyph, under);
        if (ratio < lowest) {
          lowest = ratio;
          where = "at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                  std::to_string(static_cast<int>(p.y)) + ") over grey " +
                  std::to_string(grey / 10.0);
        }
      }
    }
  return lowest;
}

/// Checks every text drawn now; returns how many were checked.
int ExpectReadableTexts(eng::World& world, const std::string& state) {
  const std::vector<eng::ui::Graphic*> order = DrawOrder(world);
  int checked = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto* text = dynamic_cast<const eng::ui::Text*>(order[i]);
    if (!text || text->text.empty() || eng::ui::GroupStateOf(text->gameObject()).alpha <= 0)
      continue;
    ++checked;
    std::string where;
    const double ratio = LowestContrast(order, i, where);
    EXPECT_GE(ratio, kMinContrast)
        << state << ": \"" << text->text << "\" (" << text->gameObject()->Path() << ") " << where;
  }
  return checked;
}

class HudLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Load("Scenes/Level01"));
    game.Run(5);
    manager = game.world.FindObjectOfType<gameplay::Ingamemanager>();
    rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(rifle, nullptr);
  }

  gptest::Game game;
  gameplay::Ingamemanager* manager = nullptr;
  gameplay::SniperHolder* rifle = nullptr;
};

TEST_F(HudLook, EveryTextStandsOutFromWhatLiesUnderItInEveryStateOfALevel) {
  EXPECT_GE(ExpectReadableTexts(game.world, "playing"), 4);

  fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
  EXPECT_GE(ExpectReadableTexts(game.world, "scoped, over the mask"), 4);
  fw::EventMgr::CallEvent(fw::EventIDEnum::UnScope);

  manager->accuracytextenable();
  eng::GameObject* rating = manager->Accuracy->GetChild(2);
  ASSERT_TRUE(game.RunUntil([&] { return rating->activeSelf(); }, 400));
  EXPECT_GE(ExpectReadableTexts(game.world, "accuracy panel"), 7);

  ASSERT_TRUE(game.RunUntil([&] { return manager->levelcompletepanel->activeSelf(); }, 200));
  game.Run(15);
  EXPECT_GE(ExpectReadableTexts(game.world, "completion panel"), 5);

  ui::UIMgr::OpenWnd<ui::PauseWnd>();
  game.Run(30);
  EXPECT_GE(ExpectReadableTexts(game.world, "pause window"), 5);
}

bool Overlap(const testsupport::Box& a, const testsupport::Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string Describe(const testsupport::Box& b) {
  return '(' + std::to_string(static_cast<int>(b.x0)) + ", " +
         std::to_string(static_cast<int>(b.y0)) + ")-(" + std::to_string(static_cast<int>(b.x1)) +
         ", " + std::to_string(static_cast<int>(b.y1)) + ")";
}

TEST(HudLayout, TheControlsKeepClearOfEachOtherAndOfTheScopesLens) {
  gptest::Game game{gptest::GameOptions{.width = 540, .height = 960}};
  ASSERT_TRUE(game.Load("Scenes/Level01"));
  game.Run(5);
  auto* rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
  ASSERT_NE(rifle, nullptr);
  std::vector<eng::GameObject*> controls;
  for (const char* path :
       {"Top", "Joystick/Base", "ShootButton", "ScopeButton", "UnScopeButton", "SkipButton"}) {
    controls.push_back(game.Find("HUD")->Find(path));
    ASSERT_NE(controls.back(), nullptr) << path;
  }
  auto* pause = game.world.FindObjectOfType<ui::PauseBtn>();
  ASSERT_NE(pause, nullptr);
  controls.push_back(pause->gameObject());
  auto expectApart = [&](const std::string& state) {
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        eng::GameObject* a = controls[i];
        eng::GameObject* b = controls[j];
        if (!a->activeInHierarchy() || !b->activeInHierarchy()) continue;
        const testsupport::Box ba = testsupport::ScreenBox(a), bb = testsupport::ScreenBox(b);
        EXPECT_FALSE(Overlap(ba, bb)) << state << ": " << a->Path() << " " << Describe(ba)
                                      << " overlaps " << b->Path() << " " << Describe(bb);
      }
  };
  expectApart("playing");

  fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
  expectApart("scoped");
  // The lens is the round opening of the overlay's picture, 0.49 of its height across from its
  // centre; the round controls shown over the scope view lie wholly outside it.
  const testsupport::Box lens = testsupport::ScreenBox(game.Find("HUD/ScopeOverlay/Lens"));
  const Vec2 lensCentre{(lens.x0 + lens.x1) * 0.5f, (lens.y0 + lens.y1) * 0.5f};
  const float lensRadius = 0.49f * lens.height();
  for (const char* path : {"UnScopeButton", "Joystick/Base", "ShootButton"}) {
    eng::GameObject* o = game.Find("HUD")->Find(path);
    ASSERT_TRUE(o->activeInHierarchy()) << path << " hidden while scoped";
    const testsupport::Box b = testsupport::ScreenBox(o);
    const Vec2 centre{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    EXPECT_GE(glm::distance(centre, lensCentre),
              lensRadius + 0.5f * std::max(b.width(), b.height()))
        << path << " " << Describe(b) << " covers the lens";
  }
}

TEST(HudLayout, LevelSevensDistanceLabelClearsTheControlsWhereverTheViewTurns) {
  gptest::Game game{gptest::GameOptions{.width = 540, .height = 960}};
  ASSERT_TRUE(game.Load("Scenes/Level07"));
  game.Run(5);
  auto* finish = game.world.FindObjectOfType<gameplay::FinishText>();
  auto* rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
  ASSERT_TRUE(finish && finish->uiText && rifle);
  eng::Transform& view = rifle->maincamera->transform();
  // The label's letters on screen.
  auto labelBox = [&] {
    const eng::ui::Text& text = *finish->uiText;
    const testsupport::Box rect = testsupport::ScreenBox(text.gameObject());
    const float scale = rect.width() / text.rectTransform()->rect().width;
    const Vec2 half = text.preferredSize() * scale * 0.5f;
    const eng::Vec3 c = text.transform().position();
    return testsupport::Box{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
  };
  std::vector<eng::GameObject*> controls{game.Find("HUD/Top"), game.Find("HUD/Joystick/Base")};
  for (auto* button : game.world.FindObjectsOfType<eng::ui::Button>(true))
    controls.push_back(button->gameObject());
  for (bool scoped : {false, true}) {
    if (scoped) {
      fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
      ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
    }
    int near = 0;
    for (float yaw = -60; yaw <= 60; yaw += 2.5f)
      for (float pitch : {-25.0f, -12.0f, -6.0f, -3.0f, 0.0f, 3.0f, 8.0f, 20.0f}) {
        view.SetRotation(eng::QuatFromEuler({-pitch, yaw, 0.0f}));
        game.Run(1);
        const testsupport::Box label = labelBox();
        ASSERT_FALSE(finish->uiText->text.empty());
        for (eng::GameObject* c : controls) {
          if (!c->activeInHierarchy()) continue;
          const testsupport::Box box = testsupport::ScreenBox(c);
          if (Overlap(label, box))
            ADD_FAILURE() << (scoped ? "scoped" : "lowered") << ", yaw " << yaw << " pitch "
                          << pitch << ": the label " << Describe(label) << " covers " << c->Path()
                          << " " << Describe(box);
        }
        // Where nothing is in the way it stays on the flag.
        const eng::Vec3 flag =
            rifle->maincamera->WorldToScreenPoint(finish->transform().position());
        if (glm::distance(Vec2(flag), Vec2(finish->uiText->transform().position())) < 0.5f) ++near;
      }
    // Through the scope the flag is on screen only within a few degrees.
    EXPECT_GT(near, scoped ? 2 : 20)
        << "the label leaves the flag even where nothing is in the way";
  }
}

TEST(HudControls, FadeOutWhileTheBulletCameraRunsAndVanishUnderTheCompletionPanel) {
  gptest::Game game;
  ASSERT_TRUE(game.Load("Scenes/TestLevel"));
  game.Run(2);
  // The unscope button among them, hidden until a raise.
  const std::vector<gameplay::ControlFade*> every =
      game.world.FindObjectsOfType<gameplay::ControlFade>(true);
  std::vector<std::string> names;
  for (auto* c : every) names.push_back(c->gameObject()->Path());
  for (const char* path :
       {"HUD/Top", "HUD/Joystick", "HUD/ShootButton", "HUD/ScopeButton", "HUD/UnScopeButton",
        "HUD/SkipButton", "InGameGroup/InGameWnd/PauseButton"})
    EXPECT_NE(std::find(names.begin(), names.end(), path), names.end()) << path << " does not fade";
  // The controls on screen now.
  std::vector<gameplay::ControlFade*> controls;
  auto shown = [&] {
    controls.clear();
    for (auto* c : every)
      if (c->gameObject()->activeInHierarchy()) controls.push_back(c);
  };
  shown();
  auto alphas = [&] {
    std::string s;
    for (auto* c : controls)
      s += c->gameObject()->name() + "=" + std::to_string(c->group->alpha) + " ";
    return s;
  };
  auto all = [&](const std::function<bool(const eng::ui::CanvasGroup&)>& f) {
    return std::all_of(controls.begin(), controls.end(),
                       [&](auto* c) { return c->group && f(*c->group); });
  };

  // A head shot: the bullet camera takes the view and the interface over it fades out, the
  // controls still working.
  eng::GameObject* guard = game.Find("Guard");
  ASSERT_TRUE(
      gptest::AimWithJoystick(game, guard->transform().position() + eng::Vec3(0, 1.69f, 0)));
  EXPECT_TRUE(all([](auto& g) { return g.alpha == 1.0f; })) << alphas();
  gptest::TapOn(game, "HUD/ScopeButton");
  auto* rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
  gptest::TapOn(game, "HUD/ShootButton");
  ASSERT_TRUE(gameplay::MainViewCovered(game.world)) << "no bullet camera after a head shot";
  game.Run(15);  // a quarter of a second: longer than a fade
  ASSERT_TRUE(gameplay::MainViewCovered(game.world));
  shown();
  EXPECT_TRUE(all([](auto& g) { return g.alpha == 0.0f && g.interactable && g.blocksRaycasts; }))
      << alphas();
  ASSERT_TRUE(game.RunUntil([&] { return !gameplay::MainViewCovered(game.world); }, 300));
  game.Run(15);
  EXPECT_TRUE(all([](auto& g) { return g.alpha == 1.0f; })) << alphas();

  // The completion panel draws above every control, and the controls under it let the pointer
  // through; the pause window still draws above the panel.
  auto* manager = game.world.FindObjectOfType<gameplay::Ingamemanager>();
  manager->levelcompleted();
  game.Run(15);
  shown();
  auto* panel = manager->levelcompletepanel->GetComponent<eng::ui::Canvas>();
  ASSERT_NE(panel, nullptr);
  for (auto* c : controls) {
    auto* canvas = c->gameObject()->GetComponentInParent<eng::ui::Canvas>();
    EXPECT_GT(panel->renderOrder(), canvas->renderOrder()) << c->gameObject()->Path();
    // The level's own controls also fade out (the pause button of the in-game group only lies
    // under the panel where they overlap).
    if (!c->hideUnder) continue;
    EXPECT_EQ(c->hideUnder.get(), manager->levelcompletepanel.get()) << c->gameObject()->Path();
    EXPECT_EQ(c->group->alpha, 0.0f) << c->gameObject()->Path();
    EXPECT_FALSE(c->group->blocksRaycasts) << c->gameObject()->Path();
  }
  auto* pauseWindow = game.world.FindObjectOfType<ui::PauseWnd>(true);
  ASSERT_NE(pauseWindow, nullptr);
  eng::GameObject* pause = pauseWindow->gameObject();
  EXPECT_GT(pause->GetComponent<eng::ui::Canvas>()->renderOrder(), panel->renderOrder());
}

}  // namespace

// The real renderer: an SDL window with a GL context (offscreen driver or Xvfb), a small lit
// scene with a line of Chinese text, captured to PNG and checked pixel by pixel.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/render/text.h"
#include "environment_fixture.h"
#include "scene_fixture.h"
#include "tests/support/gl_api.h"

namespace {

using namespace scenetest;

constexpr int kW = 160;
constexpr int kH = 120;

struct GlWorld {
  eng::World world;
  eng::Renderer* renderer;
  GlWorld() {
    renderer = &world.AddService<eng::Renderer>(world, testsupport::GlWindowOptions(kW, kH));
  }
};

// The context is of the flavour asked for, and the startup line names its API once.
TEST(GlRenderer, TheContextIsOfTheFlavourAskedForAndNamedOnce) {
  GlWorld g;
  ASSERT_TRUE(testsupport::DrawsWithGl(*g.renderer));
  const std::string d = g.renderer->description();
  const char* form = testsupport::TestGlApi() == eng::GlApi::Gles3 ? "^OpenGL ES 3\\.[0-9]+ "
                                                                   : "^OpenGL [34]\\.[0-9]+ ";
  EXPECT_TRUE(std::regex_search(d, std::regex(form))) << d;
  EXPECT_EQ(d.find("OpenGL", 1), std::string::npos) << d;
}

TEST(GlRenderer, DrawsLitSceneWithChineseTextAndCapturesIt) {
  GlWorld g;
  ASSERT_TRUE(testsupport::DrawsWithGl(*g.renderer));
  ASSERT_EQ(g.renderer->screenWidth(), kW);
  ASSERT_EQ(g.renderer->screenHeight(), kH);
  SmallScene s = BuildSmallScene(g.world);

  eng::TextSettings ts;
  ts.fontSize = 18;
  ts.boxSize = {kW, 30};
  ts.alignment = eng::TextAnchor::MiddleCenter;
  TempFolder folder("gl");
  const std::string& dir = folder.path;
  const std::string path = dir + "/scene.png";
  g.world.Frame(1.0 / 60);  // first frame: hooks settle
  eng::TextLayout text = g.renderer->text().Layout("你好，狙击手", ts);
  ASSERT_FALSE(text.glyphs.empty());
  EXPECT_EQ(text.missingGlyphs, 0);
  g.renderer->DrawText(text, {0, 0}, {1, 1, 1, 1}, 0);
  g.renderer->CaptureScreenshot(path, 1);
  g.world.Frame(1.0 / 60);

  eng::Image img = eng::Image::ReadPng(path);
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  // Background in a corner above everything.
  EXPECT_TRUE(ColorNear(img.PixelAt(3, kH - 3), kBackground));
  // The unlit sphere shows its own colour at its projected centre.
  const eng::Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  EXPECT_TRUE(ColorNear(img.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));
  // The lit box: green dominates, and it is neither the background nor black.
  const eng::Vec3 b = s.camera->WorldToScreenPoint(s.box->transform().position());
  const eng::Color boxPx = img.PixelAt(static_cast<int>(b.x), static_cast<int>(b.y));
  EXPECT_GT(boxPx.g, boxPx.r);
  EXPECT_GT(boxPx.g, 0.2f);
  EXPECT_FALSE(ColorNear(boxPx, kBackground, 0.05f));
  // Text: bright pixels in the bottom band where only the background would be otherwise.
  int bright = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < kW; ++x)
      if (img.PixelAt(x, y).r > 0.8f && img.PixelAt(x, y).b > 0.8f) ++bright;
  EXPECT_GT(bright, 40);
}

TEST(GlRenderer, CaptureAtFactorFiveMatchesScreenScaledUp) {
  GlWorld g;
  ASSERT_TRUE(testsupport::DrawsWithGl(*g.renderer));
  SmallScene s = BuildSmallScene(g.world);
  TempFolder folder("gl5");
  const std::string& dir = folder.path;
  g.world.Frame(1.0 / 60);
  g.renderer->CaptureScreenshot(dir + "/x1.png", 1);
  g.renderer->CaptureScreenshot(dir + "/x5.png", 5);
  g.world.Frame(1.0 / 60);
  eng::Image x1 = eng::Image::ReadPng(dir + "/x1.png");
  eng::Image x5 = eng::Image::ReadPng(dir + "/x5.png");
  ASSERT_EQ(x5.width, kW * 5);
  ASSERT_EQ(x5.height, kH * 5);
  const eng::Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  EXPECT_TRUE(
      ColorNear(x5.PixelAt(static_cast<int>(c.x * 5), static_cast<int>(c.y * 5)), kSphereColor));
  EXPECT_TRUE(ColorNear(x5.PixelAt(10, x5.height - 10), kBackground));
  // Away from edges the big image agrees with the small one.
  int differing = 0;
  for (int y = 2; y < kH; y += 7)
    for (int x = 2; x < kW; x += 7)
      if (!ColorNear(x1.PixelAt(x, y), x5.PixelAt(x * 5 + 2, y * 5 + 2), 0.1f)) ++differing;
  EXPECT_LT(differing, 12);
}

}  // namespace

#include "engine/input/input.h"
#include "engine/panels/panels.h"
#include "panel_fixture.h"

namespace {

TEST(GlRenderer, PanelsDrawOverTheSceneAndTakeClicks) {
  eng::World world;
  auto& input = world.AddService<eng::Input>(world);
  auto* script =
      static_cast<eng::ScriptedInput*>(&input.AddSource(std::make_unique<eng::ScriptedInput>()));
  auto& renderer = world.AddService<eng::Renderer>(world, testsupport::GlWindowOptions(kW, kH));
  ASSERT_TRUE(testsupport::DrawsWithGl(renderer));
  world.AddService<eng::Panels>(world);
  BuildSmallScene(world);
  auto* panel = world.CreateObject("Panel")->AddComponent<ButtonPanel>();
  world.RunFrames(2);
  const float cx = (panel->buttonMin.x + panel->buttonMax.x) / 2;
  const float cy = kH - 1 - (panel->buttonMin.y + panel->buttonMax.y) / 2;
  script->Tap(world.time().frameCount() + 1, {cx, cy});
  world.RunFrames(3);
  EXPECT_EQ(panel->clicks, 1);
  TempFolder folder("panel");
  const std::string& dir = folder.path;
  renderer.CaptureScreenshot(dir + "/panel.png");
  world.Frame(1.0 / 60);
  eng::Image img = eng::Image::ReadPng(dir + "/panel.png");
  ASSERT_EQ(img.width, kW);
  // The panel's window covers the top-left corner, where the background was.
  EXPECT_FALSE(ColorNear(img.PixelAt(12, kH - 12), kBackground, 0.02f));
  // Outside it the scene's background is untouched.
  EXPECT_TRUE(ColorNear(img.PixelAt(kW - 3, kH - 3), kBackground));
}

// Shadows, sky, fog and textures as the GL backend draws them: the same checks as headless.
TEST(GlRenderer, ShadowsSkyFogAndTexturesMatchTheHeadlessDrawing) {
  TextureFolder assets("gl-environment");
  eng::World world({assets.folder.path, 1});
  eng::Renderer& r = world.AddService<eng::Renderer>(world, testsupport::GlWindowOptions(160, 200));
  ASSERT_TRUE(testsupport::DrawsWithGl(r));
  {
    Yard y = BuildYard(world);
    CheckShadows(r, y);
    CheckTexture(r, y);
    CheckSky(world, r, y);
  }
}

// A window wider than the view's shape: the view between black bars, panels on the view, and
// window pointer presses mapped into it (a press on a bar is no press).
TEST(GlRenderer, TheViewSitsBetweenBarsAndTakesThePointerWhereItIsDrawn) {
  constexpr int kWide = 320;
  eng::World world;
  auto& input = world.AddService<eng::Input>(world);
  ASSERT_TRUE(input.AddSdlSource());
  eng::RendererOptions o = testsupport::GlWindowOptions(kWide, kH);
  o.viewAspect = 0.5f;  // 60 x 120 at x = 130
  auto& renderer = world.AddService<eng::Renderer>(world, o);
  ASSERT_TRUE(testsupport::DrawsWithGl(renderer));
  ASSERT_EQ(renderer.viewRect(), (eng::PixelRect{130, 0, 60, kH}));
  world.AddService<eng::Panels>(world);
  SmallScene s = BuildSmallScene(world);
  world.RunFrames(2);

  TempFolder folder("bars");
  renderer.CaptureScreenshot(folder.path + "/bars.png");
  world.Frame(1.0 / 60);
  const eng::Image img = eng::Image::ReadPng(folder.path + "/bars.png");
  ASSERT_EQ(img.width, kWide);
  for (const int x : {3, 128, 192, kWide - 3})
    for (const int y : {3, kH / 2, kH - 3})
      EXPECT_TRUE(ColorNear(img.PixelAt(x, y), {0, 0, 0, 1})) << x << "," << y;
  const eng::Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  ASSERT_TRUE(renderer.OnScreen({c.x, c.y}));
  EXPECT_TRUE(
      ColorNear(img.PixelAt(130 + static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));

  // A panel wider than the view starts at the view's top-left corner and stops at its edge.
  world.CreateObject("Panel")->AddComponent<ButtonPanel>();
  world.RunFrames(2);
  renderer.CaptureScreenshot(folder.path + "/panel.png");
  world.Frame(1.0 / 60);
  const eng::Image panel = eng::Image::ReadPng(folder.path + "/panel.png");
  EXPECT_FALSE(ColorNear(panel.PixelAt(130 + 12, kH - 12), kBackground, 0.02f));
  EXPECT_FALSE(ColorNear(panel.PixelAt(130 + 55, kH - 40), kBackground, 0.02f));
  for (const int x : {125, 195, 260})
    EXPECT_TRUE(ColorNear(panel.PixelAt(x, kH - 40), {0, 0, 0, 1})) << x;

  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  auto press = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;  // window pixels from the top left
    e.button.y = y;
    SDL_PushEvent(&e);
    world.Frame(1.0 / 60);
  };
  press(SDL_MOUSEBUTTONDOWN, 20, 60);
  EXPECT_FALSE(input.pointerHeld()) << "a press on the left bar";
  press(SDL_MOUSEBUTTONUP, 20, 60);
  press(SDL_MOUSEBUTTONDOWN, 300, 60);
  EXPECT_FALSE(input.pointerHeld()) << "a press on the right bar";
  press(SDL_MOUSEBUTTONUP, 300, 60);
  press(SDL_MOUSEBUTTONDOWN, 160, 20);
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), eng::Vec2(30, kH - 1 - 20))
      << "view pixels, from the bottom left";
  press(SDL_MOUSEBUTTONUP, 160, 20);
  EXPECT_FALSE(input.pointerHeld());
}

}  // namespace

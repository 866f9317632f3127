// Pictures of the game as a player sees it, drawn by the real renderer (GL on the offscreen
// video driver, on both GL 3.3 core and GLES 3): the scoped view and the bullet camera of a head
// shot, and a level's pictures on the two flavours side by side. Each is checked for what must
// be there; with SCOPESHOT_SHOTS set to a folder the pictures are also kept there to be looked at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/camera.h"
#include "framework/event_mgr.h"
#include "gameplay/joystick_control.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"
#include "tests/support/gl_api.h"

namespace {

/// A real renderer of the GL flavour `api` on the offscreen driver, or nothing (the test is
/// skipped) where there is no GL at all.
gptest::GameOptions Windowed(eng::GlApi api) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("LP_NUM_THREADS", "2", 0);
  gptest::GameOptions o;
  o.headless = false;
  o.width = 270;
  o.height = 480;
  o.api = api;
  return o;
}

void Keep(const eng::Image& image, eng::GlApi api, const std::string& name) {
  if (const char* dir = std::getenv("SCOPESHOT_SHOTS")) {
    std::filesystem::create_directories(dir);
    image.WritePng(
        (std::filesystem::path(dir) / (std::string(eng::GlApiName(api)) + "-" + name)).string());
  }
}

float Brightness(const eng::Color& c) {
  return (c.r + c.g + c.b) / 3.0f;
}

class Views : public ::testing::TestWithParam<eng::GlApi> {
 protected:
  void SetUp() override {
    if (game.renderer->headless()) GTEST_SKIP() << "no GL here: " << game.renderer->description();
    ASSERT_TRUE(testsupport::DrawsWithGl(*game.renderer, GetParam()));
    ASSERT_TRUE(game.Load("Scenes/TestLevel"));
    game.Run(2);
  }
  void Keep(const eng::Image& image, const std::string& name) const {
    ::Keep(image, GetParam(), name);
  }
  gptest::Game game{Windowed(GetParam())};
};

TEST_P(Views, TheScopedViewShowsTheTargetInsideTheLens) {
  eng::GameObject* guard = game.Find("Guard");
  ASSERT_NE(guard, nullptr);
  ASSERT_TRUE(
      gptest::AimWithJoystick(game, guard->transform().position() + eng::Vec3(0, 1.69f, 0)));
  const eng::Image lowered = game.renderer->RenderImage();
  Keep(lowered, "aim-lowered.png");
  gptest::TapOn(game, "HUD/ScopeButton");
  game.Run(14);
  Keep(game.renderer->RenderImage(), "aim-raising.png");
  game.Run(26);
  auto* rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
  ASSERT_TRUE(rifle->ScopeOverlay->activeSelf());
  const eng::Image scoped = game.renderer->RenderImage();
  Keep(scoped, "scoped.png");
  ASSERT_FALSE(scoped.empty());
  // Black round the lens, the field inside it.
  EXPECT_LT(Brightness(scoped.PixelAt(2, 2)), 0.05f);
  EXPECT_LT(Brightness(scoped.PixelAt(135, 470)), 0.05f);
  const eng::Color centre = scoped.PixelAt(135 + 20, 240 + 20);
  EXPECT_GT(Brightness(centre), 0.1f);
}

TEST_P(Views, TheBulletCameraOfAHeadShotFollowsTheBulletToTheTarget) {
  eng::GameObject* guard = game.Find("Guard");
  ASSERT_TRUE(
      gptest::AimWithJoystick(game, guard->transform().position() + eng::Vec3(0, 1.69f, 0)));
  gptest::TapOn(game, "HUD/ScopeButton");
  game.Run(40);
  eng::LogCapture log;
  gptest::TapOn(game, "HUD/ShootButton");
  eng::GameObject* bullet = game.world.FindWithTag("Bullet");
  ASSERT_NE(bullet, nullptr);
  ASSERT_GT(bullet->childCount(), 0);
  // Just after the shot and at the camera stop, then on the contact.
  game.Run(3);
  Keep(game.renderer->RenderImage(), "bullet-camera-flight.png");
  ASSERT_TRUE(game.RunUntil([&] { return log.Contains("Head"); }, 240));
  const eng::Image contact = game.renderer->RenderImage();
  Keep(contact, "bullet-camera-contact.png");
  // The chase camera, taken off the bullet by the trigger but still close behind it, draws
  // over the main view.
  const std::vector<eng::Camera*> cameras = game.renderer->cameras();
  ASSERT_FALSE(cameras.empty());
  eng::GameObject* chase = cameras.back()->gameObject();
  EXPECT_EQ(chase->name(), "BulletCamera");
  EXPECT_EQ(chase->parent(), nullptr) << "taken off the bullet by the trigger";
  EXPECT_LT(glm::distance(chase->transform().position(), bullet->transform().position()), 1.5f);
  chase->SetActive(false);
  const eng::Image mainView = game.renderer->RenderImage();
  chase->SetActive(true);
  double diff = 0;
  for (size_t i = 0; i < contact.rgba.size(); ++i)
    diff += std::abs(contact.rgba[i] - mainView.rgba[i]);
  EXPECT_GT(diff / contact.rgba.size(), 10.0) << "the bullet camera's picture is not the main view";
  game.Run(20);
  Keep(game.renderer->RenderImage(), "bullet-camera-after.png");
}

// Two fingers as SDL delivers them to the window: the thumb rests on the stick while the other
// finger taps scope (down in the thumb's frame) and then holds shoot, over the thumb's lift off
// the window, to its click.
// The pictures of the stick held under the scope and with the shoot button pressed are kept
// with SCOPESHOT_SHOTS.
TEST_P(Views, TheStickHeldByOneTouchWhileAnotherScopesAndShoots) {
  eng::GameObject* guard = game.Find("Guard");
  ASSERT_TRUE(
      gptest::AimWithJoystick(game, guard->transform().position() + eng::Vec3(0, 1.69f, 0)));
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  auto touch = [&](Uint32 type, SDL_FingerID id, eng::Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = SDL_GetWindowID(window);
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = screen.x / static_cast<float>(w);  // fractions from the top left
    e.tfinger.y = 1.0f - screen.y / static_cast<float>(h);
    SDL_PushEvent(&e);
  };
  auto* stick = game.world.FindObjectOfType<gameplay::JoyStickControl>();
  auto* rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
  const eng::Vec2 thumb = gptest::ScreenCentre(game, "HUD/Joystick/Base") + eng::Vec2(10, 10);
  const eng::Vec2 scope = gptest::ScreenCentre(game, "HUD/ScopeButton");
  const eng::Vec2 shoot = gptest::ScreenCentre(game, "HUD/ShootButton");

  touch(SDL_FINGERDOWN, 71, thumb);
  touch(SDL_FINGERDOWN, 5, scope);  // in the same frame
  game.Run(1);
  touch(SDL_FINGERUP, 5, scope);
  game.Run(1);
  ASSERT_TRUE(stick->isDragging);
  const eng::Vec2 knob = stick->inputVector;
  ASSERT_NE(knob, eng::Vec2(0.0f));
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60))
      << "the tap did not scope";
  game.Run(5);
  Keep(game.renderer->RenderImage(), "two-fingers-scoped.png");
  touch(SDL_FINGERDOWN, 5, shoot);
  game.Run(1);
  Keep(game.renderer->RenderImage(), "two-fingers-shoot-held.png");
  EXPECT_EQ(stick->inputVector, knob) << "the other finger's touch moved the knob";
  // The thumb lifted off the window (to its left) while the other finger holds shoot: the
  // stick lets go, and the shoot button's press goes on to its click.
  touch(SDL_FINGERUP, 71, {-0.2f * static_cast<float>(w), thumb.y});
  game.Run(1);
  EXPECT_FALSE(stick->isDragging);
  EXPECT_EQ(game.world.FindWithTag("Bullet"), nullptr);
  touch(SDL_FINGERUP, 5, shoot);
  game.Run(1);
  EXPECT_NE(game.world.FindWithTag("Bullet"), nullptr) << "the tap did not shoot";
}

INSTANTIATE_TEST_SUITE_P(, Views, testsupport::kBothGlApis, testsupport::GlApiParamName);

/// The pictures of one play of level 1 on the flavour `api`: its first view, and the view
/// through the raised scope.
struct LevelPictures {
  eng::Image first;
  eng::Image scoped;
};

LevelPictures PlayLevelOne(eng::GlApi api) {
  LevelPictures p;
  gptest::Game game(Windowed(api));
  EXPECT_TRUE(testsupport::DrawsWithGl(*game.renderer, api));
  if (game.renderer->headless()) return p;
  EXPECT_TRUE(game.Load("Scenes/Level01"));
  game.Run(30);
  p.first = game.renderer->RenderImage();
  gptest::TapOn(game, "HUD/ScopeButton");
  game.Run(40);
  p.scoped = game.renderer->RenderImage();
  const std::string dir = std::string(SCOPESHOT_CAPTURE_DIR) + "/level01-";
  p.first.WritePng(dir + "first-view-" + eng::GlApiName(api) + ".png");
  p.scoped.WritePng(dir + "scoped-" + eng::GlApiName(api) + ".png");
  return p;
}

/// Pixels of `a` and `b` whose channels differ by more than `tolerance` (of 255).
int PixelsApart(const eng::Image& a, const eng::Image& b, int tolerance) {
  int apart = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (size_t k = 0; k < 3; ++k)
      if (std::abs(a.rgba[i + k] - b.rgba[i + k]) > tolerance) {
        ++apart;
        break;
      }
  return apart;
}

// The same play of level 1 (fixed frame time, the same seed) on GL 3.3 core and on GLES 3: on
// Mesa both compute in full float precision, so the pictures agree pixel for pixel, meshes, sky,
// shadows, interface and text alike.
TEST(GlFlavours, LevelOneLooksTheSameOnGl33AndGles3) {
  const LevelPictures gl = PlayLevelOne(eng::GlApi::Gl33Core);
  const LevelPictures es = PlayLevelOne(eng::GlApi::Gles3);
  for (const auto& [a, b, what] : {std::tuple{&gl.first, &es.first, "first view"},
                                   std::tuple{&gl.scoped, &es.scoped, "scoped view"}}) {
    ASSERT_FALSE(a->empty()) << what;
    ASSERT_EQ(a->width, b->width) << what;
    ASSERT_EQ(a->height, b->height) << what;
    EXPECT_EQ(PixelsApart(*a, *b, 0), 0) << what;
  }
  // Not two blank pictures: the scope changes the view.
  EXPECT_GT(PixelsApart(gl.first, gl.scoped, 8), gl.first.width * gl.first.height / 4);
}

}  // namespace

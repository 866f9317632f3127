// The capture scene drawn by OpenGL (SDL's offscreen driver, or Xvfb), captured from the
// window and checked with the same pixels as the software drawing.

#include <gtest/gtest.h>

#include "capture_scene.h"
#include "tests/support/gl_api.h"

namespace {

using namespace uitest;

TEST(UiGlCapture, CanvasWithTextImagesButtonAndTogglesShowsThem) {
  eng::World world(eng::WorldOptions{SCOPESHOT_FIXTURES, 1});
  auto& renderer =
      world.AddService<eng::Renderer>(world, testsupport::GlWindowOptions(kCaptureW, kCaptureH));
  ASSERT_TRUE(testsupport::DrawsWithGl(renderer));
  world.AddService<eng::ui::UiSystem>(world);
  world.SetSceneList({{"Capture", "Scenes/Capture"}});
  ASSERT_TRUE(world.LoadSceneNow(0));
  world.Frame(1.0 / 60);
  const std::string path = std::string(SCOPESHOT_CAPTURE_DIR) + "/ui_capture_" +
                           eng::GlApiName(testsupport::TestGlApi()) + ".png";
  renderer.CaptureScreenshot(path, 1);
  world.Frame(1.0 / 60);
  CheckCaptureScene(eng::Image::ReadPng(path));
}

}  // namespace

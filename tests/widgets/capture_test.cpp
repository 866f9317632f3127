// A canvas with text, images, a button and toggles, drawn by the software rasterizer,
// captured to PNG and checked pixel by pixel (the file stays in the build folder to look at).

#include <gtest/gtest.h>

#include "capture_scene.h"

namespace {

using namespace uitest;

TEST(UiCapture, CanvasWithTextImagesButtonAndTogglesShowsThem) {
  UiWorld u(kCaptureW, kCaptureH);
  ASSERT_TRUE(u.Load("Scenes/Capture"));
  u.Frames(1);
  for (const char* label : {"Canvas/Title", "Canvas/StartBtn/Label", "Canvas/Body"})
    EXPECT_EQ(u.Get<eng::ui::Text>(label)->missingGlyphs(), 0) << label;
  const std::string dir = SCOPESHOT_CAPTURE_DIR;
  CheckCaptureScene(CaptureFrame(u, dir + "/ui_capture_soft.png"));
  // Held down, the button shows its pressed look.
  u.script->PointerDown(u.next(), {120, 130});
  CheckCaptureScene(CaptureFrame(u, dir + "/ui_capture_soft_pressed.png"), true);
  // And a scaled capture draws the same canvas larger.
  const eng::Image big = u.renderer->RenderImage(2);
  ASSERT_EQ(big.width, kCaptureW * 2);
  EXPECT_TRUE(ColorNear(big.PixelAt(300, 440), kSwatch));
}

}  // namespace

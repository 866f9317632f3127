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

// Headless frames that nobody sees are not drawn. Whatever the frames before a capture did,
// the capture must show what drawing every frame would have shown, to the last bit: texts that
// changed in the frames between (their glyphs join the atlas in that order), looks of buttons and
// toggles, a capture asked for in the middle of the frame's drawing.
TEST(UiCapture, AFrameCapturedAfterUndrawnFramesIsTheOneDrawingEveryFrameShows) {
  UiWorld everyFrame(kCaptureW, kCaptureH);
  UiWorld skipping(kCaptureW, kCaptureH);
  everyFrame.renderer->SetDrawUnseenFrames(true);
  const std::string dir = SCOPESHOT_CAPTURE_DIR;
  struct Run {
    UiWorld& u;
    std::string name;
    bool captureFromPass = false;
    eng::Connection pass;
  };
  Run runs[] = {{everyFrame, "every_frame"}, {skipping, "skipping"}};
  for (Run& r : runs) {
    ASSERT_TRUE(r.u.Load("Scenes/Capture"));
    // A capture asked for after the frame's lists would have been built.
    r.pass = r.u.renderer->AddPass([&r, dir](bool) {
      if (!r.captureFromPass) return;
      r.captureFromPass = false;
      r.u.renderer->CaptureScreenshot(dir + "/unseen_" + r.name + "_pass.png");
    });
  }
  const char* words[] = {"瞄准", "射击", "爆头", "金币", "敌人", "关卡", "剩余", "时间"};
  auto play = [&](Run& r, int frames, int from) {
    for (int i = 0; i < frames; ++i) {
      const int n = from + i;
      r.u.Get<eng::ui::Text>("Canvas/Body")->text =
          std::string(words[n % 8]) + " " + std::to_string(n * 37);
      if (n % 5 == 0)
        r.u.Get<eng::ui::Text>("Canvas/Title")->text = std::string(words[(n / 5) % 8]) + "!";
      // A text's box and its size changed while nothing is drawn (new places, new glyphs).
      if (n == 16) r.u.Get<eng::ui::Text>("Canvas/Title")->fontSize += 6.0f;
      if (n == 18) r.u.Get<eng::ui::RectTransform>("Canvas/Title")->sizeDelta.x -= 90.0f;
      r.u.Frames(1);
    }
  };
  std::vector<eng::Image> shots[2];
  for (int k = 0; k < 2; ++k) {
    Run& r = runs[k];
    play(r, 12, 0);
    EXPECT_EQ(r.u.renderer->lastStats().drawn, k == 0) << r.name;
    r.u.renderer->CaptureScreenshot(dir + "/unseen_" + r.name + "_1.png");
    r.u.renderer->CaptureScreenshot(dir + "/unseen_" + r.name + "_2.png", 2);
    play(r, 1, 12);
    EXPECT_TRUE(r.u.renderer->lastStats().drawn) << r.name << ": a queued capture draws the frame";
    // The button held down and a toggle flipped while nothing is drawn.
    r.u.script->PointerDown(r.u.next(), {120, 130});
    r.u.Get<eng::ui::Toggle>("Canvas/SoundToggle")->SetIsOn(false);
    play(r, 9, 13);
    r.captureFromPass = true;
    play(r, 1, 22);
    for (const char* suffix : {"_1.png", "_2.png", "_pass.png"})
      shots[k].push_back(eng::Image::ReadPng(dir + "/unseen_" + r.name + suffix));
  }
  for (size_t i = 0; i < shots[0].size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(shots[0][i].empty());
    EXPECT_EQ(shots[1][i].width, shots[0][i].width);
    EXPECT_TRUE(shots[1][i].rgba == shots[0][i].rgba);
  }
  EXPECT_FALSE(shots[0][0].rgba == shots[0][2].rgba) << "the scene changed between the captures";
}

}  // namespace

#pragma once
// The capture scene ("Scenes/Capture" on a 240 x 320 screen, canvas units of half a pixel) and
// the pixels it must show, shared by the software and the GL capture tests.

#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.h"

namespace uitest {

constexpr int kCaptureW = 240;
constexpr int kCaptureH = 320;
inline const eng::Color kPanel{0x1E / 255.0f, 0x2A / 255.0f, 0x3A / 255.0f, 1};
inline const eng::Color kSwatch{0xE0 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1};
inline const eng::Color kButton{0x3A / 255.0f, 0x7B / 255.0f, 0xD5 / 255.0f, 1};
inline const eng::Color kMark{0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1};
inline const eng::Color kDot{1.0f, 220 / 255.0f, 60 / 255.0f, 1};

/// Pixels of a screen-space box (x0..x1, y0..y1, origin bottom left) brighter than `level` in
/// every channel.
inline int BrightPixels(const eng::Image& img, int x0, int y0, int x1, int y1, float level = 0.8f) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const eng::Color c = img.PixelAt(x, y);
      if (c.r > level && c.g > level && c.b > level) ++n;
    }
  return n;
}

/// Checks what the capture scene shows; `pressed`: the start button is held down.
inline void CheckCaptureScene(const eng::Image& img, bool pressed = false) {
  ASSERT_EQ(img.width, kCaptureW);
  ASSERT_EQ(img.height, kCaptureH);
  EXPECT_TRUE(ColorNear(img.PixelAt(3, 316), kPanel)) << "panel";
  EXPECT_TRUE(ColorNear(img.PixelAt(150, 220), kSwatch)) << "plain image";
  EXPECT_TRUE(ColorNear(img.PixelAt(110, 195), kSwatch)) << "plain image, near its corner";
  EXPECT_TRUE(ColorNear(img.PixelAt(95, 220), kPanel)) << "left of the plain image";
  EXPECT_TRUE(ColorNear(img.PixelAt(45, 220), kDot, 0.06f)) << "sprite, opaque centre";
  EXPECT_TRUE(ColorNear(img.PixelAt(17, 192), kPanel, 0.06f)) << "sprite, transparent corner";
  const eng::Color button = pressed ? kButton * eng::Color(0.78f, 0.78f, 0.78f, 1) : kButton;
  EXPECT_TRUE(ColorNear(img.PixelAt(50, 112), button)) << "button" << (pressed ? " (pressed)" : "");
  EXPECT_GT(BrightPixels(img, 45, 108, 195, 152), 60) << "button label";
  EXPECT_GT(BrightPixels(img, 10, 265, 230, 300), 100) << "title";
  EXPECT_EQ(BrightPixels(img, 10, 180, 230, 260), 0) << "no text where there is none";
  EXPECT_TRUE(ColorNear(img.PixelAt(70, 60), kMark)) << "toggle on: its mark";
  EXPECT_TRUE(ColorNear(img.PixelAt(57, 47), {1, 1, 1, 1})) << "toggle on: its box";
  EXPECT_TRUE(ColorNear(img.PixelAt(170, 60), {1, 1, 1, 1}))
      << "toggle off: no mark, nor what lies on it";
  EXPECT_GT(BrightPixels(img, 10, 5, 230, 42, 0.6f), 40) << "two lines of body text";
}

/// Runs the scene until the canvases have been drawn and captures a frame to `path`.
inline eng::Image CaptureFrame(UiWorld& u, const std::string& path) {
  u.renderer->CaptureScreenshot(path, 1);
  u.Frames(1);
  return eng::Image::ReadPng(path);
}

}  // namespace uitest

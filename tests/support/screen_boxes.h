#pragma once
/// For capture tests: where an interface element lies on the screen, how many pixels of a
/// capture near a colour lie in a screen box, and a plain coloured screen to draw over.

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace testsupport {

/// A screen rectangle in pixels (origin bottom left): min x, min y, max x, max y.
struct Box {
  float x0, y0, x1, y1;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

/// The screen box of an element's RectTransform.
inline Box ScreenBox(const eng::GameObject* o) {
  eng::Vec3 c[4];
  o->GetComponent<eng::ui::RectTransform>()->GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

/// Pixels of the box whose colour is within `tolerance` of `c` in every channel.
inline int CountPixelsNear(const eng::Image& img, const Box& b, eng::Color c, float tolerance) {
  int n = 0;
  for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y)
    for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
      const eng::Color p = img.PixelAt(x, y);
      if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
          std::abs(p.b - c.b) <= tolerance)
        ++n;
    }
  return n;
}

/// The game view's part of a screen capture (which shows the bars beside or above the view
/// too), so that the view's screen boxes address its pixels.
inline eng::Image ViewPart(const eng::Image& screen, const eng::PixelRect& view) {
  eng::Image out;
  if (view.x < 0 || view.y < 0 || view.x + view.width > screen.width ||
      view.y + view.height > screen.height)
    return out;
  out.width = view.width;
  out.height = view.height;
  out.rgba.resize(static_cast<size_t>(view.width) * static_cast<size_t>(view.height) * 4);
  const int top = screen.height - view.y - view.height;  // rows from the top
  for (int row = 0; row < view.height; ++row)
    std::copy_n(&screen.rgba[(static_cast<size_t>(top + row) * static_cast<size_t>(screen.width) +
                              static_cast<size_t>(view.x)) *
                             4],
                static_cast<size_t>(view.width) * 4,
                &out.rgba[static_cast<size_t>(row) * static_cast<size_t>(view.width) * 4]);
  return out;
}

/// The largest difference in any colour channel between two captures of the same size, over
/// the pixels of a box (what shows through a cover drawn over two different backgrounds).
inline float MaxDifference(const eng::Image& a, const eng::Image& b, const Box& box) {
  float most = 0;
  for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1); ++y)
    for (int x = static_cast<int>(box.x0); x < static_cast<int>(box.x1); ++x) {
      const eng::Color p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return most;
}

/// A root canvas named `name` covered by one image of `color` (a scene behind what is captured).
inline eng::GameObject* MakeBackdrop(eng::World& world, const char* name, eng::Color color) {
  eng::GameObject* canvas = world.CreateObject(name);
  canvas->AddComponent<eng::ui::RectTransform>();
  canvas->AddComponent<eng::ui::Canvas>();
  eng::GameObject* fill = world.CreateObject("Fill", canvas);
  auto* rect = fill->AddComponent<eng::ui::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  fill->AddComponent<eng::ui::Image>()->color = color;
  return canvas;
}

}  // namespace testsupport

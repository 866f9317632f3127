// Writes the head-up display's pictures (PNG with alpha) into a folder: the scope overlay, the
// joystick base and knob, the scope, shoot and unscope buttons, the coin icon, two smiling faces
// for the completion panel, the hint hand and the video icon of the dialogs' confirm button. Shapes are drawn with 4x4
// supersampling so that their edges are smooth.
//
//   spritegen <folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

/// Colour of a point of the picture (coordinates in pixels from the centre, +y up), or
/// a = 0 for nothing.
using Shader = std::function<Rgba(float x, float y)>;

bool Write(const std::string& path, int size, const Shader& shade) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  const int ss = 4;
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const float x = col + (sx + 0.5f) / ss - size * 0.5f;
          const float y = size * 0.5f - (row + (sy + 0.5f) / ss);
          const Rgba c = shade(x, y);
          // Premultiplied while averaging, so that transparent samples add no colour.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      const float n = ss * ss;
      uint8_t* p = &px[(static_cast<size_t>(row) * size + col) * 4];
      const float alpha = a / n;
      auto channel = [&](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(alpha > 0 ? v / a : 0.0f, 0.0f, 1.0f) * 255));
      };
      p[0] = channel(r);
      p[1] = channel(g);
      p[2] = channel(b);
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    }
  if (!stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4)) {
    std::fprintf(stderr, "spritegen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

constexpr Rgba kNone{0, 0, 0, 0};

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

/// The scope picture: black all round a round lens; a thin cross with a gap at the centre and
/// thicker posts towards the rim; small range marks along the cross.
Rgba ScopeOverlay(float x, float y, float size) {
  const float lens = size * 0.49f;
  const float d = Length(x, y);
  if (d > lens) return {0, 0, 0, 1};
  if (d > lens - size * 0.012f) return {0.08f, 0.08f, 0.08f, 1};  // the rim
  const Rgba ink{0.02f, 0.02f, 0.02f, 0.95f};
  const float thin = size * 0.0022f, thick = size * 0.009f;
  const float ax = std::abs(x), ay = std::abs(y);
  const float gap = size * 0.012f;
  const float post = size * 0.32f;  // where the thick posts begin
  if (ay <= thin && ax > gap) return ink;
  if (ax <= thin && ay > gap) return ink;
  if (ay <= thick && ax > post) return ink;
  if (ax <= thick && ay > post) return ink;
  for (int k = 1; k <= 5; ++k) {
    const float m = k * size * 0.05f;
    if (std::abs(ax - m) <= thin * 1.5f && ay <= size * 0.012f && m < post) return ink;
    if (std::abs(ay - m) <= thin * 1.5f && ax <= size * 0.012f && m < post) return ink;
  }
  return kNone;
}

Rgba Ring(float x, float y, float outer, float width, Rgba edge, Rgba fill) {
  const float d = Length(x, y);
  if (d > outer) return kNone;
  if (d > outer - width) return edge;
  return fill;
}

/// A round button face: `face` disc with a light rim, and `glyph` on top where it is opaque.
Rgba Button(float x, float y, float size, Rgba face, const std::function<bool(float, float)>& glyph) {
  const float r = size * 0.48f;
  const float d = Length(x, y);
  if (d > r) return kNone;
  if (glyph(x, y)) return {1, 1, 1, 1};
  if (d > r - size * 0.035f) return {1, 1, 1, 0.9f};
  return face;
}

/// Whether (x, y) lies in the box centred at (cx, cy) with half sizes hw, hh and corners rounded
/// by r.
bool InRoundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float dx = std::max(std::abs(x - cx) - hw + r, 0.0f);
  const float dy = std::max(std::abs(y - cy) - hh + r, 0.0f);
  return Length(dx, dy) <= r;
}

/// A video camera in white: a rounded body with a play triangle cut out of it and the lens
/// widening to its right.
Rgba VideoIcon(float x, float y) {
  const bool body = InRoundBox(x, y, -12, 0, 42, 32, 11);
  const bool lens = x >= 34 && x <= 60 && std::abs(y) <= 9 + (x - 34) * 0.85f;
  const bool play = x >= -30 && x <= 4 && std::abs(y) <= (4 - x) * 0.5f;
  if (body && !play) return {1, 1, 1, 1};
  if (lens) return {1, 1, 1, 1};
  return kNone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: spritegen <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  const int big = 1024;
  ok &= Write(dir + "/ScopeOverlay.png", big, [&](float x, float y) { return ScopeOverlay(x, y, big); });
  ok &= Write(dir + "/JoystickBase.png", 256, [](float x, float y) {
    return Ring(x, y, 126, 10, {1, 1, 1, 0.85f}, {0.1f, 0.12f, 0.15f, 0.35f});
  });
  ok &= Write(dir + "/JoystickKnob.png", 128, [](float x, float y) {
    return Ring(x, y, 62, 6, {1, 1, 1, 1}, {0.85f, 0.88f, 0.92f, 0.9f});
  });
  const int b = 256;
  ok &= Write(dir + "/ScopeButton.png", b, [&](float x, float y) {
    return Button(x, y, b, {0.15f, 0.45f, 0.75f, 0.9f}, [&](float gx, float gy) {
      const float d = Length(gx, gy);
      const bool circle = std::abs(d - b * 0.22f) < b * 0.022f;
      const bool cross = (std::abs(gx) < b * 0.016f || std::abs(gy) < b * 0.016f) && d < b * 0.32f &&
                         d > b * 0.08f;
      return circle || cross;
    });
  });
  ok &= Write(dir + "/ShootButton.png", b, [&](float x, float y) {
    return Button(x, y, b, {0.8f, 0.15f, 0.12f, 0.92f}, [&](float gx, float gy) {
      // A bullet pointing up: a round nose on a body.
      const float w = b * 0.085f;
      const bool body = std::abs(gx) < w && gy > -b * 0.25f && gy < b * 0.08f;
      const bool nose = Length(gx, (gy - b * 0.08f) * 0.55f) < w && gy >= b * 0.08f;
      const bool rim = std::abs(gx) < w * 1.25f && gy > -b * 0.3f && gy < -b * 0.25f;
      return body || nose || rim;
    });
  });
  ok &= Write(dir + "/UnScopeButton.png", b, [&](float x, float y) {
    return Button(x, y, b, {0.25f, 0.25f, 0.28f, 0.9f}, [&](float gx, float gy) {
      const float t = b * 0.03f, l = b * 0.2f;
      const float u = (gx + gy) * 0.7071f, v = (gx - gy) * 0.7071f;
      return (std::abs(u) < t && std::abs(v) < l) || (std::abs(v) < t && std::abs(u) < l);
    });
  });
  ok &= Write(dir + "/Coin.png", 128, [](float x, float y) {
    const float d = Length(x, y);
    if (d > 60) return kNone;
    if (d > 52 || std::abs(d - 36) < 4) return Rgba{0.85f, 0.6f, 0.08f, 1};
    return Rgba{1.0f, 0.82f, 0.2f, 1};
  });
  // Two smiling faces for the completion panel: an open grin and a wink.
  for (int variant = 0; variant < 2; ++variant) {
    const int s = 256;
    ok &= Write(dir + "/Smile" + std::to_string(variant + 1) + ".png", s, [&](float x, float y) {
      const float d = Length(x, y);
      if (d > s * 0.47f) return kNone;
      const Rgba ink{0.3f, 0.16f, 0.05f, 1};
      if (d > s * 0.44f) return ink;
      const bool leftEye = Length(x + s * 0.15f, y - s * 0.1f) < s * 0.05f;
      const bool rightEye = variant == 0 ? Length(x - s * 0.15f, y - s * 0.1f) < s * 0.05f
                                         : std::abs(y - s * 0.1f) < s * 0.015f && std::abs(x - s * 0.15f) < s * 0.07f;
      const float m = Length(x, y + s * 0.02f);
      const bool mouth = y < -s * 0.04f && std::abs(m - s * 0.25f) < s * 0.025f;
      if (leftEye || rightEye || mouth) return ink;
      return Rgba{1.0f, 0.85f, 0.25f, 1};
    });
  }
  // The hint hand: a pointing finger over a fist.
  ok &= Write(dir + "/Hand.png", 256, [](float x, float y) {
    auto inBox = [](float px, float py, float cx, float cy, float hw, float hh, float r) {
      const float dx = std::max(std::abs(px - cx) - hw + r, 0.0f);
      const float dy = std::max(std::abs(py - cy) - hh + r, 0.0f);
      return Length(dx, dy) <= r;
    };
    const bool finger = inBox(x, y, -36, 50, 22, 70, 22);
    const bool fist = inBox(x, y, 14, -50, 66, 55, 30);
    const bool thumb = inBox(x, y, -62, -38, 26, 20, 18);
    const bool knuckles = std::abs(y + 22) < 3 && x > -8 && x < 74;
    const bool outline = inBox(x, y, -36, 50, 28, 76, 28) || inBox(x, y, 14, -50, 72, 61, 34) ||
                         inBox(x, y, -62, -38, 32, 26, 22);
    if (knuckles && fist) return Rgba{0.1f, 0.1f, 0.12f, 1};
    if (thumb) return Rgba{1, 1, 1, 1};
    if (finger || fist) return Rgba{1, 1, 1, 1};
    if (outline) return Rgba{0.1f, 0.1f, 0.12f, 1};
    return kNone;
  });
  ok &= Write(dir + "/VideoIcon.png", 128, VideoIcon);
  if (!ok) return 1;
  std::printf("wrote 11 pictures to %s\n", dir.c_str());
  return 0;
}

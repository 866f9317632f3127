// Writes the head-up display's pictures (PNG with alpha) into a folder: the scope overlay, the
// joystick base and knob, the scope, shoot and unscope buttons, the coin icon, two smiling faces
// for the completion panel, the hint hand, the video icon of the dialogs' confirm button, the
// power and diamond currency icons with the green plus of their add buttons, the padlock of
// locked levels, the gear, pause and grid glyphs of the settings, pause and level-select
// buttons, the treasure chest and the golden rifle of the menu, and the three age-rating badges
// (8+, 12+, 16+) of the start-up advice page. Shapes are drawn with 4x4 supersampling so that
// their edges are smooth.
//
//   spritegen <folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <span>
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
        return static_cast<uint8_t>(
            std::lround(std::clamp(alpha > 0 ? v / a : 0.0f, 0.0f, 1.0f) * 255));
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

float Length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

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
Rgba Button(float x, float y, float size, Rgba face,
            const std::function<bool(float, float)>& glyph) {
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

/// The hint hand: a white glove pointing up with its index finger, the other fingers folded
/// into the fist (creases between them), the thumb along its left side and a blue cuff at the
/// wrist, all in a dark outline. The fingertip is at (-20, 110) from the centre, which is where
/// the level's hand picture puts its pivot (0.42, 0.93 of the picture).
Rgba Hand(float x, float y) {
  struct Part {
    float cx, cy, hw, hh, r;
  };
  const Part finger{-20, 45, 20, 65, 20};
  const Part fist{10, -38, 54, 50, 28};
  const Part thumb{-46, -26, 18, 32, 17};
  const Part cuff{10, -100, 46, 16, 6};
  const Part knuckles[] = {{4, -2, 16, 18, 16}, {34, -6, 15, 16, 15}, {58, -14, 13, 14, 13}};
  auto in = [&](const Part& p, float grow) {
    return InRoundBox(x, y, p.cx, p.cy, p.hw + grow, p.hh + grow, p.r + grow);
  };
  const Rgba ink{0.12f, 0.12f, 0.16f, 1};
  const Rgba glove{0.98f, 0.98f, 1.0f, 1};
  const Rgba shade{0.82f, 0.85f, 0.92f, 1};
  if (in(cuff, 0)) return Rgba{0.16f, 0.45f, 0.85f, 1};
  if (in(cuff, 6)) return ink;
  // The thumb lies over the fist; its outline shows on the fist.
  if (in(thumb, 0)) return x > thumb.cx + 8 ? shade : glove;
  if (in(thumb, 5)) return ink;
  if (in(finger, 0)) return x > finger.cx + 10 ? shade : glove;
  const bool onFist = in(fist, 0);
  bool onKnuckle = false;
  for (const Part& k : knuckles) {
    if (in(k, 0)) onKnuckle = true;
  }
  if (onFist || onKnuckle) {
    // Creases between the folded fingers, from the knuckles down into the fist.
    for (const float crease : {19.0f, 47.0f})
      if (std::abs(x - crease) < 2.5f && y > -40 && y < 12) return ink;
    if (in(finger, 5) && y < -10) return ink;  // where the finger meets the fist
    return y < -60 ? shade : glove;
  }
  bool outline = in(finger, 6) || in(fist, 6);
  for (const Part& k : knuckles) outline = outline || in(k, 6);
  return outline ? ink : kNone;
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

struct Pt {
  float x, y;
};

/// Whether (x, y) lies inside the polygon (even-odd rule, so concave outlines work too).
bool InPolygon(float x, float y, std::span<const Pt> poly) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

/// The lightning bolt of the power icon: a zigzag whose two halves overlap at the middle.
Rgba Power(float x, float y) {
  const float d = Length(x, y);
  if (d > 60) return kNone;
  static constexpr std::array<Pt, 6> kBolt{
      {{13, 46}, {-25, -4}, {-4, -4}, {-13, -46}, {26, 6}, {5, 6}}};
  if (InPolygon(x, y, kBolt)) return {1.0f, 0.95f, 0.45f, 1};
  if (d > 52) return {0.8f, 0.36f, 0.04f, 1};
  return {0.98f, 0.56f, 0.1f, 1};
}

/// A cut gem seen from the side: a crown of five facets over a pavilion of three, lit from the
/// upper left so that the facets read apart.
Rgba Diamond(float x, float y) {
  const Pt t0{-24, 43}, t1{0, 43}, t2{24, 43};                // the edge of the table
  const Pt g0{-56, 19}, g1{-19, 19}, g2{19, 19}, g3{56, 19};  // the girdle
  const Pt tip{0, -43};
  struct Facet {
    std::array<Pt, 3> corners;
    Rgba colour;
  };
  const std::array<Facet, 8> facets{{
      {{t0, g0, g1}, {0.55f, 0.9f, 1.0f, 1}},
      {{t0, g1, t1}, {0.8f, 0.98f, 1.0f, 1}},
      {{t1, g1, g2}, {0.42f, 0.84f, 1.0f, 1}},
      {{t1, g2, t2}, {0.68f, 0.94f, 1.0f, 1}},
      {{t2, g2, g3}, {0.3f, 0.72f, 0.98f, 1}},
      {{g0, g1, tip}, {0.22f, 0.68f, 0.98f, 1}},
      {{g1, g2, tip}, {0.12f, 0.52f, 0.94f, 1}},
      {{g2, g3, tip}, {0.1f, 0.38f, 0.84f, 1}},
  }};
  for (const Facet& f : facets)
    if (InPolygon(x, y, f.corners)) return f.colour;
  return kNone;
}

/// A padlock: a light grey shackle standing in a white body with the keyhole cut through.
Rgba Lock(float x, float y) {
  const float bodyTop = 8;
  const bool keyhole = Length(x, y + 14) < 8 || (std::abs(x) < 4 && y < -14 && y > -34);
  if (InRoundBox(x, y, 0, -21, 44, 29, 11)) return keyhole ? kNone : Rgba{1, 1, 1, 1};
  const Pt c{0, 22};  // centre of the shackle's arch
  const float d = Length(x - c.x, y - c.y);
  const bool arch = y >= c.y && d <= 30 && d >= 18;
  const bool legs = y < c.y && y > bodyTop - 2 && std::abs(x) <= 30 && std::abs(x) >= 18;
  if (arch || legs) return {0.8f, 0.82f, 0.86f, 1};
  return kNone;
}

/// A treasure chest (256 px): a wooden box with a rounded lid, gold bands and a gold lock
/// plate, outlined in dark brown.
Rgba Chest(float x, float y) {
  const Rgba ink{0.22f, 0.11f, 0.04f, 1};
  const Rgba gold{1.0f, 0.78f, 0.2f, 1};
  const Rgba goldDark{0.8f, 0.55f, 0.1f, 1};
  const Rgba wood{0.62f, 0.36f, 0.16f, 1};
  const Rgba woodLight{0.74f, 0.46f, 0.22f, 1};
  // The lock plate over the seam, with its keyhole.
  if (InRoundBox(x, y, 0, 4, 20, 26, 6)) {
    const bool keyhole = Length(x, y + 2) < 5 || (std::abs(x) < 2.5f && y < -2 && y > -14);
    if (keyhole) return ink;
    return InRoundBox(x, y, 0, 4, 16, 22, 4) ? gold : goldDark;
  }
  const bool box = InRoundBox(x, y, 0, -44, 100, 56, 10);
  // The lid: a half-ellipse over a short straight band.
  const float lidY = y - 12;
  const bool lid =
      (lidY >= 0 && (x * x) / (100.0f * 100.0f) + (lidY * lidY) / (52.0f * 52.0f) <= 1) ||
      (lidY < 0 && lidY > -2 && std::abs(x) <= 100);
  if (!box && !lid) {
    const bool outline =
        InRoundBox(x, y, 0, -44, 106, 62, 14) ||
        (lidY >= -2 && (x * x) / (106.0f * 106.0f) + (lidY * lidY) / (58.0f * 58.0f) <= 1);
    return outline ? ink : kNone;
  }
  // Gold bands: down both sides and along the seam.
  if (std::abs(std::abs(x) - 62) < 9) return std::abs(std::abs(x) - 62) < 6 ? gold : goldDark;
  if (std::abs(y - 10) < 4) return ink;  // the seam between lid and box
  if (std::abs(y + 96) < 6 || (box && std::abs(std::abs(x) - 96) < 4)) return goldDark;
  // Planks: lighter boards with dark joints.
  const float plank = lid ? lidY : y + 44;
  if (std::abs(std::fmod(plank + 200.0f, 28.0f) - 14) < 1.5f) return Rgba{0.42f, 0.23f, 0.09f, 1};
  return lid ? woodLight : wood;
}

/// A sniper rifle in gold seen from the side (256 px): stock, grip, receiver with its scope, a
/// long barrel with the muzzle brake.
Rgba GoldRifle(float x, float y) {
  const Rgba gold{1.0f, 0.8f, 0.28f, 1};
  const Rgba goldDark{0.78f, 0.54f, 0.12f, 1};
  const Rgba ink{0.2f, 0.12f, 0.03f, 1};
  static constexpr std::array<Pt, 5> kStock{
      {{-118, -6}, {-118, -34}, {-96, -38}, {-52, -10}, {-52, 6}}};
  static constexpr std::array<Pt, 4> kGrip{{{-36, -8}, {-22, -8}, {-30, -34}, {-42, -34}}};
  // The outlined parts at a point: 2 for the dark ones (scope, brake), 1 for the others
  // (stock, receiver, grip, barrel), 0 off the rifle.
  auto part = [](float px, float py) {
    const bool scope = InRoundBox(px, py, -20, 24, 38, 8, 7) ||
                       InRoundBox(px, py, -62, 24, 6, 11, 3) ||
                       InRoundBox(px, py, 22, 24, 7, 11, 3);
    if (scope || InRoundBox(px, py, 116, 2, 8, 7, 2)) return 2;
    return InPolygon(px, py, kStock) || InRoundBox(px, py, -22, 0, 32, 10, 3) ||
                   InPolygon(px, py, kGrip) || InRoundBox(px, py, 58, 2, 56, 4, 2)
               ? 1
               : 0;
  };
  const int here = part(x, y);
  if (here == 2) return goldDark;
  const bool mount = std::abs(y - 13) < 4 && (std::abs(x + 36) < 4 || std::abs(x + 4) < 4);
  if (here == 1 || mount) return gold;
  // A dark outline two pixels wide around every part.
  for (const auto& [dx, dy] :
       std::array<Pt, 8>{{{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, -2}, {2, -2}, {-2, 2}}})
    if (part(x + dx, y + dy) != 0) return ink;
  return kNone;
}

/// A cog wheel in white: a ring with a round hole and eight slightly tapering teeth.
Rgba Gear(float x, float y) {
  const float d = Length(x, y);
  if (d < 17) return kNone;
  if (d <= 44) return {1, 1, 1, 1};
  // Turn the point onto the nearest tooth, which then points along +x.
  const int teeth = 8;
  const float step = 2 * std::numbers::pi_v<float> / teeth;
  const float a = std::round(std::atan2(y, x) / step) * step;
  const float u = x * std::cos(a) + y * std::sin(a), v = -x * std::sin(a) + y * std::cos(a);
  const float halfWidth = 12 - (u - 40) * 0.2f;
  const float corner = 3;
  if (u > 58 || std::abs(v) > halfWidth) return kNone;
  // Round the tooth's outer corners.
  const float cu = std::max(u - (58 - corner), 0.0f),
              cv = std::max(std::abs(v) - (halfWidth - corner), 0.0f);
  if (Length(cu, cv) > corner) return kNone;
  return {1, 1, 1, 1};
}

/// Distance from (x, y) to the segment a-b.
float SegmentDistance(float x, float y, Pt a, Pt b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  const float t =
      len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(x - (a.x + t * dx), y - (a.y + t * dy));
}

/// Distance from (x, y) to the arc of the circle at c with radius r from angle `from` to `to`
/// (degrees, counter-clockwise).
float ArcDistance(float x, float y, Pt c, float r, float from, float to) {
  const float deg = std::numbers::pi_v<float> / 180;
  float a = std::atan2(y - c.y, x - c.x) / deg;
  while (a < from) a += 360;
  if (a <= to) return std::abs(Length(x - c.x, y - c.y) - r);
  const Pt p0{c.x + r * std::cos(from * deg), c.y + r * std::sin(from * deg)};
  const Pt p1{c.x + r * std::cos(to * deg), c.y + r * std::sin(to * deg)};
  return std::min(Length(x - p0.x, y - p0.y), Length(x - p1.x, y - p1.y));
}

/// Distance from (x, y) to the centre line of a digit ('1', '2', '6', '8') or '+' drawn in a
/// cell 2 units high and about 1.1 wide, centred at the origin.
float GlyphDistance(char glyph, float x, float y) {
  switch (glyph) {
    case '1':
      return std::min(SegmentDistance(x, y, {0.08f, -1}, {0.08f, 1}),
                      SegmentDistance(x, y, {0.08f, 1}, {-0.32f, 0.68f}));
    case '2':
      return std::min({ArcDistance(x, y, {0, 0.5f}, 0.48f, -40, 165),
                       SegmentDistance(x, y, {0.37f, 0.19f}, {-0.48f, -1}),
                       SegmentDistance(x, y, {-0.48f, -1}, {0.52f, -1})});
    case '6':
      return std::min(ArcDistance(x, y, {0, -0.47f}, 0.53f, 0, 360),
                      ArcDistance(x, y, {0.95f, -0.47f}, 1.48f, 112, 180));
    case '8':
      return std::min(ArcDistance(x, y, {0, 0.52f}, 0.44f, 0, 360),
                      ArcDistance(x, y, {0, -0.47f}, 0.53f, 0, 360));
    case '+':
      return std::min(SegmentDistance(x, y, {-0.45f, 0}, {0.45f, 0}),
                      SegmentDistance(x, y, {0, -0.45f}, {0, 0.45f}));
    default:
      return 1e9f;
  }
}

/// An age-rating badge: a rounded square of `colour` with a thin white inner frame and the age
/// ("8+", "12+", "16+") in white.
Rgba AgeBadge(float x, float y, const std::string& label, Rgba colour) {
  if (!InRoundBox(x, y, 0, 0, 124, 124, 30)) return kNone;
  const Rgba white{1, 1, 1, 1};
  if (InRoundBox(x, y, 0, 0, 110, 110, 20) && !InRoundBox(x, y, 0, 0, 104, 104, 15)) return white;
  // The label: digits 44 units per half height, the plus smaller and raised.
  const float unit = 44, stroke = 9;
  const float digitAdvance = 1.3f * unit, plusAdvance = 1.1f * unit;
  const int digits = static_cast<int>(label.size()) - 1;
  const float width = digits * digitAdvance + plusAdvance;
  float left = -width * 0.5f;
  for (char ch : label) {
    const bool plus = ch == '+';
    const float advance = plus ? plusAdvance : digitAdvance;
    const float cx = left + advance * 0.5f, cy = plus ? 8.0f : 0.0f;
    const float scale = plus ? unit * 0.8f : unit;
    if (GlyphDistance(ch, (x - cx) / scale, (y - cy) / scale) * scale <= stroke) return white;
    left += advance;
  }
  return colour;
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
  ok &= Write(dir + "/ScopeOverlay.png", big,
              [&](float x, float y) { return ScopeOverlay(x, y, big); });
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
      const bool cross = (std::abs(gx) < b * 0.016f || std::abs(gy) < b * 0.016f) &&
                         d < b * 0.32f && d > b * 0.08f;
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
      const bool rightEye =
          variant == 0 ? Length(x - s * 0.15f, y - s * 0.1f) < s * 0.05f
                       : std::abs(y - s * 0.1f) < s * 0.015f && std::abs(x - s * 0.15f) < s * 0.07f;
      const float m = Length(x, y + s * 0.02f);
      const bool mouth = y < -s * 0.04f && std::abs(m - s * 0.25f) < s * 0.025f;
      if (leftEye || rightEye || mouth) return ink;
      return Rgba{1.0f, 0.85f, 0.25f, 1};
    });
  }
  ok &= Write(dir + "/Hand.png", 256, Hand);
  ok &= Write(dir + "/VideoIcon.png", 128, VideoIcon);
  ok &= Write(dir + "/Power.png", 128, Power);
  ok &= Write(dir + "/Diamond.png", 128, Diamond);
  ok &= Write(dir + "/Lock.png", 128, Lock);
  ok &= Write(dir + "/Gear.png", 128, Gear);
  ok &= Write(dir + "/Chest.png", 256, Chest);
  ok &= Write(dir + "/GoldRifle.png", 256, GoldRifle);
  const Rgba white{1, 1, 1, 1};
  ok &= Write(dir + "/Pause.png", 128, [&](float x, float y) {
    return InRoundBox(std::abs(x), y, 23, 0, 13, 44, 8) ? white : kNone;
  });
  ok &= Write(dir + "/Grid.png", 128, [&](float x, float y) {
    // Nearest of the cells centred at -40, 0 and 40 on each axis.
    const float cx = std::clamp(std::round(x / 40), -1.0f, 1.0f) * 40;
    const float cy = std::clamp(std::round(y / 40), -1.0f, 1.0f) * 40;
    return InRoundBox(x, y, cx, cy, 15, 15, 6) ? white : kNone;
  });
  ok &= Write(dir + "/Plus.png", 64, [&](float x, float y) {
    const float d = Length(x, y);
    if (d > 30) return kNone;
    if (InRoundBox(x, y, 0, 0, 16, 5, 2.5f) || InRoundBox(x, y, 0, 0, 5, 16, 2.5f)) return white;
    if (d > 26.5f) return Rgba{0.12f, 0.52f, 0.2f, 1};
    return Rgba{0.24f, 0.76f, 0.3f, 1};
  });
  // Age-rating badges: green 8+, blue 12+, orange 16+.
  const struct {
    const char* file;
    const char* label;
    Rgba colour;
  } badges[] = {{"Age8", "8+", {0.18f, 0.62f, 0.3f, 1}},
                {"Age12", "12+", {0.13f, 0.44f, 0.8f, 1}},
                {"Age16", "16+", {0.93f, 0.5f, 0.1f, 1}}};
  for (const auto& badge : badges)
    ok &= Write(dir + "/" + badge.file + ".png", 256,
                [&](float x, float y) { return AgeBadge(x, y, badge.label, badge.colour); });
  if (!ok) return 1;
  std::printf("wrote 23 pictures to %s\n", dir.c_str());
  return 0;
}

// Writes the surface textures of the levels (opaque PNG, 256x256, tiling seamlessly): grass,
// dirt, sand, snow, rock, concrete, brick, wooden planks, sandbag cloth and painted metal.
// They are light and nearly grey, so that the base colour of a material gives the hue and a
// level can tint the same grain its own way; the renderer repeats them across world space.
// Every picture comes from a fixed seed: running the generator again writes the same files.
//
//   texgen <folder>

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

constexpr int kSize = 256;

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

float Rand(int x, int y, uint32_t seed) {
  return static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) &
                            0xffffffu) /
         16777215.0f;
}

/// Value noise on a lattice of `cells` per side that wraps, so the picture tiles; u, v in [0, 1).
float Noise(float u, float v, int cells, uint32_t seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) {
    return Rand((i % cells + cells) % cells, (j % cells + cells) % cells, seed);
  };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

/// Octaves of noise from `cells` up, 0 .. 1.
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += Noise(u, v, cells << o, seed + static_cast<uint32_t>(o) * 101u) * amp;
    weight += amp;
    amp *= 0.5f;
  }
  return sum / weight;
}

bool Write(const std::string& path, const std::function<Rgb(float u, float v)>& shade) {
  std::vector<uint8_t> px(static_cast<size_t>(kSize) * kSize * 3);
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col) {
      const Rgb c =
          shade((static_cast<float>(col) + 0.5f) / kSize, (static_cast<float>(row) + 0.5f) / kSize);
      uint8_t* p = &px[(static_cast<size_t>(row) * kSize + static_cast<size_t>(col)) * 3];
      for (int k = 0; k < 3; ++k) {
        const float v = k == 0 ? c.r : (k == 1 ? c.g : c.b);
        p[k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      }
    }
  if (!stbi_write_png(path.c_str(), kSize, kSize, 3, px.data(), kSize * 3)) {
    std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

float Fract(float x) {
  return x - std::floor(x);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: texgen <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;

  // Grass: mottled patches with short bright and dark blades.
  ok &= Write(dir + "/Grass.png", [](float u, float v) {
    const float patches = Fbm(u, v, 4, 4, 11);
    const float blades = Rand(static_cast<int>(u * kSize), static_cast<int>(v * kSize / 3), 12);
    const float k = 0.72f + 0.22f * patches + 0.14f * (blades - 0.5f);
    return Mix(Rgb{k * 0.92f, k, k * 0.86f}, Rgb{k * 0.98f, k * 0.95f, k * 0.80f},
               Fbm(u, v, 2, 2, 13));
  });
  // Dirt: clods and small stones.
  ok &= Write(dir + "/Dirt.png", [](float u, float v) {
    const float n = Fbm(u, v, 8, 4, 21);
    const float stones = Noise(u, v, 32, 22) > 0.82f ? 0.12f : 0.0f;
    const float k = 0.62f + 0.38f * n + stones;
    return Rgb{k, k * 0.94f, k * 0.86f};
  });
  // Sand: fine grain over soft wind ripples.
  ok &= Write(dir + "/Sand.png", [](float u, float v) {
    const float ripple = 0.5f + 0.5f * std::sin((v + 0.08f * Fbm(u, v, 4, 2, 31)) * 6.2831853f * 8);
    const float grain = Rand(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 32);
    const float k = 0.80f + 0.08f * ripple + 0.10f * (grain - 0.5f) + 0.06f * Fbm(u, v, 4, 3, 33);
    return Rgb{k, k * 0.96f, k * 0.88f};
  });
  // Snow: bright with faint blue hollows.
  ok &= Write(dir + "/Snow.png", [](float u, float v) {
    const float n = Fbm(u, v, 4, 4, 41);
    const float sparkle =
        Rand(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 42) > 0.985f ? 0.08f : 0.0f;
    const float k = 0.86f + 0.12f * n + sparkle;
    return Rgb{k * 0.97f, k * 0.99f, k};
  });
  // Rock: cracked stone.
  ok &= Write(dir + "/Rock.png", [](float u, float v) {
    const float n = Fbm(u, v, 4, 5, 51);
    const float crack = std::abs(Fbm(u, v, 8, 2, 52) - 0.5f) < 0.025f ? -0.25f : 0.0f;
    const float k = 0.58f + 0.42f * n + crack;
    return Rgb{k, k * 0.98f, k * 0.95f};
  });
  // Concrete: even grey with pits and cast seams every half tile.
  ok &= Write(dir + "/Concrete.png", [](float u, float v) {
    const float n = Fbm(u, v, 8, 4, 61);
    const float pit =
        Rand(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 62) > 0.99f ? -0.2f : 0.0f;
    const float seam = std::min(std::abs(Fract(u * 2 + 0.5f) - 0.5f),
                                std::abs(Fract(v * 2 + 0.5f) - 0.5f)) < 0.006f
                           ? -0.18f
                           : 0.0f;
    const float k = 0.76f + 0.16f * n + pit + seam;
    return Rgb{k, k, k * 0.98f};
  });
  // Brick: eight courses of four bricks, every other course shifted half a brick.
  ok &= Write(dir + "/Brick.png", [](float u, float v) {
    const float rows = 8, cols = 4;
    const int course = static_cast<int>(v * rows);
    const float x = u * cols + (course % 2 ? 0.5f : 0.0f);
    const float fx = Fract(x), fy = Fract(v * rows);
    const bool mortar = fx < 0.04f || fy < 0.09f;
    if (mortar) return Rgb{0.86f, 0.84f, 0.80f};
    const int brick = static_cast<int>(std::floor(x)) % static_cast<int>(cols);
    const float tone = 0.70f + 0.16f * Rand(brick, course, 71) + 0.12f * Fbm(u, v, 16, 2, 72);
    return Rgb{tone, tone * 0.82f, tone * 0.74f};
  });
  // Planks: four boards with grain and a dark gap between them.
  ok &= Write(dir + "/Planks.png", [](float u, float v) {
    const int board = static_cast<int>(u * 4);
    const float fx = Fract(u * 4);
    if (fx < 0.03f) return Rgb{0.35f, 0.30f, 0.25f};
    const float grain =
        0.5f + 0.5f * std::sin((fx * 9 + Fbm(u, v, 4, 3, 81 + static_cast<uint32_t>(board)) * 5) *
                               6.2831853f);
    const float k = 0.66f + 0.14f * grain + 0.10f * Rand(board, 0, 82);
    return Rgb{k, k * 0.86f, k * 0.68f};
  });
  // Cloth of sandbags: a coarse weave.
  ok &= Write(dir + "/Cloth.png", [](float u, float v) {
    const float warp = 0.5f + 0.5f * std::sin(u * kSize * 0.75f);
    const float weft = 0.5f + 0.5f * std::sin(v * kSize * 0.75f);
    const float k = 0.72f + 0.10f * (warp * weft) + 0.14f * Fbm(u, v, 8, 3, 91);
    return Rgb{k, k * 0.95f, k * 0.84f};
  });
  // Painted metal: brushed streaks and rust spots.
  ok &= Write(dir + "/Metal.png", [](float u, float v) {
    const float streak = Fbm(u * 0.05f, v, 16, 3, 101);
    const float rust = std::max(0.0f, Fbm(u, v, 8, 5, 102) - 0.64f) * 1.5f;
    const Rgb paint{0.80f + 0.12f * streak, 0.80f + 0.12f * streak, 0.82f + 0.12f * streak};
    return Mix(paint, Rgb{0.62f, 0.42f, 0.28f}, std::min(rust, 1.0f));
  });
  return ok ? 0 : 1;
}

// Text layout with the CJK font: glyphs, wrapping, alignment, and glyphs drawn in a capture.

#include "engine/render/text.h"

#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

struct TextWorld {
  eng::World world;
  eng::Renderer* renderer;
  TextWorld() {
    eng::RendererOptions o;
    o.width = 200;
    o.height = 100;
    renderer = &world.AddService<eng::Renderer>(world, o);
  }
  eng::TextEngine& text() { return renderer->text(); }
};

// Starts inside out so that the first glyph sets all four sides; a layout without glyphs leaves it
// that way, min above max.
struct Bounds {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Bounds BoundsOf(const eng::TextLayout& l) {
  Bounds b;
  for (const auto& g : l.glyphs) {
    b.minX = std::min(b.minX, g.min.x);
    b.maxX = std::max(b.maxX, g.max.x);
    b.minY = std::min(b.minY, g.min.y);
    b.maxY = std::max(b.maxY, g.max.y);
  }
  return b;
}

TEST(Text, ChineseAndLatinGlyphsComeFromTheSystemFont) {
  TextWorld w;
  ASSERT_TRUE(w.text().available()) << "no CJK font";
  eng::TextSettings s;
  s.fontSize = 24;
  s.wrap = false;
  const eng::TextLayout l = w.text().Layout("关卡 12 帧", s);
  EXPECT_EQ(l.missingGlyphs, 0);
  EXPECT_EQ(l.glyphs.size(), 5u);  // spaces have no quad
  EXPECT_EQ(l.lineCount, 1);
  // Glyphs run left to right without overlapping their predecessor's start.
  for (size_t i = 1; i < l.glyphs.size(); ++i) EXPECT_GT(l.glyphs[i].min.x, l.glyphs[i - 1].min.x);
  EXPECT_NEAR(l.extent.x, w.text().Measure("关卡 12 帧", 24).x, 1e-3f);
  EXPECT_GT(w.text().Measure("关卡关卡", 24).x, w.text().Measure("关卡", 24).x * 1.9f);
}

TEST(Text, WrapsAtSpacesAndBetweenChineseCharactersWithinTheBox) {
  TextWorld w;
  ASSERT_TRUE(w.text().available());
  const float cjk = w.text().Measure("一", 20).x;
  struct Case {
    const char* text;
    float boxWidth;
    int lines;
  };
  // Box widths are measured with the font in use. Seven characters at three to a line give 3 + 3 +
  // 1, so three lines. The long word has no space to break at and is split inside, and a newline
  // breaks the line even where there is room.
  for (Case c : {Case{"one two one two", w.text().Measure("one two", 20).x + 1, 2},
                 Case{"一二三四五六七", cjk * 3 + 1, 3}, Case{"first\nsecond", 1000, 2},
                 Case{"unbreakablewordhere", w.text().Measure("unbreak", 20).x, 3}}) {
    eng::TextSettings s;
    s.fontSize = 20;
    s.boxSize = {c.boxWidth, 200};
    const eng::TextLayout l = w.text().Layout(c.text, s);
    EXPECT_EQ(l.lineCount, c.lines) << c.text;
    EXPECT_LE(BoundsOf(l).maxX, c.boxWidth + 2) << c.text;
  }
}

TEST(Text, AlignmentPlacesTheTextInItsBox) {
  TextWorld w;
  ASSERT_TRUE(w.text().available());
  eng::TextSettings s;
  s.fontSize = 20;
  s.boxSize = {300, 100};
  s.alignment = eng::TextAnchor::MiddleCenter;
  Bounds c = BoundsOf(w.text().Layout("居中", s));
  // Centred text has equal margins left and right; for the vertical, minY + maxY is 100 when the
  // middle is at 50.
  EXPECT_NEAR(c.minX, 300 - c.maxX, 2.0f);
  EXPECT_NEAR(c.minY + c.maxY, 100, 4.0f);
  s.alignment = eng::TextAnchor::UpperRight;
  Bounds r = BoundsOf(w.text().Layout("右上", s));
  EXPECT_NEAR(r.maxX, 300, 2.0f);
  // y grows upwards, so the top of the box is 100 and the bottom 0.
  EXPECT_NEAR(r.maxY, 100, 1.0f);
  s.alignment = eng::TextAnchor::LowerLeft;
  Bounds l = BoundsOf(w.text().Layout("左下", s));
  EXPECT_NEAR(l.minX, 0, 2.0f);
  EXPECT_NEAR(l.minY, 0, 1.0f);
}

TEST(Text, BrokenUtf8DecodesToReplacementCharacters) {
  // The byte 0xff cannot occur in UTF-8. The literal is split in two because "\xffb" would be read
  // as one longer hex escape.
  EXPECT_EQ(eng::DecodeUtf8("a\xff"
                            "b"),
            U"a\uFFFDb");
  // These are the first two bytes of a three-byte character; each gives its own replacement, not
  // one for the pair.
  EXPECT_EQ(eng::DecodeUtf8("\xe4\xbd"), U"\uFFFD\uFFFD");
  EXPECT_EQ(eng::DecodeUtf8("狙"), U"狙");
}

TEST(Text, DrawnGlyphsColourTheirPixelsAndNothingElse) {
  TextWorld w;
  ASSERT_TRUE(w.text().available());
  eng::TextSettings s;
  s.fontSize = 28;
  s.boxSize = {200, 100};
  s.alignment = eng::TextAnchor::MiddleCenter;
  const eng::TextLayout l = w.text().Layout("狙击", s);
  // Drawn at the origin, so the layout's coordinates are the image's pixels and its bounds can be
  // used as they are.
  w.renderer->DrawText(l, {0, 0}, {1, 1, 0, 1}, 0);
  eng::Image img = w.renderer->RenderImage(1);
  const Bounds b = BoundsOf(l);
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const eng::Color c = img.PixelAt(x, y);
      // The text is yellow, so a high red channel marks its pixels; fainter edge pixels below 0.5
      // are passed over.
      if (c.r < 0.5f) continue;
      const bool in = x >= b.minX - 1 && x <= b.maxX && y >= b.minY - 1 && y <= b.maxY;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 80);
  EXPECT_EQ(outside, 0);
}

}  // namespace

#pragma once
/// Text: a TrueType font (a CJK font found on the system, or the one the options name), glyphs
/// rasterised on demand into atlas textures of the renderer, and layout of UTF-8 text into
/// glyph quads inside a box with alignment and word wrap. Works headless.
///
/// Positions are pixels relative to the box's bottom-left corner, +Y up.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render.h"

namespace eng {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextSettings {
  /// Font size in pixels (the line height is about 1.3 times this).
  float fontSize = 32.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Box size in pixels; with `wrap`, lines break at the box width (between words, or between
  /// any two CJK characters).
  Vec2 boxSize{0.0f, 0.0f};
  bool wrap = true;
  /// Multiple of the font's line height.
  float lineSpacing = 1.0f;
};

struct PlacedGlyph {
  Vec2 min;  ///< bottom-left corner, box-relative pixels
  Vec2 max;  ///< top-right corner
  Vec2 uvMin;
  Vec2 uvMax;
  TextureId texture = 0;
  uint32_t codepoint = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  /// Size of the laid-out text (widest line, all lines).
  Vec2 extent{0.0f};
  int lineCount = 0;
  /// Characters the font has no glyph for (drawn as nothing).
  int missingGlyphs = 0;
};

class TextEngine {
 public:
  TextEngine(Renderer& renderer, std::string fontPath, int fontIndex);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  /// False when no font could be opened (text then lays out as nothing; logged once).
  bool available();
  /// The font file in use ("" when none).
  const std::string& fontPath() const { return fontPath_; }

  TextLayout Layout(std::string_view utf8, const TextSettings& settings);
  /// Width and height of a single line of text at `fontSize`.
  Vec2 Measure(std::string_view utf8, float fontSize);
  /// Line height in pixels at `fontSize`.
  float LineHeight(float fontSize);

  /// The first usable CJK font on this system ("" if none).
  static std::string FindSystemFont();

 private:
  struct Glyph {
    bool present = false;
    int advance = 0;
    int width = 0;  // bitmap size
    int height = 0;
    TextureId texture = 0;
    Vec2 uvMin{0.0f}, uvMax{0.0f};
  };
  struct SizedFont;
  SizedFont* FontAt(float fontSize);
  const Glyph& GlyphOf(SizedFont& f, uint32_t codepoint);
  bool Place(int w, int h, TextureId& tex, int& x, int& y);

  Renderer& renderer_;
  std::string fontPath_;
  int fontIndex_;
  bool opened_ = false;
  bool triedOpen_ = false;
  std::map<int, std::unique_ptr<SizedFont>> fonts_;
  struct Page {
    TextureId texture;
    int cursorX = 0, cursorY = 0, rowHeight = 0;
  };
  std::vector<Page> pages_;
};

/// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view s);

}  // namespace eng

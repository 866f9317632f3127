/*
 * Turns UTF-8 text into positioned, textured glyph quads, using SDL_ttf to draw the characters.
 * Layout decodes the string, fetches the font for the rounded size, breaks the text into lines and
 * places the glyphs in a box whose y axis points up. Glyphs are rendered the first time they are
 * asked for, packed into shared texture pages and cached per size, so later layouts reuse them.
 * The font library starts on the first request, and if that fails, layouts come back empty.
 */
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"

namespace eng {

namespace {
// Side of a square page in pixels; one page takes 1024 * 1024 * 4 bytes, or 4 MiB.
constexpr int kPageSize = 1024;
// The gap keeps filtered sampling at a glyph's edge from picking up its neighbour.
constexpr int kPadding = 1;

// Decides where Layout may break a line: characters in these ranges stand alone, others join into
// words. U+3000, the wide space, falls in the first range, so it is not dropped at a break as ' '
// is.
bool IsCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}
}  // namespace

// Malformed input never stops the decoding: a bad byte gives U+FFFD and reading resumes at the
// next byte. For the bytes C3 A9, the lead gives 3 and the result is (3 << 6) | 0x29 = 0xE9.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length. 0 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skipping a single byte, not len, saves valid characters after a broken start: E4 41 42
      // gives U+FFFD, A, B.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(len);
  }
  return out;
}

// Owns the font handle of one pixel size and the glyphs made from it. The glyph map must keep its
// elements in place, since GlyphOf hands out references into it.
struct TextEngine::SizedFont {
  TTF_Font* font = nullptr;
  int height = 0;
  int lineSkip = 0;
  std::map<uint32_t, Glyph> glyphs;
  ~SizedFont() {
    if (font) TTF_CloseFont(font);
  }
};

TextEngine::TextEngine(Renderer& renderer, std::string fontPath, int fontIndex)
    : renderer_(renderer), fontPath_(std::move(fontPath)), fontIndex_(fontIndex) {}

TextEngine::~TextEngine() {
  // Fonts have to be closed before TTF_Quit, so they are released here and not left to member
  // destruction.
  fonts_.clear();
  if (opened_) TTF_Quit();
}

std::string TextEngine::FindSystemFont() {
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/arphic/uming.ttc",
  };
  // The error_code overload reports an unreadable path as "not a file" instead of throwing.
  std::error_code ec;
  for (const char* p : kCandidates)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return "";
}

bool TextEngine::available() {
  if (!triedOpen_) {
    // Set before trying, so that a failure is warned about once and not retried.
    triedOpen_ = true;
    if (fontPath_.empty()) fontPath_ = FindSystemFont();
    if (fontPath_.empty()) {
      log::Warning("Text: no CJK font found on this system; text is not drawn");
    } else if (TTF_Init() != 0) {
      log::Warning(std::string("Text: cannot start the font library: ") + TTF_GetError());
    } else {
      // Set before the probe, because the destructor must call TTF_Quit even if the font file
      // turns out to be bad.
      opened_ = true;
      // Probe the file once so that a bad setting is reported at once.
      TTF_Font* probe = TTF_OpenFontIndex(fontPath_.c_str(), 16, fontIndex_);
      if (!probe) {
        log::Warning("Text: cannot open the font \"" + fontPath_ + "\": " + TTF_GetError());
        // The empty path is what makes available() return false from now on.
        fontPath_.clear();
      } else {
        TTF_CloseFont(probe);
      }
    }
  }
  return opened_ && !fontPath_.empty();
}

// Sizes are rounded to whole pixels, so 15.6 and 16.2 share the font at 16. Returns null without a
// usable font; a failed open is not cached, so the next call tries again.
TextEngine::SizedFont* TextEngine::FontAt(float fontSize) {
  if (!available()) return nullptr;
  const int px = std::clamp(static_cast<int>(std::lround(fontSize)), 1, 512);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<SizedFont>();
  f->font = TTF_OpenFontIndex(fontPath_.c_str(), px, fontIndex_);
  if (!f->font) {
    log::Warning("Text: cannot open the font at size " + std::to_string(px) + ": " +
                 TTF_GetError());
    return nullptr;
  }
  f->height = TTF_FontHeight(f->font);
  f->lineSkip = TTF_FontLineSkip(f->font);
  // Taken before the move. The object lives on the heap, so the pointer stays good while the map
  // grows.
  SizedFont* raw = f.get();
  fonts_.emplace(px, std::move(f));
  return raw;
}

// Fills a page in rows from left to right. At cursorX = 1000 a glyph 30 wide would reach 1031 with
// padding, so it starts a new row below the tallest glyph of the current one. Just the last page
// is tried; the second attempt uses the page added by the first.
bool TextEngine::Place(int w, int h, TextureId& tex, int& x, int& y) {
  // Too big even for a fresh page, so adding one would not help.
  if (w + kPadding > kPageSize || h + kPadding > kPageSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!pages_.empty()) {
      Page& p = pages_.back();
      if (p.cursorX + w + kPadding > kPageSize) {
        p.cursorX = 0;
        p.cursorY += p.rowHeight + kPadding;
        p.rowHeight = 0;
      }
      if (p.cursorY + h + kPadding <= kPageSize) {
        x = p.cursorX;
        y = p.cursorY;
        tex = p.texture;
        p.cursorX += w + kPadding;
        p.rowHeight = std::max(p.rowHeight, h);
        return true;
      }
    }
    std::vector<uint8_t> clear(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    // White with zero alpha: filtering at a glyph's edge then fades the alpha without darkening
    // the colour.
    for (size_t i = 0; i < clear.size(); i += 4) clear[i] = clear[i + 1] = clear[i + 2] = 255;
    pages_.push_back({renderer_.CreateTexture(kPageSize, kPageSize, clear.data())});
  }
  return false;
}

// The result is cached even when the font lacks the character, with present false, so the font is
// asked once per size and code point.
const TextEngine::Glyph& TextEngine::GlyphOf(SizedFont& f, uint32_t cp) {
  auto it = f.glyphs.find(cp);
  if (it != f.glyphs.end()) return it->second;
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphIsProvided32(f.font, cp) &&
      TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
    g.present = true;
    g.advance = advance;
    // Blanks keep texture 0: they move the pen, but Layout places no quad for them.
    if (cp != ' ' && cp != '\t' && cp != 0x3000) {
      SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255});
      if (s) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (conv) {
          TextureId tex = 0;
          int x = 0, y = 0;
          // If the glyph does not fit a page, it stays without a texture but keeps its advance, so
          // the text around it does not shift.
          if (Place(conv->w, conv->h, tex, x, y)) {
            std::vector<uint8_t> px(static_cast<size_t>(conv->w) * static_cast<size_t>(conv->h) *
                                    4);
            SDL_LockSurface(conv);
            for (int r = 0; r < conv->h; ++r) {
              // Surface rows may be padded, so they are stepped by pitch, while the upload buffer
              // is packed tightly.
              const auto* row = static_cast<const uint8_t*>(conv->pixels) + r * conv->pitch;
              for (int c = 0; c < conv->w; ++c) {
                uint8_t* o = &px[(static_cast<size_t>(r) * static_cast<size_t>(conv->w) +
                                  static_cast<size_t>(c)) *
                                 4];
                o[0] = o[1] = o[2] = 255;
                o[3] = row[c * 4 + 3];
              }
            }
            SDL_UnlockSurface(conv);
            renderer_.UpdateTexture(tex, x, y, conv->w, conv->h, px.data());
            g.texture = tex;
            g.width = conv->w;
            g.height = conv->h;
            // Bottom-left and top-right corners in image coordinates (v down).
            g.uvMin = {static_cast<float>(x) / kPageSize,
                       static_cast<float>(y + conv->h) / kPageSize};
            // v runs down the page, so the top corner has the smaller v. A glyph of 10 x 20 at (0,
            // 0) gets uvMin (0, 20/1024) and uvMax (10/1024, 0).
            g.uvMax = {static_cast<float>(x + conv->w) / kPageSize,
                       static_cast<float>(y) / kPageSize};
            // The rendered surface starts at the glyph's left bearing when that is negative.
            g.advance = advance;
          }
          SDL_FreeSurface(conv);
        }
      }
    }
  }
  return f.glyphs.emplace(cp, g).first->second;
}

float TextEngine::LineHeight(float fontSize) {
  SizedFont* f = FontAt(fontSize);
  return f ? static_cast<float>(f->lineSkip) : 0.0f;
}

Vec2 TextEngine::Measure(std::string_view utf8, float fontSize) {
  // Without wrapping the extent does not depend on the box, so no box size is needed.
  TextSettings s;
  s.fontSize = fontSize;
  s.wrap = false;
  return Layout(utf8, s).extent;
}

TextLayout TextEngine::Layout(std::string_view utf8, const TextSettings& settings) {
  TextLayout out;
  SizedFont* f = FontAt(settings.fontSize);
  if (!f) return out;
  const std::u32string text = DecodeUtf8(utf8);
  const float boxW = settings.boxSize.x;
  const bool wrap = settings.wrap && boxW > 0;

  struct Line {
    size_t begin, end;  // [begin, end) in text
    float width;
  };
  auto advanceOf = [&](size_t k) { return static_cast<float>(GlyphOf(*f, text[k]).advance); };
  // Counts occurrences, not distinct characters: the same missing character used twice adds 2.
  for (char32_t c : text)
    if (c != '\n' && !GlyphOf(*f, c).present) ++out.missingGlyphs;

  // Greedy breaking over units: a CJK character, a run of spaces, or a word.
  std::vector<Line> lines;
  // i is the start of the next unit, lineBegin the start of the open line, and penX the width from
  // lineBegin to i.
  size_t i = 0;
  size_t lineBegin = 0;
  float penX = 0;
  while (true) {
    // The newline belongs to neither line. The end of the text also closes a line, so empty text
    // still gives one, and a final newline gives an empty last line.
    if (i == text.size() || text[i] == '\n') {
      lines.push_back({lineBegin, i, penX});
      if (i == text.size()) break;
      lineBegin = ++i;
      penX = 0;
      continue;
    }
    size_t unitEnd = i + 1;
    if (text[i] == ' ') {
      while (unitEnd < text.size() && text[unitEnd] == ' ') ++unitEnd;
    } else if (!IsCjk(text[i])) {
      while (unitEnd < text.size() && text[unitEnd] != ' ' && text[unitEnd] != '\n' &&
             !IsCjk(text[unitEnd]))
        ++unitEnd;
    }
    float unitW = 0;
    for (size_t k = i; k < unitEnd; ++k) unitW += advanceOf(k);
    // In a box of 100 with the pen at 80, a unit of 30 does not fit, while one of exactly 20 does.
    if (wrap && penX + unitW > boxW) {
      if (text[i] == ' ') {
        // Spaces at a break are dropped.
        lines.push_back({lineBegin, i, penX});
        i = lineBegin = unitEnd;
        penX = 0;
        continue;
      }
      // Closes the line before this word. i stays put, so the word is measured again at the start
      // of the next line.
      if (i > lineBegin) {
        lines.push_back({lineBegin, i, penX});
        lineBegin = i;
        penX = 0;
        continue;
      }
      // A word wider than the box: break it between characters.
      size_t k = i;
      // The k == i test takes at least one character even if it is wider than the box; without it
      // the loop would never advance. With a box of 25 and advances of 10, two characters fit per
      // line.
      float w = 0;
      while (k < unitEnd && (k == i || w + advanceOf(k) <= boxW)) w += advanceOf(k++);
      lines.push_back({lineBegin, k, w});
      i = lineBegin = k;
      penX = 0;
      continue;
    }
    penX += unitW;
    i = unitEnd;
  }

  const float lineH = static_cast<float>(f->lineSkip) * settings.lineSpacing;
  // The last line counts with the font's height instead of the line step: three lines of step 20
  // and height 18 give 58.
  const float total = lineH * static_cast<float>(lines.size() - 1) + static_cast<float>(f->height);
  const float boxH = settings.boxSize.y;
  // The alignment value is read as a 3 x 3 grid, row by row from the top left: 5 gives column 2
  // and row 1, so right and middle.
  const int col = static_cast<int>(settings.alignment) % 3;
  const int row = static_cast<int>(settings.alignment) / 3;
  // Upper edge of the first line, with y up. For a box height of 100 and a total of 58, the rows
  // give 100, 79 and 58.
  float top = row == 0 ? boxH : row == 1 ? (boxH + total) * 0.5f : total;
  out.lineCount = static_cast<int>(lines.size());
  float widest = 0;
  for (const Line& l : lines) {
    // Trailing spaces do not count for alignment.
    float width = l.width;
    for (size_t k = l.end; k > l.begin && text[k - 1] == ' '; --k)
      width -= static_cast<float>(GlyphOf(*f, ' ').advance);
    widest = std::max(widest, width);
    float x = col == 0 ? 0 : col == 1 ? (boxW - width) * 0.5f : boxW - width;
    // Whole-pixel positions keep glyph texels lined up with screen pixels, so the text stays
    // sharp.
    x = std::round(x);
    const float lineTop = std::round(top);
    for (size_t k = l.begin; k < l.end; ++k) {
      const Glyph& g = GlyphOf(*f, text[k]);
      if (g.texture != 0) {
        PlacedGlyph pg;
        pg.min = {x, lineTop - static_cast<float>(g.height)};
        pg.max = {x + static_cast<float>(g.width), lineTop};
        pg.uvMin = g.uvMin;
        pg.uvMax = g.uvMax;
        pg.texture = g.texture;
        pg.codepoint = text[k];
        out.glyphs.push_back(pg);
      }
      x += static_cast<float>(g.advance);
    }
    top -= lineH;
  }
  out.extent = {widest, lines.empty() ? 0 : total};
  return out;
}

}  // namespace eng

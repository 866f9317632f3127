/*
 * Passes log lines on and makes outside text fit to be logged. The three level functions go
 * through Write, which consults one process-wide state: the echo switch, the lowest echoed level
 * and the list of open captures. A capture puts itself on that list when constructed and takes
 * itself off when destroyed, so Write can append to it directly. Excerpt uses none of this state;
 * callers pass its result on as the text of a line.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
struct LogState {
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
  std::vector<LogCapture*> captures;
};
// Built on first use, so a line logged while other globals are still being constructed finds the
// state ready.
LogState& State() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "I ";
    case LogLevel::Warning:
      return "W ";
    case LogLevel::Error:
      return "E ";
  }
  return "? ";
}
}  // namespace

namespace log {
void Write(LogLevel level, std::string_view text) {
  auto& s = State();
  if (s.echo && level >= s.echoLevel) {
    // A string_view has no terminator, so its length goes in as the precision that bounds the
    // read.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  // Outside the echo test: muting stderr or raising the echo level takes nothing away from
  // captures.
  for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
}
void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}
namespace {
/// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when
/// the first byte does not start one (overlong forms and surrogates included).
int DecodeUtf8(std::string_view s, char32_t& cp) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // Reads the first byte unchecked, so the text must not be empty; Excerpt calls this only while
  // text remains.
  const unsigned char c = b(0);
  int n = 0;
  char32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < static_cast<size_t>(n)) return 0;
  for (int i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // The lead byte ranges alone do not exclude every bad form: E0 80 80 passes them but decodes to
  // 0, below the minimum of 0x800 for three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}
}  // namespace

std::string Excerpt(std::string_view text) {
  constexpr int kMark = 1;  // "…"
  std::string out;
  int chars = 0;
  // Where the output stood when it last had room for the mark after it.
  size_t cutBytes = 0;
  std::string piece;
  while (!text.empty()) {
    piece.clear();
    char32_t cp = 0;
    int n = DecodeUtf8(text, cp);
    int width = 1;
    if (n == 0) {
      AppendHex(piece, "\\x", static_cast<unsigned char>(text[0]), 2);
      // Only the one bad byte is consumed, so decoding resumes at the very next byte.
      n = 1;
      width = 4;
    } else if (cp == '\n' || cp == '\r' || cp == '\t') {
      piece = cp == '\n' ? "\\n" : cp == '\r' ? "\\r" : "\\t";
      width = 2;
    } else if (cp < 0x20 || cp == 0x7F) {
      AppendHex(piece, "\\x", static_cast<unsigned>(cp), 2);
      width = 4;
    } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      AppendHex(piece, "\\u", static_cast<unsigned>(cp), 4);
      width = 6;
    } else {
      piece.assign(text.data(), static_cast<size_t>(n));
    }
    // A piece is added whole or not at all, so an escape is never split. With 200 plain characters
    // cutBytes stays at 199; a 201st cuts back to there and adds the mark, 200 in all.
    if (chars + width > kExcerptCharacters) {
      out.resize(cutBytes);
      out += "\u2026";
      return out;
    }
    out += piece;
    chars += width;
    if (chars <= kExcerptCharacters - kMark) cutBytes = out.size();
    text.remove_prefix(static_cast<size_t>(n));
  }
  return out;
}

bool SetEchoToStderr(bool echo) {
  bool old = State().echo;
  State().echo = echo;
  return old;
}
void SetEchoLevel(LogLevel level) {
  State().echoLevel = level;
}
}  // namespace log

LogCapture::LogCapture() {
  State().captures.push_back(this);
}
LogCapture::~LogCapture() {
  // Removal is by address, so captures may close in any order.
  std::erase(State().captures, this);
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
// Counts matching lines, not occurrences: a line that holds the text twice counts once.
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}
std::string LogCapture::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += Prefix(l.level);
    out += l.text;
    out += '\n';
  }
  return out;
}

}  // namespace eng

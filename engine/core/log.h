#pragma once
/// The game's log: information, warning and error lines, written exactly as given (UTF-8).
///
/// Lines go to stderr (unless muted) and to every open `LogCapture`, which tests use to read what
/// was logged.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
/// Stops echoing to stderr (lines still reach captures). Returns the previous state.
bool SetEchoToStderr(bool echo);
/// Only lines at this level or above are echoed to stderr.
void SetEchoLevel(LogLevel level);

/// Most characters (code points) `Excerpt` returns.
inline constexpr int kExcerptCharacters = 200;
/// A text from outside (a reply body, a server's error text) made fit for one log line: control
/// characters (C0, DEL, C1, U+2028 and U+2029) are written as escapes ("\n", "\r", "\t",
/// "\x1b", "\u0085"), bytes that are not UTF-8 as "\xNN", and a text longer than
/// `kExcerptCharacters` characters is cut at a character boundary and ends with "…". The result
/// has at most `kExcerptCharacters` characters, escapes counted as written. Log remote texts only
/// through it, so that a reply cannot forge log lines or flood the log.
std::string Excerpt(std::string_view text);
}  // namespace log

/// Records every line logged while it exists. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True if some line at `level` contains `text`.
  bool Contains(std::string_view text, LogLevel level) const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  /// All lines, one per line, prefixed with "I ", "W " or "E ".
  std::string Text() const;
  void Clear() { lines_.clear(); }

 private:
  friend void log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace eng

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

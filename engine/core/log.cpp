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
LogState& State() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "I ";
    case LogLevel::Warning: return "W ";
    case LogLevel::Error: return "E ";
  }
  return "? ";
}
}  // namespace

namespace log {
void Write(LogLevel level, std::string_view text) {
  auto& s = State();
  if (s.echo && level >= s.echoLevel) {
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
bool SetEchoToStderr(bool echo) {
  bool old = State().echo;
  State().echo = echo;
  return old;
}
void SetEchoLevel(LogLevel level) { State().echoLevel = level; }
}  // namespace log

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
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

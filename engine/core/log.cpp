#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/assert.h"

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

// Assertions (engine/core/assert.h): reported through the log, so they live with it. ----------

namespace {
std::atomic<AssertHandler>& InstalledHandler() {
  static std::atomic<AssertHandler> handler{&DefaultAssertHandler};
  return handler;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  return InstalledHandler().exchange(handler ? handler : &DefaultAssertHandler);
}

void DefaultAssertHandler(const AssertFailure& f) {
  log::Error(std::string("assertion failed: ") + f.condition + ": " + f.message + " (" + f.file +
             ":" + std::to_string(f.line) + ")");
#ifndef NDEBUG
  std::abort();
#endif
}

namespace detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  InstalledHandler().load()(AssertFailure{condition, message, file, line});
}
}  // namespace detail

}  // namespace eng

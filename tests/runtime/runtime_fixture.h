#pragma once
/// Small helpers the runtime tests share: a scratch folder and a quiet log.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace runtime_test {

/// A folder of its own under the temp folder ("scopeshot-<prefix>-<name>-<pid>"), empty at the
/// start and removed at the end.
struct TempFolder {
  TempFolder(const std::string& prefix, const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("scopeshot-" + prefix + "-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

/// Keeps the log off stderr for its lifetime and captures what is logged meanwhile.
struct QuietLog {
  QuietLog() : echo(eng::log::SetEchoToStderr(false)) {}
  ~QuietLog() { eng::log::SetEchoToStderr(echo); }
  bool echo;
  eng::LogCapture log;
};

}  // namespace runtime_test

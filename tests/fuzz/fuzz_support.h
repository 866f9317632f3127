#pragma once
// Shared pieces of the fuzz targets: a scratch folder for inputs that the code under test
// reads from files, and a quiet log (the targets call code that logs every rejected input).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace fuzz {

/// A folder of this process under the temporary folder, made once and removed at exit.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("scopeshot-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 std::filesystem::remove_all(folder, ec);
                               }),
                               true);
  (void)cleanup;
  return folder;
}

/// Writes `size` bytes to `name` in the scratch folder and returns its path.
inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path p = ScratchFolder() / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p.string();
}

/// A copy of the game's assets in the scratch folder, made once, so that an input file placed
/// there finds the shipped templates and data assets it names.
inline std::string ScratchAssets() {
  static const std::string root = [] {
    const std::filesystem::path p = ScratchFolder() / "assets";
    std::filesystem::copy(SCOPESHOT_ASSETS, p, std::filesystem::copy_options::recursive);
    return p.string();
  }();
  return root;
}

/// Keeps the log off stderr.
inline void QuietLog() {
  static const bool once = (eng::log::SetEchoToStderr(false), true);
  (void)once;
}

}  // namespace fuzz

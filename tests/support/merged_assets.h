#pragma once
/// For test programs: one folder, made once per process under the temp folder, that holds the
/// game's assets and a test area's fixtures as "Fixtures/" (links into the source tree), so
/// that a test world loads the shipped templates and its own scenes side by side. The folder is
/// removed when the process ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

/// The folder for `tag` (a word that tells the test programs' folders apart), with `fixtures`
/// linked as "Fixtures/".
inline std::string MergedAssetsRoot(const std::string& tag, const std::string& fixtures) {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path;
    Folder(const std::string& t, const std::string& f) {
      path = fs::temp_directory_path() / ("scopeshot-" + t + "-" + std::to_string(::getpid()));
      fs::remove_all(path);
      fs::create_directories(path);
      for (const auto& entry : fs::directory_iterator(SCOPESHOT_ASSETS))
        fs::create_symlink(entry.path(), path / entry.path().filename());
      fs::create_directory_symlink(f, path / "Fixtures");
    }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static Folder folder(tag, fixtures);
  return folder.path.string();
}

}  // namespace testsupport

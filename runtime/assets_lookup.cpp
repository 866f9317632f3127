/*
 * Picks the asset folder from candidates in a fixed order, the first match ending the search. A
 * command-line or environment path is returned without looking for a scene list.
 */
#include "runtime/assets_lookup.h"

#include <cstdlib>
#include <system_error>

namespace runtime {

namespace {
bool HoldsSceneList(const std::filesystem::path& dir) {
  std::error_code ec;
  // With `ec`, an unreadable folder counts as having no list instead of throwing.
  return std::filesystem::is_regular_file(dir / "scenes.json", ec);
}
}  // namespace

std::filesystem::path FindAssets(const std::string& given,
                                 const std::filesystem::path& executable) {
  namespace fs = std::filesystem;
  if (!given.empty()) return given;
  if (const char* env = std::getenv("SCOPESHOT_ASSETS"); env && *env) return env;
  const fs::path bin = executable.parent_path();
  if (const fs::path installed = bin.parent_path() / "share" / "scopeshot";
      HoldsSceneList(installed))
    return installed;
  // For /a/bin/game this tries /a/bin/assets, /a/assets, then /assets.
  for (fs::path dir = bin; !dir.empty(); dir = dir.parent_path()) {
    if (HoldsSceneList(dir / "assets")) return dir / "assets";
    // The root is its own parent, so without this break the loop would never end.
    if (dir == dir.parent_path()) break;
  }
#ifdef SCOPESHOT_SOURCE_ASSETS
  if (HoldsSceneList(SCOPESHOT_SOURCE_ASSETS)) return SCOPESHOT_SOURCE_ASSETS;
#endif
  return "assets";
}

std::filesystem::path ExecutablePath(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0 ? argv0 : "", ec);
  return exe;
}

}  // namespace runtime

#pragma once
/// Where the game's asset files are. The first of these that holds a scene list
/// ("scenes.json") wins:
/// 1. the folder given on the command line (`--assets`), taken as it is;
/// 2. the environment variable SCOPESHOT_ASSETS;
/// 3. an installed game: `<prefix>/share/scopeshot` beside `<prefix>/bin/<executable>`;
/// 4. a build inside the source tree: the first folder "assets" up from the executable;
/// 5. a build folder anywhere else: the assets of the source tree it was built from.
/// Without any, "assets" of the working folder (the game then reports that it cannot read
/// its scene list there).

#include <filesystem>
#include <string>

namespace runtime {

/// The assets folder for an executable at `executable` (an absolute path), given `given` on the
/// command line (empty: none).
std::filesystem::path FindAssets(const std::string& given, const std::filesystem::path& executable);

/// The path of the running executable (from /proc/self/exe, else `argv0` made absolute).
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace runtime

// levelcheck: checks the game's level scenes (every level of the scene list, or the files named)
// and prints one line per problem, naming the file and the object. Exit status 1 when any level
// has a problem, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/levelcheck/levelcheck.h"

int main(int argc, char** argv) {
  std::string assets = std::getenv("SCOPESHOT_ASSETS") ? std::getenv("SCOPESHOT_ASSETS") : "assets";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: levelcheck [--assets DIR] [SCENE...]\n"
          "Checks level scenes (resource paths such as Scenes/Level03; every level of the scene\n"
          "list when none is named): references, enemies' heads and bones, walkers inside\n"
          "`characters`, and that every enemy can be reached from the muzzle.\n");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "levelcheck: unknown argument \"%s\"\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::string error;
    if (!levelcheck::LevelFiles(assets, files, error)) {
      std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
      return 2;
    }
  }
  int bad = 0;
  for (const std::string& file : files) {
    const std::vector<levelcheck::Problem> problems = levelcheck::CheckLevel(assets, file);
    for (const levelcheck::Problem& p : problems)
      std::printf("%s\n", levelcheck::Format(p).c_str());
    if (problems.empty())
      std::printf("%s: ok\n", file.c_str());
    else
      ++bad;
  }
  std::printf("%d of %zu levels pass\n", static_cast<int>(files.size()) - bad, files.size());
  return bad == 0 ? 0 : 1;
}

// The game executable: everything it does is the runtime's game run.

#include <string>
#include <vector>

#include "runtime/game.h"

int main(int argc, char** argv) {
  return runtime::RunGame(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
}

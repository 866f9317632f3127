// A scene file, loaded and made live as the game loads a level, then one frame.
#include <cstdint>
#include <string>

#include "engine/core/world.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string root = fuzz::ScratchAssets();
  fuzz::WriteScratch("assets/Scenes/Fuzz.json", data, size);
  eng::World world({root, 1});
  world.SetSceneList({{"Fuzz", "Scenes/Fuzz"}});
  if (world.LoadSceneNow(0)) world.Frame(1.0 / 60.0);
  return 0;
}

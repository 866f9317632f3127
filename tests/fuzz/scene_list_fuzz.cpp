// The ordered scene list.
#include <cstdint>
#include <string>

#include "engine/core/world.h"
#include "tests/fuzz/fuzz_support.h"

// Writes the input bytes out as the scene list, loads it, and looks up one scene by name if
// loading succeeded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  fuzz::WriteScratch("scenes.json", data, size);
  eng::World world({fuzz::ScratchFolder().string(), 1});
  if (world.LoadSceneList("scenes")) (void)world.SceneIndexOf("Start");
  return 0;
}

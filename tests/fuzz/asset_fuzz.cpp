// A template or data-asset file, read through the asset store: a text naming a "type" is read
// as a data asset, any other as a template.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string root = fuzz::ScratchAssets();
  fuzz::WriteScratch("assets/Fuzz.json", data, size);
  eng::World world({root, 1});
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find("\"type\"") != std::string_view::npos)
    world.assets().LoadData("Fuzz", nullptr, error);
  else
    world.assets().LoadTemplate("Fuzz", error);
  return 0;
}

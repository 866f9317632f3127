// A scripted-input file.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  eng::ScriptedInput script;
  std::string error;
  if (script.Parse(std::string_view(reinterpret_cast<const char*>(data), size), error))
    (void)script.lastFrame();
  return 0;
}

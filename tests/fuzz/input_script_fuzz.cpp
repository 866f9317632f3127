// A scripted-input file, read as a script and as a recording to replay (exactly).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  eng::ScriptedInput script;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (script.Parse(text, error)) (void)script.lastFrame();
  eng::ScriptedInput recording;
  if (recording.Parse(text, error, /*exact=*/true)) (void)recording.lastFrame();
  return 0;
}

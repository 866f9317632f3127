// The remote switch reply.
#include <cstdint>
#include <string>

#include "ads/switch_limits.h"
#include "tests/fuzz/fuzz_support.h"

// Copies the input bytes into a string and parses them into a fresh SwitchReply whose values are
// then dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string body(reinterpret_cast<const char*>(data), size);
  SwitchReply values;
  ParseSwitchReply(body, values);
  return 0;
}

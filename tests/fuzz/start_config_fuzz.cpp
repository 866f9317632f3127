// The body of the remote start-up configuration, read for each channel's member.
#include <cstdint>
#include <string>

#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (int channel : {1, 2, 3}) GameEntry::SaveNetSwitch(body, channel);
  PlatformMessage::mNetSwitch = false;
  return 0;
}

// A settings file ("key = value" lines) against every setting the game declares.
#include <cstdint>
#include <string>

#include "engine/settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string path = fuzz::WriteScratch("settings.txt", data, size);
  eng::SettingValues values;
  std::string error;
  values.LoadFile(path, error);
  return 0;
}

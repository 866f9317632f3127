// A capture.moments file, read against the shipped scene list (scene names are looked up there).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "runtime/capture_moments.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static eng::World* world = [] {
    auto* w = new eng::World({SCOPESHOT_ASSETS, 1});
    w->LoadSceneList("scenes");
    return w;
  }();
  std::vector<runtime::Moment> moments;
  std::string error;
  (void)runtime::ParseMoments(std::string_view(reinterpret_cast<const char*>(data), size), *world,
                              moments, error);
  return 0;
}

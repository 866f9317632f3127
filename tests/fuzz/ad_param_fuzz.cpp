// An advert-parameter file (the parameter object or the special blocking dates), read through
// the asset store as the advert manager reads it.
#include <cstdint>
#include <string>

#include "ads/ad_param.h"
#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "tests/fuzz/fuzz_support.h"

using QVN::ADFrame::AdParamScriptObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  fuzz::WriteScratch("Params.json", data, size);
  eng::World world({fuzz::ScratchFolder().string(), 1});
  std::string error;
  if (auto* so =
          dynamic_cast<AdParamScriptObject*>(world.assets().LoadData("Params", nullptr, error)))
    (void)so->GetAdParam(0);
  return 0;
}

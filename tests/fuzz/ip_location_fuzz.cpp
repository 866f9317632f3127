// The IP-location reply: the city check over every list of blocked cities.
#include <cstdint>
#include <string_view>

#include "ads/ad_limit.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  using QVN::ADFrame::ADLimit;
  using QVN::ADFrame::ADLocalEnum;
  for (ADLocalEnum list : {ADLocalEnum::少量地区屏蔽, ADLocalEnum::少量地区屏蔽加部分屏蔽,
                           ADLocalEnum::大量地区屏蔽, static_cast<ADLocalEnum>(7)})
    (void)ADLimit::MatchesLimitedCity(body, list);
  return 0;
}

// The advertising side of leaving a level: the ad manager behind the level manager's next and
// skip (installed when this library is loaded).

#include "gameplay/level_ads.h"

#include "ads/ad_mgr.h"

namespace QVN::ADFrame {
namespace {

class ADMgrLevelAds final : public gameplay::LevelAds {
 public:
  void ShowNativeBetweenLevels() override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowNative(NativeType::Other, false);
  }
  void ShowReward(fw::EventAction<> reward) override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowReward(std::move(reward));
  }
};

ADMgrLevelAds provider;
[[maybe_unused]] const bool installed = (gameplay::LevelAds::Install(&provider), true);

}  // namespace
}  // namespace QVN::ADFrame

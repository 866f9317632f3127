// The ad manager behind gameplay's advert port.

#include "ads/advert_port.h"

#include "ads/ad_mgr.h"
#include "engine/core/world.h"
#include "gameplay/advert_port.h"

namespace QVN::ADFrame {
namespace {

class ADMgrAdvertPort final : public eng::Service, public gameplay::AdvertPort {
 public:
  void ShowNativeBetweenLevels() override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowNative(NativeType::Other, false);
  }
  void ShowReward(fw::EventAction<> reward) override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowReward(std::move(reward));
  }
};

}  // namespace

void InstallAdvertPort(eng::World& world) {
  if (world.service<gameplay::AdvertPort>()) return;
  auto& port = world.AddService<ADMgrAdvertPort>();
  world.ExposeAs<gameplay::AdvertPort>(port);
}

}  // namespace QVN::ADFrame

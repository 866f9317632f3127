// The ad manager behind the advert port; cleared levels go to behaviour reporting.

#include "ads/advert_port.h"

#include "ads/ad_mgr.h"
#include "ads/game_behavior.h"
#include "engine/core/world.h"
#include "ui/advert_port.h"

namespace QVN::ADFrame {
namespace {

// Keeps no state and looks the manager or reporter up on each call, so it can be installed before
// either exists. A call made while its target is absent is dropped.
class ADMgrAdvertPort final : public eng::Service, public ui::AdvertPort {
 public:
  void ShowNativeBetweenLevels() override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowNative(NativeType::Other, false);
  }
  void ShowPauseNative() override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowNative(NativeType::Pause, false);
  }
  // Without a manager the reward is discarded, not run.
  void ShowReward(fw::EventAction<> reward) override {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowReward(std::move(reward));
  }
  void LevelCleared(int level) override {
    if (GameBehaviorMgr* behavior = GameBehaviorMgr::Instance.get()) behavior->LevelComplete(level);
  }
};

}  // namespace

void InstallAdvertPort(eng::World& world) {
  // Tests the interface, not the concrete class, so another provider that is already exposed stays
  // in place.
  if (world.service<ui::AdvertPort>()) return;
  auto& port = world.AddService<ADMgrAdvertPort>();
  world.ExposeAs<ui::AdvertPort>(port);
}

}  // namespace QVN::ADFrame

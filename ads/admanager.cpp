#include "ads/admanager.h"

#include <memory>

#include "ads/ad_mgr.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "platform/channel_sdk.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(Admanager, "QVN.ADFrame.Admanager")

void Admanager::Reflect(eng::TypeBuilder<Admanager>&) {}

namespace {

constexpr int kEventOnInit = 95;
constexpr int kEventBanner = 3;

/// Sends one common message on a channel through the entry registry. False when the channel
/// has no component there (nothing is sent).
bool SendCommon(int channel, int eventId, const SDKPayload& payload) {
  switch (channel) {
    case PlatformMessage::PLATFORM_OPPO: {
      OPPOSDKComponent* c = GameEntry::OPPOSDK.get();
      if (c) c->OPPOCommon(eventId, payload);
      return c != nullptr;
    }
    case PlatformMessage::PLATFORM_VIVO: {
      VIVOSDKComponent* c = GameEntry::VIVOSDK.get();
      if (c) c->VIVOCommon(eventId, payload);
      return c != nullptr;
    }
    case PlatformMessage::PLATFORM_HUAWEI: {
      HUAWEISDKComponent* c = GameEntry::HUAWEISDK.get();
      if (c) c->HUAWEICommon(eventId, payload);
      return c != nullptr;
    }
    case PlatformMessage::PLATFORM_XiaoMi: {
      XiaoMiSDKComponent* c = GameEntry::XiaoMiSDK.get();
      if (c) c->XiaoMiCommon(eventId, payload);
      return c != nullptr;
    }
    default:
      return false;
  }
}

/// One rewarded request: the bridge and the caller's reward, and whether it has paid out.
struct RewardRequest {
  eng::Ref<Admanager> bridge;
  fw::EventAction<> action;
  bool paid = false;
};

}  // namespace

void Admanager::OnInit(const AdParam& _adParam) {
  eng::log::Info("Admanager OnInit: 广告参数交给原生端");
  const std::string json = ToJson(_adParam);
  switch (_adParam.platform) {
    case Platform::VivoApk: SendCommon(PlatformMessage::PLATFORM_VIVO, kEventOnInit, json); break;
    case Platform::OppoApk: SendCommon(PlatformMessage::PLATFORM_OPPO, kEventOnInit, json); break;
    case Platform::HuaweiApk: SendCommon(PlatformMessage::PLATFORM_HUAWEI, kEventOnInit, json); break;
    case Platform::XiaomiApk: SendCommon(PlatformMessage::PLATFORM_XiaoMi, kEventOnInit, json); break;
    default: break;
  }
}

void Admanager::showBannerAD(const OptText& _bannerId) {
  eng::log::Info("Admanager showBannerAD");
  SendCommon(PlatformMessage::mChannel, kEventBanner, _bannerId);
}

void Admanager::showNativeAD(const OptText& _nativeIds) {
  eng::log::Info("Admanager showNativeAD");
  // Once per request: a repeated report of the same advert is not a second display.
  auto shown = std::make_shared<bool>(false);
  SDKCallback callback(this, [shown](int code) {
    if (code != 1) return;
    if (*shown) {
      eng::log::Info(kNativeAlreadyShown);
      return;
    }
    *shown = true;
    ADMgr::InvokeOnNativeShow();
  });
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (OPPOSDKComponent* c = GameEntry::OPPOSDK.get()) c->OPPOADNativeShow(_nativeIds, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_VIVO:
      if (VIVOSDKComponent* c = GameEntry::VIVOSDK.get()) c->VIVOADNativeShow(_nativeIds, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (HUAWEISDKComponent* c = GameEntry::HUAWEISDK.get())
        c->HUAWEIADNativeShow(_nativeIds, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (XiaoMiSDKComponent* c = GameEntry::XiaoMiSDK.get())
        c->XiaoMiADNativeShow(_nativeIds, std::move(callback));
      break;
    default:
      break;
  }
}

void Admanager::WatchVideo(fw::EventAction<> action, const OptText& _videoId) {
  eng::log::Info("观看视频");
  auto request = std::make_shared<RewardRequest>();
  request->bridge = this;
  request->action = std::move(action);
  // Bound to the bridge: a slot never calls into a bridge that has gone.
  SDKCallback callback(this, [request](int code) {
    if (code != 1) return;
    if (request->paid) {
      eng::log::Info(kRewardAlreadyPaid);
      return;
    }
    request->paid = true;
    if (Admanager* bridge = request->bridge.get()) bridge->videoReward(request->action);
  });
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (OPPOSDKComponent* c = GameEntry::OPPOSDK.get()) c->OPPOADVideoPlay(_videoId, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_VIVO:
      if (VIVOSDKComponent* c = GameEntry::VIVOSDK.get()) c->VIVOADVideoPlay(_videoId, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (HUAWEISDKComponent* c = GameEntry::HUAWEISDK.get())
        c->HUAWEIADVideoPlay(_videoId, std::move(callback));
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (XiaoMiSDKComponent* c = GameEntry::XiaoMiSDK.get())
        c->XiaoMiADVideoPlay(_videoId, std::move(callback));
      break;
    default:
      break;
  }
}

void Admanager::videoReward(const fw::EventAction<>& action) {
  eng::log::Info("激励视频");
  if (action) action();
  // The video was watched, whether or not the reward still had somewhere to go.
  ADMgr::InvokeOnRewardFinish();
}

}  // namespace QVN::ADFrame

#include "ads/admanager.h"

#include <memory>
#include <string>

#include "ads/ad_mgr.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/type_builder.h"
#include "platform/channel_sdk.h"
#include "platform/channels.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(Admanager, "QVN.ADFrame.Admanager")

void Admanager::Reflect(eng::TypeBuilder<Admanager>&) {}

namespace {

/// One rewarded request: the bridge and the caller's reward, and whether it has paid out.
struct RewardRequest {
  // A Ref instead of a raw pointer, so the callback can find out that the component has gone.
  eng::Ref<Admanager> bridge;
  fw::EventAction<> action;
  // Kept in the shared record, not in the lambda, so that copies of the callback see the same
  // flag.
  bool paid = false;
};

}  // namespace

void Admanager::OnInit(const AdParam& _adParam) {
  eng::log::Info("Admanager OnInit: 广告参数交给原生端");
  const std::string json = ToJson(_adParam);
  // To the channel whose package the record's platform names, whatever channel is reported.
  const std::string platform = eng::EnumName(_adParam.platform);
  for (const Channel& channel : Channel::All()) {
    if (!channel.adverts.package || platform != channel.adverts.package) continue;
    if (ChannelSDKComponent* c = channel.adverts.parameters ? channel.component() : nullptr)
      c->Common(channel.adverts.parameters, json);
    break;
  }
}

void Admanager::showBannerAD(const OptText& _bannerId) {
  eng::log::Info("Admanager showBannerAD");
  // The reported channel, where the bridge shows banners; nothing is sent elsewhere.
  const Channel* channel = Channel::Current();
  if (!channel || !channel->adverts.banner) return;
  if (ChannelSDKComponent* c = channel->component()) c->Common(channel->adverts.banner, _bannerId);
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
  const Channel* channel = Channel::Current();
  if (!channel || !channel->adverts.native) return;
  if (ChannelSDKComponent* c = channel->component())
    c->Request(SDKRequest::ADNativeShow, _nativeIds, std::move(callback));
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
  const Channel* channel = Channel::Current();
  if (!channel || !channel->adverts.video) return;
  if (ChannelSDKComponent* c = channel->component())
    c->Request(SDKRequest::ADVideoPlay, _videoId, std::move(callback));
}

void Admanager::videoReward(const fw::EventAction<>& action) {
  eng::log::Info("激励视频");
  if (action) action();
  // The video was watched, whether or not the reward still had somewhere to go.
  ADMgr::InvokeOnRewardFinish();
}

}  // namespace QVN::ADFrame

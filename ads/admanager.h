#pragma once
/// The Android package bridge: numbered messages through the channel components of the entry
/// registry (`GameEntry::OPPOSDK`, `VIVOSDK`, `HUAWEISDK`, `XiaoMiSDK`). Which channels take
/// which adverts, on which events, is their rows' adverts in the channel table
/// (platform/channels.h):
///
/// | request        | channel taken from           | OPPO 1 | VIVO 2 | HUAWEI 3 | XiaoMi 5 | 0, 4, 6, others |
/// |----------------|------------------------------|--------|--------|----------|----------|-----------------|
/// | parameters (95)| the record's `platform`      | 195    | 295    | 395      | 595      | nothing         |
/// | banner         | `PlatformMessage::mChannel`  | 103    | 203    | 303      | 503      | nothing         |
/// | native         | `PlatformMessage::mChannel`  | 104    | 210    | 304      | 504      | nothing         |
/// | rewarded video | `PlatformMessage::mChannel`  | 105    | 205    | 305      | 505      | nothing         |
///
/// The parameters go to `VivoApk` → VIVO, `OppoApk` → OPPO, `HuaweiApk` → HUAWEI, `XiaomiApk` →
/// XiaoMi. A banner or native payload is the unit identifier (absent when the entry is unset).
///
/// A rewarded request pays out at most once: the channel component keeps the request's callback
/// until the next rewarded request and calls it for every reply, so the first reply with result
/// code 1 runs the reward and raises `ADMgr::OnRewardFinish`, and every later reply for that
/// request is only logged. A reward whose owner has gone (say the level manager of a level that
/// was left) runs nothing, but the watched video still raises the event.
///
/// A native request raises `ADMgr::OnNativeShow` when the native part answers its message with
/// result code 1 (the advert is on screen), once per request in the same way; any other code, or
/// no answer, raises nothing. Nothing the native part sends tells a click, so `OnNativeClick` is
/// never raised here.

#include "ads/ad_param.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/event_action.h"

namespace QVN::ADFrame {

class Admanager : public eng::Component {
  ENGINE_COMPONENT(Admanager, eng::Component)

 public:
  /// Logged when a rewarded request that has paid out gets another success reply.
  static constexpr const char* kRewardAlreadyPaid = "激励视频奖励已发放，忽略重复的成功回复";
  /// Logged when a native request that was reported shown is reported shown again.
  static constexpr const char* kNativeAlreadyShown = "原生广告已展示，忽略重复的展示回复";

  /// Hands the parameter record to the native part (event 95 of the record's platform).
  void OnInit(const AdParam& _adParam);
  /// One banner request with one unit.
  void showBannerAD(const OptText& _bannerId);
  /// One native request with one unit; raises `OnNativeShow` once when reported shown.
  void showNativeAD(const OptText& _nativeIds);
  /// One rewarded video; `action` runs once when the channel reports it watched.
  void WatchVideo(fw::EventAction<> action, const OptText& _videoId);
  /// The success step of `WatchVideo`: logs "激励视频", runs `action` if one was given, then
  /// raises `OnRewardFinish`.
  void videoReward(const fw::EventAction<>& action);
};

}  // namespace QVN::ADFrame

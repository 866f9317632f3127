#pragma once
/// The ad manager: the one entry point of the advertising framework for the rest of the game.
///
/// At start it loads the parameters ("广告参数SO", and the special dates "特殊屏蔽SO"), picks
/// one SDK adapter by the platform and one limit strategy by the limit type of the first
/// record, and initialises both; both live on the manager's object, which survives scene
/// changes. Requests and the limit check each one passes:
///
/// | request                                 | limit check before the adapter                   |
/// |-----------------------------------------|--------------------------------------------------|
/// | banner (`ShowBanner`, `LoopBanner`)     | `CanShowBanner`                                  |
/// | native `Other` (`ShowNative`, loop)     | dropped on `HuaweiRpkTest`; else `CanShowOtherNative` |
/// | native `Pause`, `Result`                | none                                             |
/// | rewarded video (`ShowReward`)           | none; the adapter runs the action once, when the |
/// |                                         | video was watched, never otherwise               |
/// | treasure box                            | only answered: `CanShowTreasure`                 |
///
/// | platform                         | adapter        |
/// |----------------------------------|----------------|
/// | VivoRpk                          | VivoRpkSDK     |
/// | VivoApk, OppoApk, HuaweiApk, XiaomiApk | AndroidApkSDK |
/// | OppoRpk                          | OppoRpkSDK     |
/// | HuaweiRpk, HuaweiRpkTest         | HuaweiRpkSDK   |
/// | Kuaishou                         | KwaiSDK        |
/// | XiaomiRpk, Android, others       | none: initialisation stops and is retried on every access |
///
/// Limit type 0 (and any unknown value) → NomalADLimit, 1 → BraskADLimit, 2 → DorsaAdLimit,
/// 3 → KenmuAdLimit; a strategy is made at most once per run.
///
/// The banner and native loops re-arm themselves every `LoopBannerTime` / `LoopNativeTime`
/// seconds of game time (delayed calls of "LoopBanner" / "LoopNative" on the manager), also
/// while the strategy blocks; a second start makes a second chain; a cancel stops every chain.
///
/// Class-wide state (the manager, adapter, strategy, loop flags and events) belongs to the
/// current World (framework/per_world.h): a new World starts from the defaults. A manager made
/// after the World's first one was destroyed starts without adapter, strategy or loops and
/// initialises again. Nothing is made in a World that is ending: `Instance` then returns
/// nullptr and logs it once.
///
/// Everything runs on the main thread; the event lists are besides replaced by compare-and-swap.

#include <atomic>
#include <memory>
#include <vector>

#include "ads/ad_limit.h"
#include "ads/ad_param.h"
#include "ads/ad_sdk.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/event_action.h"
#include "framework/per_world.h"

namespace QVN::ADFrame {

/// A class-wide list of no-argument actions. Subscribing and unsubscribing replace the whole
/// list atomically (read, build, compare-and-swap, retry), so they may be called from any
/// thread; a raise calls a snapshot in subscription order.
class ADEvent {
 public:
  ADEvent() : list_(std::make_shared<const List>()) {}
  ADEvent(const ADEvent&) = delete;
  ADEvent& operator=(const ADEvent&) = delete;

  void Add(fw::EventAction<> action);
  /// Takes out the last-added action equal to `action`; nothing when none is.
  void Remove(const fw::EventAction<>& action);
  ADEvent& operator+=(fw::EventAction<> action) {
    Add(std::move(action));
    return *this;
  }
  ADEvent& operator-=(const fw::EventAction<>& action) {
    Remove(action);
    return *this;
  }
  /// Calls the subscribed actions in order; nothing when there are none.
  void Invoke() const;
  int count() const { return static_cast<int>(list_.load()->size()); }

 private:
  using List = std::vector<fw::EventAction<>>;
  std::atomic<std::shared_ptr<const List>> list_;
};

class ADMgr : public eng::Component {
  ENGINE_COMPONENT(ADMgr, eng::Component)

 public:
  /// Logged when the parameter asset is missing.
  static constexpr const char* kNoParams = "广告参数SO没找到";

  /// The single manager, found in the loaded scenes or made (object "ADMgr") on first use in
  /// the current World; every access retries the initialisation until it has succeeded.
  /// nullptr only when there is no World.
  static ADMgr* Instance();

  // Virtual operations ------------------------------------------------------------------------
  /// Initialisation; returns at once after success.
  virtual void OnInit();
  /// Logs "现在是ANDROID".
  virtual void GetDevices();
  virtual void Login() {}
  virtual void CreateVideoAD() {}

  // Requests ----------------------------------------------------------------------------------
  void ShowBanner();
  void LoopBanner();
  void CancelLoopBanner();
  /// `_hasEyeTip` changes nothing.
  void ShowNative(NativeType _nativeType, bool _hasEyeTip);
  void LoopNative();
  void CancelLoopNative();
  /// Hands the reward to the adapter, which runs it when the video was watched.
  void ShowReward(fw::EventAction<> _rewardSuccess);
  bool CanShowTreasure() const;

  // Instance fields ----------------------------------------------------------------------------
  /// Platform of the active parameter set (`VivoApk` until initialisation).
  ::QVN::ADFrame::Platform Platform = ::QVN::ADFrame::Platform::VivoApk;
  eng::Ref<AdParamScriptObject> adParamSO;
  eng::Ref<SelectedDatesScriptObject> selectedDatesSO;

  // Class-wide fields --------------------------------------------------------------------------
  static inline fw::PerWorld<eng::Ref<ADSDK>> CurSDK;
  static inline fw::PerWorld<eng::Ref<ADLimit>> CurLimit;
  static inline fw::PerWorld<::QVN::ADFrame::ADLimitType> ADLimitType{
      ::QVN::ADFrame::ADLimitType::正常屏蔽};
  /// Seconds of game time between two banners / two `Other` native adverts of a loop.
  static inline fw::PerWorld<float> LoopBannerTime{30};
  static inline fw::PerWorld<float> LoopNativeTime{30};
  static inline fw::PerWorld<bool> HasLoopBanner{false};
  static inline fw::PerWorld<bool> HasLoopNative{false};
  static inline fw::PerWorld<bool> hasInit{false};

  // Events ------------------------------------------------------------------------------------
  // The Android package bridge raises OnRewardFinish when a rewarded video pays out and
  // OnNativeShow when the native part reports a native advert shown; nothing raises the others.
  static inline fw::PerWorld<ADEvent> OnLevelComplete;
  static inline fw::PerWorld<ADEvent> OnBannerShow;
  static inline fw::PerWorld<ADEvent> OnBannerError;
  static inline fw::PerWorld<ADEvent> OnBannerClose;
  static inline fw::PerWorld<ADEvent> OnBannerClick;
  static inline fw::PerWorld<ADEvent> OnNativeShow;
  static inline fw::PerWorld<ADEvent> OnNativeError;
  static inline fw::PerWorld<ADEvent> OnNativeClose;
  static inline fw::PerWorld<ADEvent> OnNativeClick;
  static inline fw::PerWorld<ADEvent> OnRewardShow;
  static inline fw::PerWorld<ADEvent> OnRewardError;
  static inline fw::PerWorld<ADEvent> OnRewardClose;
  static inline fw::PerWorld<ADEvent> OnRewardClick;
  static inline fw::PerWorld<ADEvent> OnRewardFinish;

  static void InvokeOnLevelComplete() { OnLevelComplete->Invoke(); }
  static void InvokeOnBannerShow() { OnBannerShow->Invoke(); }
  static void InvokeOnBannerError() { OnBannerError->Invoke(); }
  static void InvokeOnBannerClose() { OnBannerClose->Invoke(); }
  static void InvokeOnBannerClick() { OnBannerClick->Invoke(); }
  static void InvokeOnNativeShow() { OnNativeShow->Invoke(); }
  static void InvokeOnNativeError() { OnNativeError->Invoke(); }
  static void InvokeOnNativeClose() { OnNativeClose->Invoke(); }
  static void InvokeOnNativeClick() { OnNativeClick->Invoke(); }
  static void InvokeOnRewardShow() { OnRewardShow->Invoke(); }
  static void InvokeOnRewardError() { OnRewardError->Invoke(); }
  static void InvokeOnRewardClose() { OnRewardClose->Invoke(); }
  static void InvokeOnRewardClick() { OnRewardClick->Invoke(); }
  static void InvokeOnRewardFinish() { OnRewardFinish->Invoke(); }

  /// A second manager destroys its own object; the first one initialises.
  void Awake() override;
  void Start() override { GetDevices(); }

 private:
  /// Back to the defaults of a new World, for a manager made after this World's one was
  /// destroyed.
  static void ForgetGoneManager();
  ADSDK* AttachAdapter(::QVN::ADFrame::Platform p);
  ADLimit* AttachStrategy(::QVN::ADFrame::ADLimitType type);

  static inline fw::PerWorld<eng::Ref<ADMgr>> instance;
  static inline fw::PerWorld<bool> refusedLogged;
  bool warnedNoAdapter_ = false;
};

}  // namespace QVN::ADFrame

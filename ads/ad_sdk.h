#pragma once
/// SDK adapters: they turn the ad manager's requests into work for one platform. Every adapter
/// keeps the unit identifier lists of the parameters and rotates through them, one identifier
/// per request (`Rotate`: the next index, wrapping to 0; an empty list drops the request with
/// nothing logged, forwarded or sent).
///
/// | adapter                                          | effect                                      |
/// |--------------------------------------------------|---------------------------------------------|
/// | AndroidApkSDK                                    | rotates, logs, then forwards to its bridge  |
/// |                                                  | `Admanager` (channel messages)              |
/// | HuaweiRpkSDK, OppoRpkSDK, VivoRpkSDK, KwaiSDK     | rotate and log only; a reward never runs    |
///
/// The rewarded rotation moves once at `OnInit` (`CreateVideoAD`), so with two or more
/// identifiers the first rewarded video uses the second one.

#include <vector>

#include "ads/ad_param.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/event_action.h"

namespace QVN::ADFrame {

class Admanager;

class ADSDK : public eng::Component {
  ENGINE_COMPONENT(ADSDK, eng::Component)

 public:
  /// Takes the first parameter record and its five identifier lists, then moves the rewarded
  /// rotation once.
  virtual void OnInit(const AdParamScriptObject* _param);
  /// Does nothing; nobody calls it.
  virtual void Login() {}
  /// Moves the rewarded-video rotation.
  virtual void CreateVideoAD();
  /// Moves the rewarded-video rotation; the base never runs the action.
  virtual void Reward(fw::EventAction<> _rewardSuccess);
  /// Rotates the banner units and logs the one used.
  virtual void ShowBannerAd();
  /// Rotates the units of the kind and logs the one used.
  virtual void ShowNativeAd(NativeType _nativeType);

  /// The first parameter record, kept at `OnInit`.
  AdParam adParam;
  std::vector<OptText> BannerIDS{OptText("")};
  std::vector<OptText> OtherNativeIDS{OptText("")};
  std::vector<OptText> PauseNativeIDS{OptText("")};
  std::vector<OptText> ResultNativeIDS{OptText("")};
  std::vector<OptText> RewardVideoIDS{OptText("")};
  int lastBannerIndex = -1;
  int lastOtherNativeIndex = -1;
  int lastPauseNativeIndex = -1;
  int lastResultNativeIndex = -1;
  int lastRewardIndex = -1;
  /// Unit of the last banner request.
  OptText curBannerId;
  /// Unit of the last native request (any kind).
  OptText curNativeId;

  /// One step of the rotation of `list`: the entry used, or nullptr for an empty list.
  static const OptText* Rotate(const std::vector<OptText>& list, int& lastIndex);

 protected:
  /// The banner step of `ShowBannerAd`; false when the request was dropped.
  bool NextBanner();
  /// The native step of `ShowNativeAd`; false when the request was dropped.
  bool NextNative(NativeType kind);
  /// The rewarded step; the entry used, or nullptr when dropped.
  const OptText* NextReward();
};

/// The Android package adapter: forwards every request to its bridge.
class AndroidApkSDK : public ADSDK {
  ENGINE_COMPONENT(AndroidApkSDK, ADSDK)

 public:
  void OnInit(const AdParamScriptObject* _param) override;
  void CreateVideoAD() override;
  /// Moves the rewarded rotation, then the bridge plays the video with that unit.
  void Reward(fw::EventAction<> _rewardSuccess) override;
  void ShowBannerAd() override;
  void ShowNativeAd(NativeType _nativeType) override;

  /// The bridge, made on first use on the same object.
  Admanager* AndroidApkMono();

 private:
  eng::Ref<Admanager> androidApkMono;
};

class HuaweiRpkSDK : public ADSDK {
  ENGINE_COMPONENT(HuaweiRpkSDK, ADSDK)
};
class OppoRpkSDK : public ADSDK {
  ENGINE_COMPONENT(OppoRpkSDK, ADSDK)
};
class VivoRpkSDK : public ADSDK {
  ENGINE_COMPONENT(VivoRpkSDK, ADSDK)
};
class KwaiSDK : public ADSDK {
  ENGINE_COMPONENT(KwaiSDK, ADSDK)
};

class ADSDKFactory {
 public:
  /// A new `AndroidApkSDK` on `host`, whatever the platform (the ad manager chooses its adapter
  /// itself).
  static ADSDK* CreateADSDK(eng::GameObject* host, Platform platform);
};

}  // namespace QVN::ADFrame

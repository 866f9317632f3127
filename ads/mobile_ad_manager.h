#pragma once
/// `AdManager`: a small advert component that talks to the mobile ads SDK (the MobileAds
/// service) directly, beside the channel ad framework. Placed in a scene it survives scene
/// loads, loads a rewarded video and an interstitial, loads a banner, shows them on request, and
/// with `Hint` set goes on to the next level when a rewarded video pays out. No other component
/// calls it; its operations are named for the scene's interface bindings.
///
/// HOOKS
/// | hook  | what it does                                                                      |
/// |-------|-----------------------------------------------------------------------------------|
/// | Awake | a second manager destroys its whole object at once and does nothing more; the     |
/// |       | first survives scene loads and becomes `instance` (with the setting               |
/// |       | "mobile_ads.debug_panel" given, `isDebug` takes its value)                        |
/// | Start | renames its object "AdManager"; loadRewardVideo, loadInterstitial, showBannerAd;  |
/// |       | subscribes onRewardedVideoEvent and onadclosed to the rewarded video              |
/// | OnGUI | while `isDebug`: six buttons, 100 x 60 pixels each, from the top left of the      |
/// |       | screen: "Load Full" (20, 0) does nothing, "Load Video" (20, 80), "Show Banner"    |
/// |       | (20, 160), "Show Full" (200, 0), "Show Video" (200, 80), "Hide Banner" (200, 160) |
///
/// The SDK's notifications reach the handlers on the game thread (the service hands them over
/// in the NativeMessages phase), and only while this manager is alive. `Hint` goes from its
/// scene value to false at the first reward-earned or closed notification of the rewarded
/// video; the level advances only when reward-earned comes first.
///
/// A banner or interstitial replaced by a new one is let go, which takes it off the screen;
/// only the last one can be reached.
///
/// Class-wide state belongs to the current World (framework/per_world.h): a new World starts
/// without a manager and without ad objects, and the ad objects go with their World, while its
/// SDK service is still there.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/mobile_ads/mobile_ads.h"
#include "framework/per_world.h"

class AdManager : public eng::Component {
  ENGINE_COMPONENT(AdManager, eng::Component)

 public:
  /// Size of each debug button, pixels.
  static constexpr float kButtonWidth = 100;
  static constexpr float kButtonHeight = 60;

  // Class-wide fields --------------------------------------------------------------------------
  /// The surviving manager.
  static inline fw::PerWorld<eng::Ref<AdManager>> instance;
  /// The SDK's single rewarded-video object (set by loadRewardVideo).
  static inline fw::PerWorld<std::shared_ptr<eng::RewardBasedVideoAd>> rewardBasedVideo;
  /// The last banner made (by showBannerAd).
  static inline fw::PerWorld<std::shared_ptr<eng::BannerView>> bannerView;
  /// The last interstitial made (by loadInterstitial).
  static inline fw::PerWorld<std::shared_ptr<eng::InterstitialAd>> interstitial;

  // Scene fields -------------------------------------------------------------------------------
  std::string bannerAdId;
  std::string interstitialAdId;
  std::string rewardVideoAdId;
  /// Draw the debug panel.
  bool isDebug = false;
  /// The banner at the top of the screen, else at the bottom.
  bool isOnTop = false;
  /// Go on to the next level at the next reward; cleared by the first reward-earned or closed
  /// notification of the rewarded video.
  bool Hint = false;
  // Declared for the scenes; no operation uses them.
  bool forreward = false;
  bool IsPortrait = false;
  bool IsMenuLoaded = false;
  int32_t count = 0;
  bool IconLoaded = false;
  int32_t adscount = 0;

  // Operations ---------------------------------------------------------------------------------
  /// Takes the SDK's rewarded-video object and loads a video for `rewardVideoAdId`.
  void loadRewardVideo();
  /// Makes a new interstitial for `interstitialAdId`, loads it and subscribes to its opening
  /// and closed notifications.
  void loadInterstitial();
  /// Makes a new banner for `bannerAdId` (standard size, top when `isOnTop`) and loads it.
  void showBannerAd();
  /// Shows the interstitial if it is loaded, else loads a new one.
  void showInterstitial();
  /// Shows the rewarded video if it is loaded, else loads one.
  void showRewardVideo();
  /// Hides the current banner.
  void hideBannerAd();

  // Notification handlers ----------------------------------------------------------------------
  /// Interstitial opening: logs "OnAdLoaded event received.".
  void onInterstitialEvent(eng::InterstitialAd& sender);
  /// Interstitial closed: logs the same line.
  void onInterstitialCloseEvent(eng::InterstitialAd& sender);
  /// Reward earned: logs "User rewarded with: <amount> <type>"; with `Hint` set, clears it and
  /// runs the next button of the current scene's level manager, if there is one.
  void onRewardedVideoEvent(eng::RewardBasedVideoAd& sender, const eng::AdReward& reward);
  /// Rewarded video closed: clears `Hint`.
  void onadclosed(eng::RewardBasedVideoAd& sender);

  void Awake() override;
  void Start() override;
  bool wantsGUI() const override { return isDebug; }
  void OnGUI() override;

  /// The amount as the log line writes it: the shortest decimal text that reads back as the
  /// same double ("10", "2.5").
  static std::string AmountText(double amount);

 private:
  /// The World's SDK service; null (with a warning once) without one.
  eng::MobileAds* Ads();

  bool warnedNoAds_ = false;
  // Subscriptions, ended with this manager.
  eng::Connection rewarded_;
  eng::Connection closed_;
  eng::Connection interstitialOpening_;
  eng::Connection interstitialClosed_;
};

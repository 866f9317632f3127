/*
 * Runs a scene's adverts straight on the World's MobileAds service. Start requests a rewarded
 * video, an interstitial and a banner; later requests come from the debug panel or through the
 * reflected method names, and whatever makes or loads an ad first gets the service from Ads(). The
 * ad objects sit in per-World static fields while the subscriptions belong to the component, so
 * Awake must settle which manager survives before Start subscribes. Notifications come back into
 * the handlers, where the Hint flag decides whether a reward also advances the level.
 */
#include "ads/mobile_ad_manager.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/panels/panels.h"
#include "engine/settings/settings.h"
#include "gameplay/ingamemanager.h"

ENGINE_REGISTER(AdManager)

namespace {
// Awake reads this only when it was given, so the default false does not switch off a scene that
// sets isDebug itself.
const eng::Setting<bool> kDebugPanel{
    "mobile_ads.debug_panel", false,
    "draw the AdManager's debug panel whatever its scene says (not given: the scene's isDebug)"};

constexpr const char* kObjectName = "AdManager";
constexpr const char* kInterstitialLine = "OnAdLoaded event received.";

struct DebugButton {
  const char* label;
  float x, y;  // pixels from the top left of the screen
  void (AdManager::*action)();
};
// Two columns (x 20 and 200) and three rows 80 pixels apart. With buttons 60 high, the first row
// ends at 60 and the next starts at 80, so keep at least that step if the button size changes.
constexpr DebugButton kDebugButtons[] = {
    {"Load Full", 20, 0, nullptr},
    {"Load Video", 20, 80, &AdManager::loadRewardVideo},
    {"Show Banner", 20, 160, &AdManager::showBannerAd},
    {"Show Full", 200, 0, &AdManager::showInterstitial},
    {"Show Video", 200, 80, &AdManager::showRewardVideo},
    {"Hide Banner", 200, 160, &AdManager::hideBannerAd},
};
}  // namespace

// The strings are the names that scene data and interface bindings use. A renamed C++ member must
// keep its string, or existing scenes no longer match it.
void AdManager::Reflect(eng::TypeBuilder<AdManager>& t) {
  t.Field("bannerAdId", &AdManager::bannerAdId)
      .Field("interstitialAdId", &AdManager::interstitialAdId)
      .Field("rewardVideoAdId", &AdManager::rewardVideoAdId)
      .Field("isDebug", &AdManager::isDebug)
      .Field("isOnTop", &AdManager::isOnTop)
      .Field("Hint", &AdManager::Hint)
      .Field("forreward", &AdManager::forreward)
      .Field("IsPortrait", &AdManager::IsPortrait)
      .Field("IsMenuLoaded", &AdManager::IsMenuLoaded)
      .Field("count", &AdManager::count)
      .Field("IconLoaded", &AdManager::IconLoaded)
      .Field("adscount", &AdManager::adscount)
      .Method("loadRewardVideo", &AdManager::loadRewardVideo)
      .Method("loadInterstitial", &AdManager::loadInterstitial)
      .Method("showBannerAd", &AdManager::showBannerAd)
      .Method("showInterstitial", &AdManager::showInterstitial)
      .Method("showRewardVideo", &AdManager::showRewardVideo)
      .Method("hideBannerAd", &AdManager::hideBannerAd);
}

// Creation and start -----------------------------------------------------------------------------

void AdManager::Awake() {
  // Passes when no manager is recorded or the recorded one is this object. The early return keeps
  // a second manager from taking over `instance`.
  if (AdManager* other = instance.get(); other && other != this) {
    // Dooms the object, its other components and its children at once: none of them runs.
    eng::Destroy(gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
  instance = this;
  if (const eng::Settings* settings = world().service<eng::Settings>();
      settings && settings->IsGiven(kDebugPanel.key()))
    isDebug = settings->Get(kDebugPanel);
}

void AdManager::Start() {
  gameObject()->SetName(kObjectName);
  loadRewardVideo();
  loadInterstitial();
  showBannerAd();
  // loadRewardVideo above fills this pointer, so subscribing has to come after it; without an ads
  // service it stays null. Reloads take the same SDK object again, so one subscription here is
  // enough, unlike the interstitial's, which are made anew with each object.
  if (rewardBasedVideo) {
    rewarded_ = rewardBasedVideo->OnAdRewarded.Subscribe(this, &AdManager::onRewardedVideoEvent);
    closed_ = rewardBasedVideo->OnAdClosed.Subscribe(this, &AdManager::onadclosed);
  }
}

eng::MobileAds* AdManager::Ads() {
  eng::MobileAds* ads = world().service<eng::MobileAds>();
  // The flag belongs to the component, so repeated calls without a service return null without
  // filling the log.
  if (!ads && !warnedNoAds_) {
    warnedNoAds_ = true;
    eng::log::Warning("AdManager: this World has no mobile ads SDK; its adverts do nothing");
  }
  return ads;
}

// Operations -------------------------------------------------------------------------------------

void AdManager::loadRewardVideo() {
  eng::MobileAds* ads = Ads();
  if (!ads) return;
  rewardBasedVideo = ads->rewardBasedVideo();
  rewardBasedVideo->LoadAd(eng::AdRequest{}, rewardVideoAdId);
}

void AdManager::loadInterstitial() {
  eng::MobileAds* ads = Ads();
  if (!ads) return;
  // The previous interstitial is let go here.
  interstitial = ads->CreateInterstitial(interstitialAdId);
  // Subscribing after the load request misses nothing: the service hands notifications over later,
  // in the NativeMessages phase.
  interstitial->LoadAd(eng::AdRequest{});
  interstitialOpening_ = interstitial->OnAdOpening.Subscribe(this, &AdManager::onInterstitialEvent);
  interstitialClosed_ =
      interstitial->OnAdClosed.Subscribe(this, &AdManager::onInterstitialCloseEvent);
}

// Each call builds a new banner, so this is also how a banner comes back after hideBannerAd, and a
// changed isOnTop takes effect at the next call.
void AdManager::showBannerAd() {
  eng::MobileAds* ads = Ads();
  if (!ads) return;
  // The previous banner is let go here, which takes it off the screen.
  bannerView = ads->CreateBanner(bannerAdId, eng::AdSize::Banner(),
                                 isOnTop ? eng::AdPosition::Top : eng::AdPosition::Bottom);
  bannerView->LoadAd(eng::AdRequest{});
}

void AdManager::showInterstitial() {
  // When nothing is ready this call only starts a load and shows nothing; the caller has to ask
  // again once the ad has arrived.
  if (interstitial && interstitial->IsLoaded())
    interstitial->Show();
  else
    loadInterstitial();
}

void AdManager::showRewardVideo() {
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded())
    rewardBasedVideo->Show();
  else
    loadRewardVideo();
}

void AdManager::hideBannerAd() {
  if (bannerView) bannerView->Hide();
}

// Notification handlers --------------------------------------------------------------------------

void AdManager::onInterstitialEvent(eng::InterstitialAd&) {
  eng::log::Info(kInterstitialLine);
}

void AdManager::onInterstitialCloseEvent(eng::InterstitialAd&) {
  eng::log::Info(kInterstitialLine);
}

void AdManager::onRewardedVideoEvent(eng::RewardBasedVideoAd&, const eng::AdReward& reward) {
  eng::log::Info("User rewarded with: " + AmountText(reward.amount) + " " + reward.type);
  if (!Hint) return;
  // Cleared before the level is told, so one Hint pays for one advance at most. It is used up even
  // when the scene has no Ingamemanager.
  Hint = false;
  if (gameplay::Ingamemanager* level = world().FindObjectOfType<gameplay::Ingamemanager>())
    level->onnextbuttonpress();
}

void AdManager::onadclosed(eng::RewardBasedVideoAd&) {
  Hint = false;
}

std::string AdManager::AmountText(double amount) {
  char text[64];
  // Without a format argument to_chars picks the shortest text that round-trips, whatever the
  // locale. A double needs at most 24 characters that way, so 64 is ample. It writes no
  // terminating zero, which is why the string is built from the range up to `end`.
  const auto [end, error] = std::to_chars(text, text + sizeof text, amount);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// Debug panel ------------------------------------------------------------------------------------

void AdManager::OnGUI() {
  // One borderless window per button, exactly its size, so that only the buttons take the
  // pointer from the game.
  for (const DebugButton& b : kDebugButtons) {
    const bool pressed = eng::PanelButton(std::string("AdManager/") + b.label, b.label, b.x, b.y,
                                          kButtonWidth, kButtonHeight);
    // "Load Full" has a null action, and calling through a null member pointer is undefined, so
    // the test must come first.
    if (pressed && b.action) (this->*b.action)();
  }
}

#pragma once
/// The desktop stand-in for the mobile ads SDK: the rewarded video, interstitials and banners
/// as the game expects them, inside the game window.
///
/// - A load completes `loadDelaySeconds` of real time after it was asked for (the virtual clock
///   in headless runs) with a loaded notice, or a failed one for the kinds set to fail. A load
///   asked for while the same ad is loading is not started again.
/// - A shown rewarded video covers the window with a countdown and a close button. Watched to
///   the end it closes by itself and reports reward-earned and closed, in the configured order;
///   closed early it reports closed only. Once shown it no longer reports loaded.
/// - A shown interstitial covers the window with a close button and reports opening, then
///   closed when closed. Once shown it no longer reports loaded.
/// - A banner is a strip at the top or the bottom of the window, centred, of the banner's size
///   scaled to the largest phone screen (360 × 640 units) that fits the window, displayed from
///   its load until hidden or let go, or until a newer banner of either stand-in takes the
///   window's one strip (BannerSlot).
/// - Only one full-window ad is on screen at a time; showing another meanwhile, or an ad that
///   is not loaded, is refused with a warning, as is anything asked of an unknown ad.
/// - The full-window ads take the whole pointer, banners their strip (from the interface,
///   through a pointer blocker; the stand-in's own buttons leave presses taken by a panel).
/// - Notices go to the service's queue from the game thread, or, when set so, from a thread of
///   the stand-in's own (the game still handles them on its thread).
/// - Every call of the SDK is written to `calls()`, one line per call.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/mobile_ads/mobile_ads.h"
#include "platform/desktop/stand_in_view.h"

namespace eng {
class Renderer;
class Settings;
}  // namespace eng

namespace desktop {

struct MobileAdsStandInConfig {
  /// Real seconds from a load request to its notice.
  double loadDelaySeconds = 1.0;
  /// Length of a rewarded video, real seconds.
  double videoSeconds = 5.0;
  /// Post the notices from a thread of the stand-in's own instead of the game thread.
  bool notifyFromThread = false;
  /// At the end of a watched video: reward-earned before closed, or closed first.
  bool rewardBeforeClosed = true;
  /// Kinds whose loads fail.
  bool failVideoLoads = false;
  bool failInterstitialLoads = false;
  bool failBannerLoads = false;
  /// What a watched video pays out.
  eng::AdReward reward{"coins", 10};

  /// Parses the kinds whose loads fail: "video,interstitial,banner" (any of them), "all", or
  /// "" for none. False with `error` set on an unknown kind.
  bool ParseFailingLoads(std::string_view text, std::string& error);
  /// The settings "mobile_ads.*" of `settings` (defaults without it). False with `error` set
  /// when a value cannot be used.
  static bool FromSettings(const eng::Settings* settings, MobileAdsStandInConfig& out,
                           std::string& error);
  /// True when the settings ask for the stand-in ("mobile_ads.stand_in", on by default).
  static bool Enabled(const eng::Settings* settings);
};

class MobileAdsStandIn final : public eng::MobileAdsSdk {
 public:
  /// `world` is the World whose MobileAds service holds this SDK; `notices` is its queue.
  MobileAdsStandIn(eng::World& world, std::shared_ptr<eng::AdNoticeQueue> notices,
                   MobileAdsStandInConfig config);
  /// Hands the notifying thread what it still holds, then stops it.
  ~MobileAdsStandIn() override;

  void LoadRewardedVideo(eng::AdId ad, const std::string& unitId,
                         const eng::AdRequest& request) override;
  void CreateInterstitial(eng::AdId ad, const std::string& unitId) override;
  void CreateBanner(eng::AdId ad, const std::string& unitId, eng::AdSize size,
                    eng::AdPosition position) override;
  void Load(eng::AdId ad, const eng::AdRequest& request) override;
  bool IsLoaded(eng::AdId ad) const override;
  void Show(eng::AdId ad) override;
  void Hide(eng::AdId ad) override;
  void Release(eng::AdId ad) override;
  void OnPhase(eng::World& world, eng::Phase phase) override;

  MobileAdsStandInConfig& config() { return config_; }
  /// Every call received, in order: "LoadRewardedVideo 1 unit", "CreateInterstitial 2 unit",
  /// "CreateBanner 3 unit 320x50 top", "Load 2", "Show 2", "Hide 3", "Release 2".
  const std::vector<std::string>& calls() const { return calls_; }
  /// Loads asked for and not completed yet.
  int pendingLoads() const;

  // What is on screen ------------------------------------------------------------------------
  bool videoShowing() const;
  bool interstitialShowing() const;
  /// Whole seconds left of the video on screen (rounded up); 0 when none.
  int videoSecondsLeft() const;
  /// The strip of the banner on screen (none or one).
  std::vector<ScreenRect> bannersShown() const;
  /// Whether a press at `p` (screen pixels) is the stand-in's and not the game's.
  bool TakesPointerAt(eng::Vec2 p) const;
  /// Hooks the views into the World's renderer and the pointer test into its interface, once
  /// each exists (done again at every phase until both are hooked).
  void Hook();

  /// Close buttons and banner strips in screen pixels for a screen of the given size.
  static ScreenRect VideoCloseButton(eng::Vec2 screen);
  static ScreenRect InterstitialCloseButton(eng::Vec2 screen);
  static ScreenRect BannerStrip(eng::Vec2 screen, eng::AdSize size, eng::AdPosition position);

 private:
  enum class Kind { Video, Interstitial, Banner };
  struct Ad {
    Kind kind = Kind::Video;
    std::string unitId;
    eng::AdSize size;
    eng::AdPosition position = eng::AdPosition::Bottom;
    bool loaded = false;
    bool hidden = false;
    int strip = 0;                  // ticket of the banner strip, taken at the load
    std::optional<double> loadDue;  // real seconds since start
  };
  struct Showing {
    eng::AdId id;
    Kind kind;
    double started;
  };
  enum Button { kNone = 0, kVideoClose, kInterstitialClose };

  /// Posts notices from a thread of its own, in the order handed over.
  class NoticeThread {
   public:
    explicit NoticeThread(std::shared_ptr<eng::AdNoticeQueue> queue);
    /// Posts what is still waiting, then ends the thread.
    ~NoticeThread();
    void Send(eng::AdNotice notice);

   private:
    void Run(std::stop_token stop);
    std::shared_ptr<eng::AdNoticeQueue> queue_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<eng::AdNotice> inbox_;
    std::jthread thread_;  // last: it starts when everything above exists
  };

  double Now() const;
  Ad* Find(eng::AdId ad, const char* call);
  void StartLoad(eng::AdId id, Ad& ad);
  bool Fails(Kind kind) const;
  void Emit(eng::AdNotice notice);
  void Emit(eng::AdId ad, eng::AdNotice::Kind kind);
  void Step();
  int ButtonAt(eng::Vec2 p) const;
  void Close(bool watched);
  void Draw(eng::Renderer& r);

  eng::World& world_;
  std::shared_ptr<eng::AdNoticeQueue> notices_;
  MobileAdsStandInConfig config_;
  std::shared_ptr<BannerSlot> strip_;
  std::map<eng::AdId, Ad> ads_;
  std::optional<Showing> showing_;
  std::vector<std::string> calls_;
  std::unique_ptr<NoticeThread> thread_;
  ClickTracker clicks_;
  StandInPainter painter_;
  // Last, so that they end first: nothing calls back into a half-destroyed stand-in.
  StandInHooks hooks_;
};

/// Installs the stand-in as the SDK of the World's MobileAds service (which must exist) and
/// returns it.
std::shared_ptr<MobileAdsStandIn> InstallMobileAdsStandIn(eng::World& world,
                                                          MobileAdsStandInConfig config);

}  // namespace desktop

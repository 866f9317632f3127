#pragma once
/// The mobile ads SDK as the game sees it: the SDK's single rewarded-video object, interstitials
/// and banners, loaded with ad requests and shown on demand, and the notifications they send.
///
/// INDEX
///   AdRequest, AdReward, AdSize, AdPosition   values passed in and out
///   AdNotification<Sender, A...>              a notification list of one ad object
///   RewardBasedVideoAd, InterstitialAd, BannerView   the game's ad objects
///   AdNotice, AdNoticeQueue, MobileAdsSdk     the SDK side: what a platform implements
///   MobileAds                                 the engine service between the two
///
/// OWNERSHIP
/// | object             | made by                        | held by                  | its SDK ad goes       |
/// |--------------------|--------------------------------|--------------------------|-----------------------|
/// | RewardBasedVideoAd | the service, once              | the service and holders  | never (one per SDK)   |
/// | InterstitialAd     | MobileAds::CreateInterstitial  | whoever keeps the pointer| when the last holder  |
/// | BannerView         | MobileAds::CreateBanner        | whoever keeps the pointer| lets go (a banner     |
/// |                    |                                |                          | leaves the screen)    |
/// An ad object that outlives its service (a class-wide holder after its World ended) is inert:
/// loads and shows do nothing, `IsLoaded` is false and it is never notified again.
///
/// THREADS
/// The SDK may report from any thread: it posts `AdNotice`s to the service's `AdNoticeQueue`,
/// which is the only thread-safe part here. The service takes the queue in
/// Phase::NativeMessages of every frame (after the native part's replies) and only then calls
/// the objects' notification lists, on the game thread. Notices posted while a batch is being
/// delivered wait for the next frame. Everything else (creating, loading, showing, asking,
/// subscribing) belongs to the game thread.
///
/// NOTIFICATIONS
/// A handler subscribed with an owner (`Subscribe(owner, &T::handler)`) is skipped from the
/// moment its owner is doomed and ends with the returned connection; keep the connection in the
/// owner so that the subscription ends with it.
///
/// Without an SDK (a platform that has none) every load and show logs one warning per service
/// and does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace eng {

// Values -------------------------------------------------------------------------------------------

/// An ad request with the SDK's default options: no targeting, no extras. The SDK interface
/// offers no others.
struct AdRequest {};

/// What a rewarded video pays out.
struct AdReward {
  std::string type;
  double amount = 0;
};

/// A banner size in density-independent pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  /// The SDK's standard banner, 320 x 50.
  static constexpr AdSize Banner() { return {320, 50}; }
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

/// Number of one ad of an SDK, given by the service; 0 is no ad.
using AdId = uint64_t;

// Notifications ------------------------------------------------------------------------------------

/// The handlers of one notification of one ad object, called on the game thread with the
/// sender and the notification's values. Not copyable; subscriptions end with their connection.
template <class Sender, class... A>
class AdNotification {
 public:
  using Handler = std::function<void(Sender&, const A&...)>;

  /// Calls `handler` for every notification while the returned connection lives.
  Connection Subscribe(Handler handler) { return list_.Add(std::move(handler)); }
  /// Calls `(owner->*handler)(sender, values...)` while `owner` is alive (not doomed) and the
  /// returned connection lives.
  template <class T>
  Connection Subscribe(T* owner, void (T::*handler)(Sender&, const A&...)) {
    return list_.Add([ref = Ref<T>(owner), handler](Sender& s, const A&... a) {
      if (T* live = ref.get()) (live->*handler)(s, a...);
    });
  }
  size_t size() const { return list_.size(); }

 private:
  friend Sender;
  /// Calls the handlers in subscription order (the sender does, when the service hands it a
  /// notice).
  void Raise(Sender& sender, const A&... values) {
    list_.ForEach([&](Handler& h) { h(sender, values...); });
  }

  ListenerList<Handler> list_;
};

class MobileAds;
class MobileAdsSdk;
struct AdNotice;

namespace detail {
struct AdsCore;
}

// Ad objects ---------------------------------------------------------------------------------------

/// What the three kinds of ad object share: their number and the link to their service.
class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;
  virtual ~AdObject();

  AdId id() const { return id_; }
  /// False once the service (or the SDK behind it) is gone: the object does nothing then.
  bool connected() const;

 protected:
  AdObject(std::weak_ptr<detail::AdsCore> core, AdId id);
  /// The SDK while the service and an SDK exist; null otherwise (with the service's warning).
  std::shared_ptr<MobileAdsSdk> Sdk(const char* what) const;

 private:
  friend class MobileAds;
  virtual void Deliver(const AdNotice& notice) = 0;

  std::weak_ptr<detail::AdsCore> core_;
  AdId id_;
};

/// The SDK's single rewarded-video object (`MobileAds::rewardBasedVideo`): loaded for a unit id
/// with each request and reused. Once shown it no longer reports loaded.
class RewardBasedVideoAd final : public AdObject {
 public:
  /// Starts loading a video of `adUnitId`; `OnAdLoaded` or `OnAdFailedToLoad` follows.
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const;
  /// Shows the loaded video; the SDK ignores it (with a warning) when none is loaded.
  void Show();

  AdNotification<RewardBasedVideoAd> OnAdLoaded;
  /// With the SDK's reason.
  AdNotification<RewardBasedVideoAd, std::string> OnAdFailedToLoad;
  AdNotification<RewardBasedVideoAd> OnAdOpening;
  /// The viewer has earned the reward.
  AdNotification<RewardBasedVideoAd, AdReward> OnAdRewarded;
  AdNotification<RewardBasedVideoAd> OnAdClosed;

  /// Made by the service.
  RewardBasedVideoAd(std::weak_ptr<detail::AdsCore> core, AdId id)
      : AdObject(std::move(core), id) {}

 private:
  void Deliver(const AdNotice& notice) override;
};

/// One interstitial of one unit id. It is meant to be shown once: after showing it no longer
/// reports loaded.
class InterstitialAd final : public AdObject {
 public:
  const std::string& adUnitId() const { return unitId_; }
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  /// Shows it when loaded; the SDK ignores it (with a warning) otherwise.
  void Show();

  AdNotification<InterstitialAd> OnAdLoaded;
  AdNotification<InterstitialAd, std::string> OnAdFailedToLoad;
  AdNotification<InterstitialAd> OnAdOpening;
  AdNotification<InterstitialAd> OnAdClosed;

  /// Made by the service.
  InterstitialAd(std::weak_ptr<detail::AdsCore> core, AdId id, std::string unitId)
      : AdObject(std::move(core), id), unitId_(std::move(unitId)) {}

 private:
  void Deliver(const AdNotice& notice) override;
  std::string unitId_;
};

/// One banner of one unit id, size and screen position. It is displayed once it has loaded,
/// until hidden or let go.
class BannerView final : public AdObject {
 public:
  const std::string& adUnitId() const { return unitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  void LoadAd(const AdRequest& request);
  void Hide();

  AdNotification<BannerView> OnAdLoaded;
  AdNotification<BannerView, std::string> OnAdFailedToLoad;

  /// Made by the service.
  BannerView(std::weak_ptr<detail::AdsCore> core, AdId id, std::string unitId, AdSize size,
             AdPosition position)
      : AdObject(std::move(core), id),
        unitId_(std::move(unitId)),
        size_(size),
        position_(position) {}

 private:
  void Deliver(const AdNotice& notice) override;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
};

// The SDK side -------------------------------------------------------------------------------------

/// One notification as the SDK reports it.
struct AdNotice {
  enum class Kind { Loaded, FailedToLoad, Opening, Rewarded, Closed };
  AdId ad = 0;
  Kind kind = Kind::Loaded;
  /// Rewarded: what was earned.
  AdReward reward;
  /// FailedToLoad: why.
  std::string message;
};

/// Notices posted by the SDK from any thread and taken by the game thread. Shared by the
/// service and its SDK, so an SDK thread that outlives the service posts into nothing harmful.
class AdNoticeQueue {
 public:
  AdNoticeQueue() : owner_(std::this_thread::get_id()) {}
  /// Thread-safe.
  void Post(AdNotice notice);
  /// Everything posted so far, in order; the queue is left empty. Thread-safe.
  std::vector<AdNotice> TakeAll();
  /// How many notices came from a thread other than the one that made the queue.
  int postedOffThread() const;

 private:
  mutable std::mutex mutex_;
  std::vector<AdNotice> notices_;
  int offThread_ = 0;
  const std::thread::id owner_;
};

/// The platform's SDK (the phone's, or the desktop stand-in). The service calls it on the game
/// thread only; it reports through the service's notice queue (`MobileAds::notices`), from any
/// thread. Unknown ids are ignored.
class MobileAdsSdk {
 public:
  virtual ~MobileAdsSdk() = default;
  /// The rewarded-video object `ad` loads a video of `unitId`.
  virtual void LoadRewardedVideo(AdId ad, const std::string& unitId, const AdRequest& request) = 0;
  virtual void CreateInterstitial(AdId ad, const std::string& unitId) = 0;
  virtual void CreateBanner(AdId ad, const std::string& unitId, AdSize size,
                            AdPosition position) = 0;
  /// Loads an interstitial or a banner for the unit id it was created with.
  virtual void Load(AdId ad, const AdRequest& request) = 0;
  virtual bool IsLoaded(AdId ad) const = 0;
  /// Shows a rewarded video or an interstitial.
  virtual void Show(AdId ad) = 0;
  /// Hides a banner.
  virtual void Hide(AdId ad) = 0;
  /// The game has let go of an interstitial or a banner: it leaves the screen, its loads end,
  /// and it sends nothing more.
  virtual void Release(AdId ad) = 0;
  /// Called by the service for every phase of every frame, before it delivers the notices of
  /// that phase (Phase::NativeMessages): the SDK posts what has become due and keeps its views.
  virtual void OnPhase(World& /*world*/, Phase /*phase*/) {}
};

// The service --------------------------------------------------------------------------------------

/// The engine service: makes the ad objects, forwards their calls to the SDK, and hands the
/// SDK's notices to them on the game thread. Install it before the renderer (its SDK may draw in
/// Phase::Render).
class MobileAds final : public Service {
 public:
  explicit MobileAds(World& world);
  ~MobileAds() override;
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  /// Makes `sdk` the SDK behind every ad object (nullptr: none). Ads of an earlier SDK are not
  /// known to the new one.
  void SetSdk(std::shared_ptr<MobileAdsSdk> sdk);
  std::shared_ptr<MobileAdsSdk> sdk() const;
  /// Where the SDK posts its notices.
  const std::shared_ptr<AdNoticeQueue>& notices() const { return notices_; }

  /// The SDK's single rewarded-video object.
  std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo();
  /// A new interstitial for `adUnitId`, not loaded yet.
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId);
  /// A new banner, not loaded yet (so not displayed yet).
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position);

  void OnPhase(Phase phase) override;

 private:
  void Deliver();

  World& world_;
  std::shared_ptr<detail::AdsCore> core_;
  std::shared_ptr<AdNoticeQueue> notices_;
  std::shared_ptr<RewardBasedVideoAd> video_;
};

}  // namespace eng

/*
 * Forwards the ad objects' calls to the SDK and brings the SDK's notices back to the handlers
 * subscribed on those objects. Each ad reaches the SDK through a weak link to the core that the
 * service owns, looked up on every call, so an ad may outlive the service. Notices come back by
 * id: they are queued under a lock, taken as one batch in Phase::NativeMessages, matched to a live
 * ad and raised there. Only the queue locks; the core must stay on the game thread.
 */
#include "engine/mobile_ads/mobile_ads.h"

#include <unordered_map>

#include "engine/core/log.h"

namespace eng {

namespace detail {
/// The SDK and the live ad objects by id, held by the service and weakly by the objects.
struct AdsCore {
  std::shared_ptr<MobileAdsSdk> sdk;
  // Weak, so that being listed here does not keep an ad alive.
  std::unordered_map<AdId, std::weak_ptr<AdObject>> objects;
  // Only counts up, so an id is not reused and a late notice for a released ad cannot reach a
  // newer one.
  AdId nextId = 1;
  bool warnedNoSdk = false;
};
}  // namespace detail

// Notice queue -----------------------------------------------------------------------------------

void AdNoticeQueue::Post(AdNotice notice) {
  std::lock_guard lock(mutex_);
  if (std::this_thread::get_id() != owner_) ++offThread_;
  notices_.push_back(std::move(notice));
}

std::vector<AdNotice> AdNoticeQueue::TakeAll() {
  std::vector<AdNotice> out;
  // The swap keeps the lock short, and it is released before any handler runs, so a handler may
  // post without deadlock.
  std::lock_guard lock(mutex_);
  out.swap(notices_);
  return out;
}

int AdNoticeQueue::postedOffThread() const {
  std::lock_guard lock(mutex_);
  return offThread_;
}

// Ad objects -------------------------------------------------------------------------------------

AdObject::AdObject(std::weak_ptr<detail::AdsCore> core, AdId id)
    : core_(std::move(core)), id_(id) {}

// Runs when the last holder lets go. With the core gone there is nothing to unregister from;
// otherwise the local pointer keeps the core alive until the SDK has been told.
AdObject::~AdObject() {
  std::shared_ptr<detail::AdsCore> core = core_.lock();
  if (!core) return;
  core->objects.erase(id_);
  if (core->sdk) core->sdk->Release(id_);
}

bool AdObject::connected() const {
  std::shared_ptr<detail::AdsCore> core = core_.lock();
  return core && core->sdk;
}

// The flag lives in the core, so all ads share one warning: a load and then a show without an SDK
// log only the load's. The returned pointer keeps the SDK alive during the caller's call.
std::shared_ptr<MobileAdsSdk> AdObject::Sdk(const char* what) const {
  std::shared_ptr<detail::AdsCore> core = core_.lock();
  if (!core) return nullptr;  // the World has ended: an inert object
  if (!core->sdk && !core->warnedNoSdk) {
    core->warnedNoSdk = true;
    log::Warning(std::string("Mobile ads: no SDK on this platform; ") + what + " does nothing");
  }
  return core->sdk;
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  if (auto sdk = Sdk("loading a rewarded video")) sdk->LoadRewardedVideo(id(), adUnitId, request);
}

bool RewardBasedVideoAd::IsLoaded() const {
  std::shared_ptr<MobileAdsSdk> sdk = Sdk("asking for a rewarded video");
  return sdk && sdk->IsLoaded(id());
}

void RewardBasedVideoAd::Show() {
  if (auto sdk = Sdk("showing a rewarded video")) sdk->Show(id());
}

void RewardBasedVideoAd::Deliver(const AdNotice& n) {
  switch (n.kind) {
    case AdNotice::Kind::Loaded:
      OnAdLoaded.Raise(*this);
      break;
    case AdNotice::Kind::FailedToLoad:
      OnAdFailedToLoad.Raise(*this, n.message);
      break;
    case AdNotice::Kind::Opening:
      OnAdOpening.Raise(*this);
      break;
    case AdNotice::Kind::Rewarded:
      OnAdRewarded.Raise(*this, n.reward);
      break;
    case AdNotice::Kind::Closed:
      OnAdClosed.Raise(*this);
      break;
  }
}

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (auto sdk = Sdk("loading an interstitial")) sdk->Load(id(), request);
}

bool InterstitialAd::IsLoaded() const {
  std::shared_ptr<MobileAdsSdk> sdk = Sdk("asking for an interstitial");
  return sdk && sdk->IsLoaded(id());
}

void InterstitialAd::Show() {
  if (auto sdk = Sdk("showing an interstitial")) sdk->Show(id());
}

void InterstitialAd::Deliver(const AdNotice& n) {
  switch (n.kind) {
    case AdNotice::Kind::Loaded:
      OnAdLoaded.Raise(*this);
      break;
    case AdNotice::Kind::FailedToLoad:
      OnAdFailedToLoad.Raise(*this, n.message);
      break;
    case AdNotice::Kind::Opening:
      OnAdOpening.Raise(*this);
      break;
    case AdNotice::Kind::Closed:
      OnAdClosed.Raise(*this);
      break;
    // Interstitials have no reward notification to raise, so the notice ends here.
    case AdNotice::Kind::Rewarded:
      log::Warning("Mobile ads: a reward notice for interstitial " + std::to_string(id()) +
                   " ignored");
      break;
  }
}

void BannerView::LoadAd(const AdRequest& request) {
  if (auto sdk = Sdk("loading a banner")) sdk->Load(id(), request);
}

void BannerView::Hide() {
  if (auto sdk = Sdk("hiding a banner")) sdk->Hide(id());
}

void BannerView::Deliver(const AdNotice& n) {
  switch (n.kind) {
    case AdNotice::Kind::Loaded:
      OnAdLoaded.Raise(*this);
      break;
    case AdNotice::Kind::FailedToLoad:
      OnAdFailedToLoad.Raise(*this, n.message);
      break;
    default:
      log::Warning("Mobile ads: banner " + std::to_string(id()) +
                   " got a notice banners do not get");
      break;
  }
}

// Service ----------------------------------------------------------------------------------------

MobileAds::MobileAds(World& world)
    : world_(world),
      core_(std::make_shared<detail::AdsCore>()),
      notices_(std::make_shared<AdNoticeQueue>()) {}

MobileAds::~MobileAds() {
  // The objects still held elsewhere become inert; the SDK goes with the last of the core.
  core_->objects.clear();
  // Must happen before the members are destroyed: the rewarded video held in video_ then finds no
  // core and skips its release.
  core_.reset();
}

void MobileAds::SetSdk(std::shared_ptr<MobileAdsSdk> sdk) {
  core_->sdk = std::move(sdk);
  // Lets the warning appear again if this call, or a later one, leaves the service without an SDK.
  core_->warnedNoSdk = false;
}

std::shared_ptr<MobileAdsSdk> MobileAds::sdk() const {
  return core_->sdk;
}

std::shared_ptr<RewardBasedVideoAd> MobileAds::rewardBasedVideo() {
  // Made on first use, with an id from the same sequence as the other ads: after one interstitial
  // with id 1 it gets 2. The SDK first hears of that id when a video is loaded.
  if (!video_) {
    const AdId id = core_->nextId++;
    video_ = std::make_shared<RewardBasedVideoAd>(core_, id);
    core_->objects[id] = video_;
  }
  return video_;
}

std::shared_ptr<InterstitialAd> MobileAds::CreateInterstitial(const std::string& adUnitId) {
  const AdId id = core_->nextId++;
  auto ad = std::make_shared<InterstitialAd>(core_, id, adUnitId);
  // The map's entry is weak, so the returned pointer is the only owner; a caller that drops it
  // releases the ad at once.
  core_->objects[id] = ad;
  if (core_->sdk) core_->sdk->CreateInterstitial(id, adUnitId);
  return ad;
}

std::shared_ptr<BannerView> MobileAds::CreateBanner(const std::string& adUnitId, AdSize size,
                                                    AdPosition position) {
  const AdId id = core_->nextId++;
  auto ad = std::make_shared<BannerView>(core_, id, adUnitId, size, position);
  core_->objects[id] = ad;
  if (core_->sdk) core_->sdk->CreateBanner(id, adUnitId, size, position);
  return ad;
}

void MobileAds::OnPhase(Phase phase) {
  // Kept alive for the call even if the SDK replaces itself meanwhile.
  if (std::shared_ptr<MobileAdsSdk> sdk = core_->sdk) sdk->OnPhase(world_, phase);
  // Comes after the SDK's own turn, so what it posts there in this phase is delivered in the same
  // frame.
  if (phase == Phase::NativeMessages) Deliver();
}

void MobileAds::Deliver() {
  // Looks each id up afresh, because handlers may create or drop ads. With two notices for ad 3,
  // if the first handler drops its last holder, the ad is destroyed at the end of that pass and
  // the second notice is skipped.
  for (const AdNotice& n : notices_->TakeAll()) {
    auto it = core_->objects.find(n.ad);
    // Held for the call: a handler may let go of the last other holder.
    std::shared_ptr<AdObject> target = it != core_->objects.end() ? it->second.lock() : nullptr;
    if (!target) continue;  // let go of before its notice came: nobody listens
    target->Deliver(n);
  }
}

}  // namespace eng

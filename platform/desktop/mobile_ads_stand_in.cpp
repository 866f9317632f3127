/*
 * Imitates a mobile advert SDK inside the desktop game, with timed loads, full-window adverts and
 * banner strips. The SDK calls only change records in a map keyed by advert id, plus the one
 * full-window advert on screen. Once a frame OnPhase handles clicks and then lets Step end a
 * finished video and complete the loads that are due. Results leave as notices through Emit,
 * either straight into the shared queue or by way of a helper thread. Drawing and pointer blocking
 * are hooked into the world and read the same state.
 */
#include "platform/desktop/mobile_ads_stand_in.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"

namespace desktop {

namespace {
const eng::Setting<bool> kStandIn{"mobile_ads.stand_in", true,
                                  "run with the desktop stand-in for the mobile ads SDK (false: "
                                  "no SDK; its adverts do nothing)"};
// With a delay of 0 a load is still completed by the next Step and not inside the call, so the
// caller gets its answer as a notice in that case too.
const eng::Setting<float> kLoadDelay{"mobile_ads.load_delay",
                                     1.0f,
                                     "seconds before the mobile ads stand-in completes a load",
                                     {.min = 0, .max = 600}};
// The minimum lies above zero because Draw divides the elapsed time by this length to get the
// progress.
const eng::Setting<float> kVideoSeconds{
    "mobile_ads.video_seconds",
    5.0f,
    "length of the mobile ads stand-in's rewarded video, seconds",
    {.min = 0.1, .max = 600}};
const eng::Setting<bool> kNotifyThread{"mobile_ads.notify_thread", false,
                                       "the mobile ads stand-in reports from a thread of its own "
                                       "(the game still handles every report on its own thread)"};
const eng::Setting<std::string> kRewardOrder{
    "mobile_ads.reward_order",
    "reward_first",
    "order of the reports at the end of a watched rewarded video: reward_first or closed_first",
    {.choices = {"reward_first", "closed_first"}}};
const eng::Setting<std::string> kFailLoads{
    "mobile_ads.fail_loads", "",
    "kinds of advert whose loads fail in the mobile ads stand-in: video, interstitial, banner "
    "(comma-separated) or all"};

const eng::Color kInterstitialBack{0.93f, 0.93f, 0.97f, 0.98f};
const eng::Color kBannerBack{0.12f, 0.55f, 0.35f, 0.95f};
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kDark{0.1f, 0.1f, 0.1f, 1};

std::string Text(eng::AdPosition p) {
  return p == eng::AdPosition::Top ? "top" : "bottom";
}
}  // namespace

// Configuration ----------------------------------------------------------------------------------

bool MobileAdsStandInConfig::ParseFailingLoads(std::string_view text, std::string& error) {
  // Collected in locals and copied to the members only after the whole list has been read, so an
  // unknown kind leaves the earlier flags as they were.
  bool video = false, interstitial = false, banner = false;
  size_t pos = 0;
  // For "video, banner" the first comma is at 5, so "video" is taken and pos becomes 6. The rest
  // loses its leading space and gives "banner", and pos becomes 14, past the size of 13, which
  // ends the loop. An empty text makes one pass with an empty item and sets no flag.
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(pos, end - pos);
    pos = end + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Stray commas and blank items are allowed. Names must otherwise match exactly, including
    // case.
    if (item.empty()) continue;
    if (item == "video")
      video = true;
    else if (item == "interstitial")
      interstitial = true;
    else if (item == "banner")
      banner = true;
    else if (item == "all")
      video = interstitial = banner = true;
    else {
      error = "unknown kind \"" + std::string(item) + "\" (video, interstitial, banner, all)";
      return false;
    }
  }
  failVideoLoads = video;
  failInterstitialLoads = interstitial;
  failBannerLoads = banner;
  return true;
}

bool MobileAdsStandInConfig::FromSettings(const eng::Settings* settings,
                                          MobileAdsStandInConfig& out, std::string& error) {
  // Without a settings object every value falls back to the default declared with its setting.
  auto get = [settings](const auto& setting) {
    return settings ? settings->Get(setting) : setting.defaultValue();
  };
  out.loadDelaySeconds = get(kLoadDelay);
  out.videoSeconds = get(kVideoSeconds);
  out.notifyFromThread = get(kNotifyThread);
  out.rewardBeforeClosed = get(kRewardOrder) != "closed_first";
  // On failure the fields above are already written, so the caller should not use the
  // configuration after a false result. The setting's key is put before the message to show which
  // value is wrong.
  if (!out.ParseFailingLoads(get(kFailLoads), error)) {
    error = std::string(kFailLoads.key()) + ": " + error;
    return false;
  }
  return true;
}

bool MobileAdsStandInConfig::Enabled(const eng::Settings* settings) {
  return settings ? settings->Get(kStandIn) : kStandIn.defaultValue();
}

// Notifying thread -------------------------------------------------------------------------------

MobileAdsStandIn::NoticeThread::NoticeThread(std::shared_ptr<eng::AdNoticeQueue> queue)
    : queue_(std::move(queue)), thread_([this](std::stop_token stop) { Run(stop); }) {}

MobileAdsStandIn::NoticeThread::~NoticeThread() {
  // The stop request also ends the wait in Run, since that wait watches the stop token. Joining
  // then lets Run post what is still in the inbox before the members it uses are destroyed.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void MobileAdsStandIn::NoticeThread::Send(eng::AdNotice notice) {
  {
    std::lock_guard lock(mutex_);
    inbox_.push_back(std::move(notice));
  }
  // Notified after the lock is released, so the woken thread does not run straight into a mutex
  // that is still held.
  wake_.notify_one();
}

void MobileAdsStandIn::NoticeThread::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Returns when a notice is there or a stop is requested. In the second case the batch may be
    // empty, and the loop below then posts nothing.
    wake_.wait(lock, stop, [this] { return !inbox_.empty(); });
    std::deque<eng::AdNotice> batch;
    // Takes the whole inbox in one go and posts it unlocked, so Send never has to wait for the
    // queue. The order of the notices is kept.
    batch.swap(inbox_);
    lock.unlock();
    for (eng::AdNotice& n : batch) queue_->Post(std::move(n));
    lock.lock();
    // Leaves only with an empty inbox. A notice that came in while the batch was being posted
    // makes another round, and the wait then returns at once.
    if (stop.stop_requested() && inbox_.empty()) return;
  }
}

// The stand-in -----------------------------------------------------------------------------------

MobileAdsStandIn::MobileAdsStandIn(eng::World& world, std::shared_ptr<eng::AdNoticeQueue> notices,
                                   MobileAdsStandInConfig config)
    : world_(world),
      notices_(std::move(notices)),
      config_(std::move(config)),
      strip_(BannerSlot::Of(world)) {}

// If a notifying thread was made, destroying it waits until it has handed on its remaining
// notices.
MobileAdsStandIn::~MobileAdsStandIn() = default;

double MobileAdsStandIn::Now() const {
  return world_.time().realtimeSinceStartup();
}

// Looks up an advert for a call that needs an existing one. An unknown id gives a warning naming
// the call, and the caller drops out on nullptr.
MobileAdsStandIn::Ad* MobileAdsStandIn::Find(eng::AdId ad, const char* call) {
  auto it = ads_.find(ad);
  if (it != ads_.end()) return &it->second;
  eng::log::Warning(std::string("Mobile ads stand-in: ") + call + " of unknown advert " +
                    std::to_string(ad) + " ignored");
  return nullptr;
}

void MobileAdsStandIn::StartLoad(eng::AdId id, Ad& ad) {
  // A repeated request keeps the first due time and yields one notice. With a delay of 1 s,
  // requests at 10.0 and 10.5 are both answered at 11.0.
  if (ad.loadDue) {
    eng::log::Info("Mobile ads stand-in: advert " + std::to_string(id) + " is already loading");
    return;
  }
  ad.loadDue = Now() + config_.loadDelaySeconds;
}

bool MobileAdsStandIn::Fails(Kind kind) const {
  switch (kind) {
    case Kind::Video:
      return config_.failVideoLoads;
    case Kind::Interstitial:
      return config_.failInterstitialLoads;
    case Kind::Banner:
      return config_.failBannerLoads;
  }
  // Reached only by a value outside the enumerators; such a load would succeed.
  return false;
}

void MobileAdsStandIn::LoadRewardedVideo(eng::AdId id, const std::string& unitId,
                                         const eng::AdRequest&) {
  calls_.push_back("LoadRewardedVideo " + std::to_string(id) + " " + unitId);
  // The record is created on first use but not reset, unlike in the two Create calls. A load
  // already under way therefore keeps its due time, and a video that is ready stays ready while
  // the next one loads.
  Ad& ad = ads_[id];
  ad.kind = Kind::Video;
  ad.unitId = unitId;
  StartLoad(id, ad);
}

void MobileAdsStandIn::CreateInterstitial(eng::AdId id, const std::string& unitId) {
  calls_.push_back("CreateInterstitial " + std::to_string(id) + " " + unitId);
  Ad& ad = ads_[id];
  // Using an id again starts from a blank record, so a pending load or a loaded state from its
  // earlier use is dropped. Nothing loads until Load is called.
  ad = Ad{};
  ad.kind = Kind::Interstitial;
  ad.unitId = unitId;
}

void MobileAdsStandIn::CreateBanner(eng::AdId id, const std::string& unitId, eng::AdSize size,
                                    eng::AdPosition position) {
  calls_.push_back("CreateBanner " + std::to_string(id) + " " + unitId + " " +
                   std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                   Text(position));
  Ad& ad = ads_[id];
  // Besides any pending load, this clears the hidden flag, so a banner created again under the
  // same id can appear once it has loaded.
  ad = Ad{};
  ad.kind = Kind::Banner;
  ad.unitId = unitId;
  ad.size = size;
  ad.position = position;
}

void MobileAdsStandIn::Load(eng::AdId id, const eng::AdRequest&) {
  // Calls are recorded before they are checked, so the list also holds those that are ignored.
  calls_.push_back("Load " + std::to_string(id));
  Ad* ad = Find(id, "Load");
  if (!ad) return;
  if (ad->kind == Kind::Video) {
    eng::log::Warning("Mobile ads stand-in: the rewarded video loads with a unit id; Load ignored");
    return;
  }
  StartLoad(id, *ad);
}

bool MobileAdsStandIn::IsLoaded(eng::AdId id) const {
  auto it = ads_.find(id);
  // An unknown id is simply not loaded; no warning is given here, unlike in the calls that go
  // through Find.
  return it != ads_.end() && it->second.loaded;
}

void MobileAdsStandIn::Show(eng::AdId id) {
  calls_.push_back("Show " + std::to_string(id));
  Ad* ad = Find(id, "Show");
  if (!ad) return;
  if (ad->kind == Kind::Banner) {
    eng::log::Warning("Mobile ads stand-in: a banner is displayed once loaded; Show ignored");
    return;
  }
  // Only one full-window advert can be up at a time. A refused advert keeps its loaded state and
  // can be shown later.
  if (showing_) {
    eng::log::Warning("Mobile ads stand-in: a full-window advert is already on screen; advert " +
                      std::to_string(id) + " not shown");
    return;
  }
  if (!ad->loaded) {
    eng::log::Warning("Mobile ads stand-in: advert " + std::to_string(id) +
                      " is not loaded; nothing shown");
    return;
  }
  // One load is good for one showing; the advert has to be loaded again before the next Show.
  ad->loaded = false;
  showing_ = Showing{id, ad->kind, Now()};
  clicks_.Reset();
  Emit(id, eng::AdNotice::Kind::Opening);
}

void MobileAdsStandIn::Hide(eng::AdId id) {
  calls_.push_back("Hide " + std::to_string(id));
  Ad* ad = Find(id, "Hide");
  if (!ad) return;
  if (ad->kind != Kind::Banner) {
    eng::log::Warning("Mobile ads stand-in: only banners are hidden; Hide ignored");
    return;
  }
  // Only the drawing and the pointer area go away. A load in progress still finishes and reports,
  // and loading again does not clear the flag; it lasts until the record is reset or released.
  ad->hidden = true;
}

void MobileAdsStandIn::Release(eng::AdId id) {
  calls_.push_back("Release " + std::to_string(id));
  ads_.erase(id);
  // An advert released while on screen disappears without a Closed or Rewarded notice. Its pending
  // load ends too, because Step looks only at adverts still in the map.
  if (showing_ && showing_->id == id) {
    showing_.reset();
    clicks_.Reset();
  }
}

int MobileAdsStandIn::pendingLoads() const {
  return static_cast<int>(std::count_if(
      ads_.begin(), ads_.end(), [](const auto& a) { return a.second.loadDue.has_value(); }));
}

void MobileAdsStandIn::Emit(eng::AdNotice notice) {
  if (config_.notifyFromThread) {
    // The thread is started by the first notice that needs it, so with the setting off none is
    // ever created. Both ways end in the same queue.
    if (!thread_) thread_ = std::make_unique<NoticeThread>(notices_);
    thread_->Send(std::move(notice));
  } else {
    notices_->Post(std::move(notice));
  }
}

void MobileAdsStandIn::Emit(eng::AdId ad, eng::AdNotice::Kind kind) {
  eng::AdNotice n;
  n.ad = ad;
  n.kind = kind;
  Emit(std::move(n));
}

void MobileAdsStandIn::OnPhase(eng::World& world, eng::Phase phase) {
  if (&world != &world_) return;
  // The handler is called for other phases too; acting on one of them keeps the clicks and timers
  // to a single update per frame.
  if (phase != eng::Phase::NativeMessages) return;
  // Once a frame, early in it: the interface or renderer may have come after the stand-in.
  Hook();
  // Clicks come before Step. If the player closes a video in the very frame in which it would end,
  // the close wins: it counts as not watched, and Step finds nothing showing.
  clicks_.Track(
      world_, [this](eng::Vec2 p) { return ButtonAt(p); }, [this](int) { Close(false); });
  Step();
}

void MobileAdsStandIn::Step() {
  const double now = Now();
  if (showing_ && showing_->kind == Kind::Video && now - showing_->started >= config_.videoSeconds)
    Close(true);
  // Loads that are due, in the order they are due (then by advert).
  std::vector<std::pair<double, eng::AdId>> due;
  // Due loads are collected first and handled afterwards, so that their reports can be sorted.
  // Adverts 7 and 2 due at 3.0 and advert 5 due at 2.5 are reported as 5, 2, 7.
  for (auto& [id, ad] : ads_)
    if (ad.loadDue && *ad.loadDue <= now) due.push_back({*ad.loadDue, id});
  std::sort(due.begin(), due.end());
  for (auto [when, id] : due) {
    Ad& ad = ads_.at(id);
    // Cleared for failed loads as well, so the game can ask again after a failure.
    ad.loadDue.reset();
    eng::AdNotice n;
    n.ad = id;
    if (Fails(ad.kind)) {
      n.kind = eng::AdNotice::Kind::FailedToLoad;
      n.message = "no fill (the stand-in is set to fail these loads)";
    } else {
      ad.loaded = true;
      // A banner needs no Show. The value taken from the shared strip is kept, because
      // bannersShown displays the banner only while the strip still confirms it.
      if (ad.kind == Kind::Banner) ad.strip = strip_->Take();  // displayed from its load on
      n.kind = eng::AdNotice::Kind::Loaded;
    }
    Emit(std::move(n));
  }
}

void MobileAdsStandIn::Close(bool watched) {
  if (!showing_) return;
  // Copied before the state is cleared, since the notices below still need the advert's id and
  // kind.
  const Showing s = *showing_;
  showing_.reset();
  clicks_.Reset();
  eng::AdNotice reward;
  reward.ad = s.id;
  reward.kind = eng::AdNotice::Kind::Rewarded;
  reward.reward = config_.reward;
  // Only a video that ran to its end earns the reward. With reward_first the game gets Rewarded
  // and then Closed, with closed_first the reverse, and after a click on the close button just
  // Closed.
  const bool rewarded = watched && s.kind == Kind::Video;
  if (rewarded && config_.rewardBeforeClosed) Emit(reward);
  Emit(s.id, eng::AdNotice::Kind::Closed);
  if (rewarded && !config_.rewardBeforeClosed) Emit(reward);
}

bool MobileAdsStandIn::videoShowing() const {
  return showing_ && showing_->kind == Kind::Video;
}

bool MobileAdsStandIn::interstitialShowing() const {
  return showing_ && showing_->kind == Kind::Interstitial;
}

int MobileAdsStandIn::videoSecondsLeft() const {
  if (!videoShowing()) return 0;
  const double left = config_.videoSeconds - (Now() - showing_->started);
  // Rounds up, so 2.7 s left reads as 3 and the count reaches 0 only at the end. The tiny
  // subtraction absorbs floating-point noise: 3.0000000001 would otherwise be shown as 4.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

ScreenRect MobileAdsStandIn::VideoCloseButton(eng::Vec2 screen) {
  return FullWindowCloseButton(screen);
}

ScreenRect MobileAdsStandIn::InterstitialCloseButton(eng::Vec2 screen) {
  return FullWindowCloseButton(screen);
}

ScreenRect MobileAdsStandIn::BannerStrip(eng::Vec2 s, eng::AdSize size, eng::AdPosition position) {
  const float scale = PhoneScale(s);
  // The banner size is scaled to the window and capped by it. At scale 2 a 320 by 50 banner is 640
  // by 100; in a 1080 by 1920 window x is 220, and y is 1820 at the top or 0 at the bottom, as y
  // grows upwards.
  const eng::Vec2 px{std::min(s.x, size.width * scale), std::min(s.y, size.height * scale)};
  const float x = (s.x - px.x) * 0.5f;
  return {{x, position == eng::AdPosition::Top ? s.y - px.y : 0.0f}, px};
}

std::vector<ScreenRect> MobileAdsStandIn::bannersShown() const {
  std::vector<ScreenRect> out;
  const eng::Vec2 s = ScreenSizeOf(world_);
  for (const auto& [id, ad] : ads_)
    if (ad.kind == Kind::Banner && ad.loaded && !ad.hidden && strip_->Holds(ad.strip))
      out.push_back(BannerStrip(s, ad.size, ad.position));
  return out;
}

bool MobileAdsStandIn::TakesPointerAt(eng::Vec2 p) const {
  // A full-window advert takes the pointer everywhere, not just on its close button, so the page
  // beneath gets no clicks. Banners take only their own strip.
  if (showing_) return true;
  for (const ScreenRect& r : bannersShown())
    if (r.Contains(p)) return true;
  return false;
}

int MobileAdsStandIn::ButtonAt(eng::Vec2 p) const {
  if (!showing_) return kNone;
  const eng::Vec2 s = ScreenSizeOf(world_);
  // The hit test uses the same rectangle functions as the drawing, so the clickable area follows
  // the button on screen. Banners have no button here.
  if (showing_->kind == Kind::Video) return VideoCloseButton(s).Contains(p) ? kVideoClose : kNone;
  return InterstitialCloseButton(s).Contains(p) ? kInterstitialClose : kNone;
}

void MobileAdsStandIn::Hook() {
  // The functions keep `this`: the hooks end with the stand-in.
  hooks_.Hook(
      world_, [this](eng::Vec2 p) { return TakesPointerAt(p); },
      [this](eng::Renderer& r) { Draw(r); });
}

void MobileAdsStandIn::Draw(eng::Renderer& r) {
  const eng::Vec2 s{static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight())};
  const float unit = std::min(s.x, s.y);
  for (const ScreenRect& b : bannersShown()) {
    r.DrawRect(b.min, b.size, kBannerBack, order::AdBanner());
    painter_.Centred(r, "横幅广告（移动广告模拟）", b.size.y * 0.34f, b.center(), kWhite,
                     order::AdBanner() + 1);
  }
  if (!showing_) return;
  if (showing_->kind == Kind::Video) {
    painter_.Video(r, "激励视频（移动广告模拟）", videoSecondsLeft(),
                   (Now() - showing_->started) / config_.videoSeconds, order::AdVideo());
  } else {
    // Background, text and close button use consecutive order values so that each lies above the
    // one before.
    const int at = order::AdInterstitial();
    r.DrawRect({0, 0}, s, kInterstitialBack, at);
    painter_.Centred(r, "插屏广告（移动广告模拟）", unit * 0.07f, s * 0.5f, kDark, at + 1);
    painter_.CloseButton(r, InterstitialCloseButton(s), at + 2);
  }
}

std::shared_ptr<MobileAdsStandIn> InstallMobileAdsStandIn(eng::World& world,
                                                          MobileAdsStandInConfig config) {
  eng::MobileAds* ads = world.service<eng::MobileAds>();
  if (!ads) {
    eng::log::Error("Mobile ads stand-in: the World has no MobileAds service");
    return nullptr;
  }
  auto standIn = std::make_shared<MobileAdsStandIn>(world, ads->notices(), std::move(config));
  // Hooked here already, without waiting for the first frame; OnPhase repeats the call later.
  standIn->Hook();
  ads->SetSdk(standIn);
  return standIn;
}

}  // namespace desktop

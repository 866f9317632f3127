/*
 * Plays the phone's native part on the desktop: it takes the numbered messages the game sends,
 * shows simulated adverts in the window and posts replies back as JSON text. sendMessageToPlatform
 * turns a message into view state or an entry in pending_. Once a frame OnPhase hooks the views,
 * handles clicks and lets Step end timed views and send what is due. Replies leave through Post,
 * which applies the fault that was in force when the request came in. The free functions at the
 * end test and draw the views from a NativeViews and the static layout functions.
 */
#include "platform/desktop/native_stand_in.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/render/text.h"
#include "engine/settings/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "platform/channel_sdk.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"

namespace desktop {

namespace {
const eng::Setting<bool> kStandIn{"native.stand_in", true,
                                  "run with the desktop stand-in for the native part (false: "
                                  "no native part at all)"};
const eng::Setting<int> kChannel{kChannelKey,
                                 3,
                                 "channel the stand-in reports: 1 OPPO, 2 VIVO, 3 Huawei, "
                                 "4 Ohayoo, 5 XiaoMi, 6 HONOR",
                                 {.min = 1, .max = 6}};
const eng::Setting<std::string> kServer{kServerKey,
                                        "public_server",
                                        "server kind the stand-in reports",
                                        {.choices = {"dev_server", "public_server"}}};
const eng::Setting<std::string> kCompany{"native.company", "本地测试公司",
                                         "company name the stand-in reports"};
const eng::Setting<std::string> kQQ{"native.qq", "10000", "QQ contact the stand-in reports"};
const eng::Setting<float> kReplyDelay{"native.reply_delay",
                                      0.5f,
                                      "seconds before the stand-in answers start-up and login",
                                      {.min = 0, .max = 600}};
// The minimum stays above zero because Draw divides the time played by this length.
const eng::Setting<float> kVideoSeconds{"native.video_seconds",
                                        5.0f,
                                        "length of the stand-in's rewarded video, seconds",
                                        {.min = 0.1, .max = 600}};
const eng::Setting<float> kNativeInterval{
    "native.native_interval",
    45.0f,
    "least seconds from one native advert the stand-in shows to the next; it answers the "
    "requests in between not filled (0: none)",
    {.min = 0, .max = 3600}};
const eng::Setting<float> kSplashSeconds{"native.splash_seconds",
                                         2.0f,
                                         "how long the stand-in's splash advert stays, seconds",
                                         {.min = 0, .max = 600}};
// An id's own entry wins over *: with 305=fail,*=silent a reply to 305 carries code 0 and replies
// to other ids are dropped.
const eng::Setting<std::string> kFaults{
    "native.faults", "",
    "replies the stand-in changes, e.g. 305=fail,101=twice,*=silent (fail, silent, twice, "
    "garble, none)"};
const eng::Setting<std::string> kTrace{kTraceKey, "",
                                       "file the stand-in writes every message it receives to"};

const eng::Color kSplashBack{0.95f, 0.55f, 0.15f, 1.0f};
const eng::Color kBannerBack{0.15f, 0.35f, 0.75f, 0.95f};
const eng::Color kNativeBack{0.97f, 0.97f, 0.95f, 0.98f};
const eng::Color kNativeEdge{0.55f, 0.57f, 0.62f, 1};
const eng::Color kNativePicture{0.78f, 0.83f, 0.9f, 1};
const eng::Color kNativeTag{0.45f, 0.47f, 0.5f, 1};
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kDark{0.1f, 0.1f, 0.1f, 1};

/// The native messages whose channel takes a "shown" answer: the channels' native requests.
bool AnswersNativeShown(int id) {
  return Channel::IsNativeRequest(id);
}
/// A native advert: event 4 on any channel, and every channel's native request.
bool IsNativeAdvert(int id, int event) {
  return event == ChannelSDKComponent::EVENT_ADINSERT || AnswersNativeShown(id);
}
}  // namespace

// Configuration -----------------------------------------------------------------------------------

bool NativeStandInConfig::ParseFaults(std::string_view text, std::string& error) {
  // Entries are gathered here and applied only after the whole text has parsed, so an error leaves
  // faults and anyFault as they were. An id named twice keeps its last kind.
  std::map<int, ReplyFault> parsed;
  // Starts from the current value, so a text without a * entry does not change it.
  ReplyFault any = anyFault;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    pos = end + 1;
    // Blank entries are skipped: "101=twice,,305=fail," gives two faults. An empty text ends here
    // at once and counts as valid.
    if (item.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      error = "fault \"" + std::string(item) + "\" needs the form id=kind";
      return false;
    }
    std::string_view key = item.substr(0, eq), kind = item.substr(eq + 1);
    ReplyFault f;
    if (kind == "none")
      f = ReplyFault::None;
    else if (kind == "fail")
      f = ReplyFault::Fail;
    else if (kind == "silent")
      f = ReplyFault::Silent;
    else if (kind == "twice")
      f = ReplyFault::Twice;
    else if (kind == "garble")
      f = ReplyFault::Garble;
    else {
      error = "unknown fault \"" + std::string(kind) + "\" (none, fail, silent, twice, garble)";
      return false;
    }
    if (key == "*") {
      any = f;
      continue;
    }
    int id = 0;
    const std::string k(key);
    char* stop = nullptr;
    const long v = std::strtol(k.c_str(), &stop, 10);
    // *stop is non-zero when something follows the digits, so "12x" is refused. The bounds also
    // catch numbers too large for strtol and make the cast to int below lossless.
    if (k.empty() || *stop || v < -1000000 || v > 1000000) {
      error = "fault \"" + std::string(item) + "\": \"" + k + "\" is not a message id";
      return false;
    }
    id = static_cast<int>(v);
    parsed[id] = f;
  }
  // None removes the id's entry, after which FaultOf falls back to anyFault for it. Ids the text
  // does not name keep the faults they had.
  for (auto& [id, f] : parsed) {
    if (f == ReplyFault::None)
      faults.erase(id);
    else
      faults[id] = f;
  }
  anyFault = any;
  return true;
}

// The plain fields are written before the fault list is parsed, so on false `out` already holds
// them and only its faults are unchanged. Faults already in `out` are merged with those of the
// setting, not replaced.
bool NativeStandInConfig::FromSettings(const eng::Settings* settings, NativeStandInConfig& out,
                                       std::string& error) {
  auto get = [settings](const auto& setting) {
    return settings ? settings->Get(setting) : setting.defaultValue();
  };
  out.channel = get(kChannel);
  out.serverType = get(kServer);
  out.company = get(kCompany);
  out.qq = get(kQQ);
  out.replyDelaySeconds = get(kReplyDelay);
  out.videoSeconds = get(kVideoSeconds);
  out.nativeIntervalSeconds = get(kNativeInterval);
  out.splashSeconds = get(kSplashSeconds);
  out.tracePath = get(kTrace);
  if (!out.ParseFaults(get(kFaults), error)) {
    error = std::string("native.faults: ") + error;
    return false;
  }
  return true;
}

bool NativeStandInConfig::Enabled(const eng::Settings* settings) {
  return settings ? settings->Get(kStandIn) : kStandIn.defaultValue();
}

// The stand-in ------------------------------------------------------------------------------------

NativeStandIn::NativeStandIn(eng::World& world, NativeStandInConfig config)
    : world_(world), config_(std::move(config)), strip_(BannerSlot::Of(world)) {
  // Each run starts with an emptied file. One that cannot be opened costs only the file: Trace
  // still records every message in received_.
  if (!config_.tracePath.empty()) {
    trace_ = std::make_unique<std::ofstream>(config_.tracePath, std::ios::trunc);
    if (!*trace_) {
      eng::log::Warning("Native stand-in: cannot write the trace file " + config_.tracePath);
      trace_.reset();
    }
  }
}

NativeStandIn::~NativeStandIn() = default;

double NativeStandIn::Now() const {
  return world_.time().realtimeSinceStartup();
}

// The company and QQ texts must be valid UTF-8, since dump() in its default strict mode throws on
// anything else.
std::string NativeStandIn::getInfo() {
  eng::Json info = {{"mChannel", config_.channel},
                    {"mServertype", config_.serverType},
                    {"mCompany", config_.company},
                    {"mQQ", config_.qq}};
  return info.dump();
}

// A missing payload is written as null and a payload with the text null as "null" in quotes, so
// the two stay distinct. Bytes that are not UTF-8 are replaced instead of throwing.
std::string NativeStandIn::TraceLine(int id, const std::optional<std::string>& payload) {
  // The payload as a JSON string keeps one line per message, whatever it holds.
  return std::to_string(id) + " " +
         (payload ? eng::Json(*payload).dump(-1, ' ', false, eng::Json::error_handler_t::replace)
                  : std::string("null"));
}

void NativeStandIn::Trace(int id, const std::optional<std::string>& payload) {
  received_.push_back({id, payload});
  if (trace_) {
    *trace_ << TraceLine(id, payload) << "\n";
    // Flushed after each message so that the file is complete up to the last one even if the game
    // then crashes.
    trace_->flush();
  }
}

// Setting None does not exempt the id: its entry goes and anyFault applies to it again.
void NativeStandIn::SetFault(int id, ReplyFault fault) {
  if (fault == ReplyFault::None)
    config_.faults.erase(id);
  else
    config_.faults[id] = fault;
}

ReplyFault NativeStandIn::FaultOf(int id) const {
  auto it = config_.faults.find(id);
  return it != config_.faults.end() ? it->second : config_.anyFault;
}

// Only queues the reply; Step posts it, so even a delay of 0 does not answer from inside the
// request. The fault is read now, and a later SetFault leaves replies already waiting as they are.
void NativeStandIn::Schedule(int id, int code, double delay) {
  pending_.push_back({Now() + delay, id, code, FaultOf(id)});
}

void NativeStandIn::sendMessageToPlatform(int messageId,
                                          const std::optional<std::string>& payload) {
  Trace(messageId, payload);
  // The last two digits select the event: 305 gives 5, a video. The value is used only for ids
  // that belong to a channel.
  const int event = messageId % 100;
  const bool channelId = Channel::OfMessage(messageId) != nullptr;
  const ReplyFault fault = FaultOf(messageId);
  // Ids of no channel get a reply only under fail, twice or garble. With no fault, or under
  // silent, they are just recorded.
  if (!channelId) {
    if (messageId == -2) eng::log::Info("Native stand-in: privacy-policy page");
    if (fault != ReplyFault::None && fault != ReplyFault::Silent)
      Schedule(messageId, fault == ReplyFault::Fail ? 0 : 1, config_.replyDelaySeconds);
    return;
  }
  switch (event) {
    // These are answered with code 1 after the reply delay; Post makes it 0 or drops the reply if
    // the fault says so.
    case 1:
    case 2:
    case 7:
      Schedule(messageId, 1, config_.replyDelaySeconds);
      return;
    case 5:
      // The refused request gets no reply at all, and the running video keeps its id and start
      // time.
      if (video_) {
        eng::log::Warning("Native stand-in: a video is already playing; request " +
                          std::to_string(messageId) + " ignored");
        return;
      }
      // Nothing is queued here, as the result is not known yet: Step posts 1 when the video runs
      // out, HandlePointer posts 0 when it is closed early. The fault is kept with the video for
      // that moment.
      video_ = Video{messageId, Now(), fault};
      clicks_.Reset();
      return;
    case 6:
      // A request during a splash starts its time again from now.
      splashUntil_ = Now() + config_.splashSeconds;
      break;
    case 3:
      banner_ = true;
      // The new ticket claims the window's one strip. When a later banner takes it,
      // bannerShowing() turns false although banner_ stays true.
      bannerTicket_ = strip_->Take();
      break;
    default:
      if (IsNativeAdvert(messageId, event)) {
        // Only a filled request moves lastNativeShown_, so refused ones do not push the next
        // advert further away.
        const bool filled = FillsNative();
        if (filled) {
          native_ = true;
          lastNativeShown_ = Now();
        } else {
          eng::log::Info("Native stand-in: native advert " + std::to_string(messageId) +
                         " not filled (one per " +
                         std::to_string(static_cast<int>(config_.nativeIntervalSeconds)) + " s)");
        }
        // The card is up from the next frame on: reported shown then, or not filled.
        if (AnswersNativeShown(messageId)) {
          Schedule(messageId, filled ? 1 : kNativeNotFilled, 0);
          return;
        }
        // A native advert that is not one of the channels' native requests shows its card too, but
        // is answered only if a fault below asks for it.
        break;
      }
      if (messageId == 112) eng::log::Info("Native stand-in: more-games page");
      break;
  }
  // Messages that are normally not answered are answered only under a fault that says so.
  if (fault != ReplyFault::None && fault != ReplyFault::Silent)
    Schedule(messageId, fault == ReplyFault::Fail ? 0 : 1, config_.replyDelaySeconds);
}

// Sends one reply in the form {"iMsgId":305,"iPararm1":1}, altered by the fault. Without a Native
// service the reply is dropped.
void NativeStandIn::Post(int id, int code, ReplyFault fault) {
  eng::Native* native = world_.service<eng::Native>();
  if (!native) return;
  if (fault == ReplyFault::Silent) return;
  // Overrides the real result: a video watched to the end then reports 0 as well.
  if (fault == ReplyFault::Fail) code = 0;
  std::string text = eng::Json{{"iMsgId", id}, {"iPararm1", code}}.dump();
  // For example, the 27 characters of {"iMsgId":305,"iPararm1":1} are cut to 13, which leaves
  // {"iMsgId":305 with no closing brace.
  if (fault == ReplyFault::Garble) text = text.substr(0, text.size() / 2);  // cut: not JSON
  const int times = fault == ReplyFault::Twice ? 2 : 1;
  for (int i = 0; i < times; ++i)
    native->Post(CommonSDKComponent::kReceiverObjectName, CommonSDKComponent::kReceiverEntry, text);
}

// The first request is filled, later ones once the interval since the last shown advert has
// passed. With 45 s and an advert shown at 100 s, a request at 120 s is refused and one at 145 s
// is filled. An interval of 0 fills every request.
bool NativeStandIn::FillsNative() const {
  return !lastNativeShown_ || Now() - *lastNativeShown_ >= config_.nativeIntervalSeconds;
}

bool NativeStandIn::bannerShowing() const {
  return banner_ && strip_->Holds(bannerTicket_);
}

int NativeStandIn::videoSecondsLeft() const {
  if (!video_) return 0;
  const double left = config_.videoSeconds - (Now() - video_->started);
  // Rounds up, so 3.8 s left reads 4 and the count reaches 0 only at the end. The small
  // subtraction keeps floating-point noise such as 3.0000000001 from reading 4.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

bool NativeStandIn::TakesPointerAt(eng::Vec2 p) const {
  return NativeViewsTakePointerAt(*this, ScreenSize(), p);
}

void NativeStandIn::Hook() {
  // The functions keep `this`: the hooks end with the stand-in.
  hooks_.Hook(
      world_, [this](eng::Vec2 p) { return TakesPointerAt(p); },
      [this](eng::Renderer& r) { Draw(r); });
}

void NativeStandIn::OnPhase(eng::World& world, eng::Phase phase) {
  if (&world != &world_) return;
  if (phase != eng::Phase::NativeMessages) return;
  // Once a frame, early in it: the interface or renderer may have come after the stand-in.
  Hook();
  // Clicks go before Step. If the close button is clicked in the very frame the video runs out,
  // video_ is already empty when Step looks, so one reply goes out (code 0) and not two.
  HandlePointer();
  Step();
}

void NativeStandIn::Step() {
  const double now = Now();
  if (video_ && now - video_->started >= config_.videoSeconds) {
    // Copied and cleared first, so that no video counts as playing when its reply goes out.
    const Video v = *video_;
    video_.reset();
    Post(v.id, 1, v.fault);  // watched to the end
  }
  if (splashUntil_ && now >= *splashUntil_) splashUntil_.reset();
  // Due replies in the order they were asked for.
  std::vector<Pending> due;
  // Due entries are taken out before any is posted, so a request added during posting cannot
  // disturb this walk. Order is by request, not by due time: one asked at 10.0 and due at 10.5
  // goes before one asked and due at 10.4 if both are found at 10.6.
  std::erase_if(pending_, [&](const Pending& p) {
    if (p.due > now) return false;
    due.push_back(p);
    return true;
  });
  for (const Pending& p : due) Post(p.id, p.code, p.fault);
}

eng::Vec2 NativeStandIn::ScreenSize() const {
  return ScreenSizeOf(world_);
}

ScreenRect NativeStandIn::VideoCloseButton(eng::Vec2 s) {
  return FullWindowCloseButton(s);
}

// Centred across the window and 64 units from the y = 0 edge. With 360 units across and k = 2 on a
// 720-pixel-wide screen, the card is 662.4 wide and 300 high, starting at x = 28.8, y = 128.
ScreenRect NativeStandIn::NativeCard(eng::Vec2 s) {
  const float k = PhoneScale(s);
  const float width = kPhoneWidthUnits * k * 0.92f;
  return {{(s.x - width) * 0.5f, 64 * k}, {width, 150 * k}};
}

// Sits in the corner where x and y are largest, one margin from both edges. A card 300 high gives
// a side of 78 and a margin of 15.6.
ScreenRect NativeStandIn::NativeCloseButton(eng::Vec2 s) {
  const ScreenRect card = NativeCard(s);
  const float side = card.size.y * 0.26f;
  const float margin = side * 0.2f;
  return {card.min + card.size - eng::Vec2(side + margin), {side, side}};
}

// Lies along the y = 0 edge, centred, and is capped to the window so that it cannot stick out of
// it.
ScreenRect NativeStandIn::BannerStrip(eng::Vec2 s) {
  const float k = PhoneScale(s);
  const eng::Vec2 size{std::min(s.x, kPhoneWidthUnits * k), std::min(s.y, 56 * k)};
  return {{(s.x - size.x) * 0.5f, 0}, size};
}

// The side is 0.6 of the strip's height with 0.2 left on either side of it, which centres the
// button vertically: a strip 112 high gives 67.2 and gaps of 22.4.
ScreenRect NativeStandIn::BannerCloseButton(eng::Vec2 s) {
  const ScreenRect strip = BannerStrip(s);
  const float h = strip.size.y;
  const float side = h * 0.6f;
  return {{strip.min.x + strip.size.x - side - h * 0.2f, strip.min.y + h * 0.2f}, {side, side}};
}

void NativeStandIn::HandlePointer() {
  clicks_.Track(
      world_,
      [this](eng::Vec2 p) { return static_cast<int>(NativeButtonAt(*this, ScreenSize(), p)); },
      [this](int clicked) {
        switch (static_cast<NativeButton>(clicked)) {
          case NativeButton::VideoClose: {
            // Relies on this click arriving only while a video plays; NativeButtonAt names the
            // button only when videoShowing() is true.
            const Video v = *video_;
            video_.reset();
            Post(v.id, 0, v.fault);  // closed before the end: no reward
            break;
          }
          case NativeButton::NativeClose:
            // Nothing is posted, and lastNativeShown_ stays, so closing the card early does not
            // bring the next advert sooner.
            native_ = false;
            break;
          case NativeButton::BannerClose:
            banner_ = false;
            break;
          case NativeButton::None:
            break;
        }
      });
}

void NativeStandIn::Draw(eng::Renderer& r) {
  VideoProgress progress;
  // Two seconds into a 5 s video this gives 3 seconds left and 0.4 played. Without a video the
  // progress keeps its defaults and is not drawn.
  if (video_) progress = {videoSecondsLeft(), (Now() - video_->started) / config_.videoSeconds};
  DrawNativeViews(r, painter_, *this, progress, "本地模拟");
}

// The views of the desktop's native parts ------------------------------------------------------

NativeButton NativeButtonAt(const NativeViews& views, eng::Vec2 s, eng::Vec2 p) {
  // The views are tested from the front backwards. A video hides all other buttons, even where its
  // own close button is not hit.
  if (views.videoShowing())
    return NativeStandIn::VideoCloseButton(s).Contains(p) ? NativeButton::VideoClose
                                                          : NativeButton::None;
  // A splash has no button and goes only when its time is over, so nothing behind it can be
  // clicked.
  if (views.splashShowing()) return NativeButton::None;
  // A hit on the card beside its button ends the search, so a click cannot go through the card to
  // a banner behind it.
  if (views.nativeShowing() && NativeStandIn::NativeCard(s).Contains(p))
    return NativeStandIn::NativeCloseButton(s).Contains(p) ? NativeButton::NativeClose
                                                           : NativeButton::None;
  if (views.bannerShowing() && NativeStandIn::BannerCloseButton(s).Contains(p))
    return NativeButton::BannerClose;
  return NativeButton::None;
}

// Wider than NativeButtonAt on purpose of the layout: the whole card and the whole strip keep
// presses from the game, not just their close buttons.
bool NativeViewsTakePointerAt(const NativeViews& views, eng::Vec2 s, eng::Vec2 p) {
  if (views.blocksPointer()) return true;
  if (views.nativeShowing() && NativeStandIn::NativeCard(s).Contains(p)) return true;
  return views.bannerShowing() && NativeStandIn::BannerStrip(s).Contains(p);
}

void DrawNativeViews(eng::Renderer& r, StandInPainter& painter, const NativeViews& views,
                     const VideoProgress& video, const std::string& maker) {
  const eng::Vec2 s{static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight())};
  const float unit = std::min(s.x, s.y);
  const auto label = [&maker](const char* what) { return std::string(what) + "（" + maker + "）"; };
  if (views.bannerShowing()) {
    const ScreenRect b = NativeStandIn::BannerStrip(s);
    // Each view stacks its parts upwards from a base order, so a new part needs an offset that
    // keeps the close button on top.
    const int at = order::NativeBanner();
    r.DrawRect(b.min, b.size, kBannerBack, at);
    painter.Centred(r, label("横幅广告"), b.size.y * 0.32f,
                    {b.min.x + b.size.x * 0.45f, b.center().y}, kWhite, at + 1);
    painter.CloseButton(r, NativeStandIn::BannerCloseButton(s), at + 2);
  }
  if (views.nativeShowing()) {
    // A card as the channels' native templates draw one: a picture, a title and a line, an
    // advert tag and the close button.
    const ScreenRect card = NativeStandIn::NativeCard(s);
    const float k = PhoneScale(s);
    // At least one pixel, so the edge does not vanish in a small window.
    const float edge = std::max(1.0f, k);
    const int at = order::NativePanel();
    // The edge is a larger rectangle under the card, reaching out by `edge` on each side.
    r.DrawRect(card.min - eng::Vec2(edge), card.size + eng::Vec2(2 * edge), kNativeEdge, at);
    r.DrawRect(card.min, card.size, kNativeBack, at + 1);
    const float picture = 96 * k;
    const eng::Vec2 pictureAt{card.min.x + 14 * k, card.center().y - picture * 0.5f};
    r.DrawRect(pictureAt, {picture, picture}, kNativePicture, at + 2);
    const float textX = pictureAt.x + picture + 12 * k;
    // What is left between the picture and the card's far side, less a gap of 12 units. `middle`
    // centres both lines in it.
    const float textW = card.min.x + card.size.x - 12 * k - textX;
    const float middle = textX + textW * 0.5f;
    // The second value shrinks the text when the column is narrow. At k = 2 the column is 394.4
    // wide, giving 36 against about 37.6, so the normal size is used with little room to spare for
    // a larger one.
    painter.Centred(r, label("原生广告"), std::min(18 * k, textW / 10.5f),
                    {middle, card.center().y + 12 * k}, kDark, at + 3);
    painter.Centred(r, "关闭后继续游戏", std::min(13 * k, textW / 8.0f),
                    {middle, card.center().y - 16 * k}, kNativeTag, at + 3);
    painter.Centred(r, "广告", 11 * k, {card.min.x + card.size.x - 24 * k, card.min.y + 14 * k},
                    kNativeTag, at + 3);
    painter.CloseButton(r, NativeStandIn::NativeCloseButton(s), at + 4);
  }
  if (views.splashShowing()) {
    r.DrawRect({0, 0}, s, kSplashBack, order::Splash());
    painter.Centred(r, label("开屏广告"), unit * 0.07f, s * 0.5f, kWhite, order::Splash() + 1);
  }
  if (views.videoShowing())
    painter.Video(r, label("激励视频"), video.secondsLeft, video.played, order::NativeVideo());
}

// The World's Native service must exist first; without it nothing is created and null is returned.
std::shared_ptr<NativeStandIn> InstallNativeStandIn(eng::World& world, NativeStandInConfig config) {
  eng::Native* native = world.service<eng::Native>();
  if (!native) {
    eng::log::Error("Native stand-in: the World has no Native service");
    return nullptr;
  }
  auto standIn = std::make_shared<NativeStandIn>(world, std::move(config));
  // Hooks what already exists, so the views need not wait for the first phase.
  standIn->Hook();
  native->SetActivity(standIn);
  return standIn;
}

}  // namespace desktop

// The desktop stand-in's Java port (StandInActivity.java) against the C++ stand-in: the same
// worlds, the same requests, one side then the other; replies, faults, timing, views, the
// platform info and the trace must come out the same, and so must the native card's place,
// pacing and presses and the banner strip the Java side shares with the mobile ads stand-in.
// Replies from a Java thread of the stand-in's own, and a duplicated reward reply through the
// ad manager, as well.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ads/ad_mgr.h"
#include "ads/ad_param.h"
#include "ads/admanager.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/mobile_ads/mobile_ads.h"
#include "engine/native/native.h"
#include "engine/render/render.h"
#include "engine/ui/ui_system.h"
#include "jvm.h"
#include "platform/channel_sdk.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"
#include "platform/desktop/mobile_ads_stand_in.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/jvm/java_stand_in.h"
#include "runtime/recipe.h"
#include "tests/platform/platform_world.h"
#include "tests/support/native_pacing.h"

using namespace jnitest;
using desktop::NativeStandIn;
using desktop::NativeStandInConfig;
using desktop::ReplyFault;

namespace {

enum class Side { Cpp, Java };
const char* NameOf(Side s) {
  return s == Side::Cpp ? "C++ stand-in" : "Java stand-in";
}
constexpr Side kSides[] = {Side::Cpp, Side::Java};

constexpr int kScreenW = 180;
constexpr int kScreenH = 320;

/// Where the recipe would install the C++ stand-in it installs the Java side, while this lives.
struct JavaNativePart {
  JavaNativePart() : activity(New("com/scopeshot/jvm/StandInActivity")) {
    SetCurrentActivity(activity.get());
    runtime::SetNativePartMaker(jvm::InstallJavaNativePart);
  }
  ~JavaNativePart() { runtime::SetNativePartMaker({}); }
  eng::jni::Local<jobject> activity;
};

/// The platform fixtures' start-up scene from the game's recipe with scripted input, a small
/// headless renderer and the interface, and the native part of one side.
struct PortWorld {
  PortWorld(Side side, NativeStandInConfig config, const std::vector<std::string>& settings = {},
            runtime::ServiceSet services = Services())
      : world({SCOPESHOT_PLATFORM_FIXTURES, 1}) {
    platformtest::ResetPlatformMessage();
    std::optional<JavaNativePart> java;
    if (side == Side::Java) java.emplace();
    runtime::Recipe recipe;
    for (const std::string& s : settings) {
      std::string error;
      EXPECT_TRUE(recipe.settings.SetAssignment(s, error)) << error;
    }
    recipe.services = services;
    recipe.memoryPrefs = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = kScreenW;
    recipe.screenHeight = kScreenH;
    recipe.standIn = runtime::StandIn::Given;
    recipe.standInConfig = std::move(config);
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    EXPECT_EQ(side == Side::Java, installed.nativePart != nullptr);
    script = installed.script;
    cpp = installed.standIn;
    mobileAds = installed.mobileAds;
    java_ = std::dynamic_pointer_cast<jvm::JavaStandIn>(installed.nativePart);
    views = std::dynamic_pointer_cast<desktop::NativeViews>(
        world.service<eng::Native>()->currentActivity());
    EXPECT_TRUE(views);
    renderer = world.service<eng::Renderer>();
    ui = world.service<eng::ui::UiSystem>();
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    EXPECT_TRUE(world.LoadSceneNow(0));
  }
  static runtime::ServiceSet Services() {
    runtime::ServiceSet s = runtime::ServiceSet::None();
    s.input = s.native = s.renderer = s.ui = true;
    return s;
  }

  void Frame() { world.Frame(1.0 / 60.0); }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
  int FramesUntil(const std::function<bool()>& done, int limit) {
    int n = 0;
    for (; !done() && n < limit; ++n) Frame();
    return n;
  }
  void Tap(const desktop::ScreenRect& r) {
    script->Tap(world.time().frameCount() + 1, r.center());
    Frame();
    Frame();
  }
  static eng::Vec2 screen() { return {static_cast<float>(kScreenW), static_cast<float>(kScreenH)}; }
  /// The trace lines of every message the native part received.
  std::vector<std::string> Received() const {
    if (java_) return java_->ReceivedLines();
    std::vector<std::string> lines;
    for (const auto& r : cpp->received())
      lines.push_back(NativeStandIn::TraceLine(r.id, r.payload));
    return lines;
  }
  /// Whether the native part takes a press at `p`, not the game.
  bool TakesPointerAt(eng::Vec2 p) const {
    return java_ ? java_->TakesPointerAt(p) : cpp->TakesPointerAt(p);
  }

  eng::World world;
  eng::ScriptedInput* script = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::ui::UiSystem* ui = nullptr;
  std::shared_ptr<NativeStandIn> cpp;
  std::shared_ptr<desktop::MobileAdsStandIn> mobileAds;
  std::shared_ptr<jvm::JavaStandIn> java_;
  std::shared_ptr<desktop::NativeViews> views;
};

/// Result codes with the frame each came in.
struct Timed {
  std::vector<std::pair<int, int64_t>> calls;
  SDKCallback Callback(eng::World& world) {
    return [this, &world](int code) { calls.emplace_back(code, world.time().frameCount()); };
  }
  std::vector<int> codes() const {
    std::vector<int> c;
    for (const auto& [code, frame] : calls) c.push_back(code);
    return c;
  }
  bool operator==(const Timed& o) const { return calls == o.calls; }
};

std::vector<std::string> Errors(const eng::LogCapture& log) {
  std::vector<std::string> lines;
  for (const eng::LogLine& l : log.lines())
    if (l.level == eng::LogLevel::Error) lines.push_back(l.text);
  return lines;
}

/// The error lines about replies (the receiver's, a channel component's, the bridge's).
int ReplyErrors(const std::vector<std::string>& errors) {
  int n = 0;
  for (const std::string& e : errors)
    n += e.find("CommonSDKHelper") != std::string::npos ||
         e.find("No EventId") != std::string::npos || e.find("JNI") != std::string::npos;
  return n;
}

/// Sends request `id` through its channel's component, with `callback` in the slot of its kind
/// where it has one: 501 advert SDK; 503 a banner; 104, 210, 304, 504 the native adverts whose
/// channels take an answer; 404, 604 native adverts of channels that take none.
void Request(int id, SDKCallback callback) {
  switch (id) {
    case 501:
      GameEntry::XiaoMiSDK->XiaoMiADInit(std::nullopt, std::move(callback));
      break;
    case 503:
      GameEntry::XiaoMiSDK->XiaoMiCommon(3, "banner-unit");
      break;
    case 104:
      GameEntry::OPPOSDK->OPPOADNativeShow("native-unit", std::move(callback));
      break;
    case 210:
      GameEntry::VIVOSDK->VIVOADNativeShow("native-unit", std::move(callback));
      break;
    case 304:
      GameEntry::HUAWEISDK->HUAWEIADNativeShow("native-unit", std::move(callback));
      break;
    case 504:
      GameEntry::XiaoMiSDK->XiaoMiADNativeShow("native-unit", std::move(callback));
      break;
    case 404:
      GameEntry::OhayooSDK->OhayooCommon(4);
      break;
    case 604:
      GameEntry::CommonSDK->SendMessageToPlatform(604, std::nullopt);
      break;
    default:
      ADD_FAILURE() << "no request " << id;
  }
}

class Port : public JniTest {};

TEST_F(Port, RepliesAndFaultsAreTheStandInsOwnToTheFrame) {
  struct Case {
    ReplyFault fault;
    int id;  // the faulty request (see Request): a banner, 404 and 604 are not answered without a fault
    std::vector<int> codes;
    int errors;
  };
  const Case cases[] = {
      {ReplyFault::None, 501, {1}, 0},
      {ReplyFault::Fail, 501, {0}, 0},
      {ReplyFault::Silent, 501, {}, 0},
      {ReplyFault::Twice, 501, {1, 1}, 0},
      {ReplyFault::Garble, 501, {}, 1},
      {ReplyFault::None, 503, {}, 0},
      {ReplyFault::Twice, 503, {}, 2},
      {ReplyFault::Fail, 503, {}, 1},
      // A native advert on screen is reported shown the next frame, and faults change that.
      {ReplyFault::None, 104, {1}, 0},
      {ReplyFault::None, 210, {1}, 0},
      {ReplyFault::None, 304, {1}, 0},
      {ReplyFault::None, 504, {1}, 0},
      {ReplyFault::Fail, 304, {0}, 0},
      {ReplyFault::Silent, 304, {}, 0},
      {ReplyFault::Twice, 504, {1, 1}, 0},
      {ReplyFault::Garble, 104, {}, 1},
      {ReplyFault::None, 404, {}, 0},
      {ReplyFault::None, 604, {}, 0},
  };
  const bool echo = eng::log::SetEchoToStderr(false);
  for (const Case& c : cases) {
    struct Outcome {
      Timed faulty, other;
      std::vector<std::string> errors;
    } outcomes[2];
    for (Side side : kSides) {
      NativeStandInConfig config;
      config.replyDelaySeconds = 0.1;
      config.faults[c.id] = c.fault;
      PortWorld w(side, config);
      Outcome& o = outcomes[static_cast<int>(side)];
      eng::LogCapture log;
      Request(c.id, o.faulty.Callback(w.world));
      GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, o.other.Callback(w.world));
      w.Frames(30);
      o.errors = Errors(log);
      EXPECT_EQ(o.faulty.codes(), c.codes) << NameOf(side) << " " << c.id;
      EXPECT_EQ(o.other.codes(), std::vector<int>{1}) << NameOf(side);
      EXPECT_EQ(ReplyErrors(o.errors), c.errors) << NameOf(side) << " " << c.id << "\n"
                                                 << log.Text();
    }
    EXPECT_EQ(outcomes[0].faulty, outcomes[1].faulty)
        << "fault " << static_cast<int>(c.fault) << " on " << c.id;
    EXPECT_EQ(outcomes[0].other, outcomes[1].other);
    EXPECT_EQ(outcomes[0].errors, outcomes[1].errors);
  }
  eng::log::SetEchoToStderr(echo);
}

// Every row of the channel table reaches the Java side as the C++ stand-in has it: on each
// channel whose replies are routed, the advert SDK start-up is answered and the native request
// (where the row has one) is answered shown, on both sides alike and to the frame.
TEST_F(Port, EveryRowOfTheChannelTableIsAnsweredAlike) {
  const bool echo = eng::log::SetEchoToStderr(false);
  for (const Channel& row : Channel::All()) {
    if (!row.entry) continue;  // its replies never reach the game
    SCOPED_TRACE(row.word);
    Timed outcomes[2][2];  // [side][start-up, native]
    for (Side side : kSides) {
      NativeStandInConfig config;
      config.replyDelaySeconds = 0.1;
      PortWorld w(side, config);
      Timed* o = outcomes[static_cast<int>(side)];
      ChannelSDKComponent* c = row.component();
      ASSERT_NE(c, nullptr);
      c->Request(SDKRequest::ADInit, std::nullopt, o[0].Callback(w.world));
      if (row.adverts.native)
        c->Request(SDKRequest::ADNativeShow, "native-unit", o[1].Callback(w.world));
      w.Frames(30);
      EXPECT_EQ(o[0].codes(), std::vector<int>{1}) << NameOf(side);
      EXPECT_EQ(o[1].codes(), row.adverts.native ? std::vector<int>{1} : std::vector<int>{})
          << NameOf(side);
    }
    EXPECT_EQ(outcomes[0][0], outcomes[1][0]);
    EXPECT_EQ(outcomes[0][1], outcomes[1][1]);
  }
  eng::log::SetEchoToStderr(echo);
}

TEST_F(Port, AVideoPaysOnlyWhenWatchedToTheEnd) {
  int watchedFrames[2] = {0, 0};
  for (Side side : kSides) {
    SCOPED_TRACE(NameOf(side));
    NativeStandInConfig config;
    config.videoSeconds = 3;
    PortWorld w(side, config);
    w.renderer->SetDrawUnseenFrames(true);
    eng::LogCapture log;
    const bool echo = eng::log::SetEchoToStderr(false);
    Timed watched, second, closed;
    GameEntry::OPPOSDK->OPPOADVideoPlay("unit", watched.Callback(w.world));
    EXPECT_TRUE(w.views->videoShowing());
    GameEntry::OPPOSDK->OPPOADVideoPlay("unit", second.Callback(w.world));
    EXPECT_TRUE(
        log.Contains("a video is already playing; request 105 ignored", eng::LogLevel::Warning))
        << log.Text();
    w.Frame();
    EXPECT_GT(w.renderer->lastStats().overlayQuads, 2) << "the video covers the window";
    watchedFrames[static_cast<int>(side)] =
        w.FramesUntil([&] { return !second.calls.empty(); }, 400);
    EXPECT_EQ(second.codes(), std::vector<int>{1});  // the slot holds the last callback given
    EXPECT_FALSE(w.views->videoShowing());

    GameEntry::VIVOSDK->VIVOADVideoPlay("unit", closed.Callback(w.world));
    w.Frames(30);
    ASSERT_TRUE(w.views->videoShowing());
    w.Tap(NativeStandIn::VideoCloseButton(PortWorld::screen()));
    EXPECT_FALSE(w.views->videoShowing());
    w.Frames(300);
    EXPECT_EQ(closed.codes(), std::vector<int>{0}) << "closed early: no reward";
    EXPECT_TRUE(watched.calls.empty());
    eng::log::SetEchoToStderr(echo);
  }
  EXPECT_NEAR(watchedFrames[0], 180, 3);
  EXPECT_EQ(watchedFrames[0], watchedFrames[1]);
}

TEST_F(Port, PlaceholdersShowAndCloseAlike) {
  std::vector<std::string> states[2];
  for (Side side : kSides) {
    NativeStandInConfig config;
    config.splashSeconds = 1;
    config.nativeIntervalSeconds = 0;  // both native requests get a card
    PortWorld w(side, config);
    std::vector<std::string>& s = states[static_cast<int>(side)];
    const auto note = [&] {
      s.push_back(std::string(w.views->splashShowing() ? "splash " : "") +
                  (w.views->bannerShowing() ? "banner " : "") +
                  (w.views->nativeShowing() ? "native " : "") +
                  (w.views->blocksPointer() ? "blocks" : "-"));
    };
    GameEntry::HUAWEISDK->HUAWEICommon(6, "");
    GameEntry::XiaoMiSDK->XiaoMiCommon(3, "banner-unit");
    note();
    w.Frames(61);
    note();
    GameEntry::VIVOSDK->VIVOCommon(10, "native-unit");  // 210
    note();
    w.Tap(NativeStandIn::NativeCloseButton(PortWorld::screen()));
    note();
    GameEntry::HUAWEISDK->HUAWEICommon(4, "native-unit");  // 304
    note();
    w.Tap(NativeStandIn::NativeCloseButton(PortWorld::screen()));
    note();
    w.Tap(NativeStandIn::BannerCloseButton(PortWorld::screen()));
    note();
  }
  EXPECT_EQ(states[0],
            (std::vector<std::string>{"splash banner blocks", "banner -", "banner native -",
                                      "banner -", "banner native -", "banner -", "-"}));
  EXPECT_EQ(states[1], states[0]);
}

// Native adverts are paced alike: the first request gets a card, a later one only once the
// interval has passed since the last card went up; one in between puts up none and is answered
// not filled, as a shown one is answered 1, in the next frame.
TEST_F(Port, NativeAdvertsArePacedAlike) {
  using Request = testsupport::PacingRequest;
  using Case = testsupport::PacingCase;
  const std::vector<Case>& cases = testsupport::NativePacingCases();
  constexpr int kIds[] = {104, 210, 304, 504};
  const bool echo = eng::log::SetEchoToStderr(false);
  for (const Case& c : cases) {
    std::vector<std::string> expected, outcomes[2];
    for (const Request& r : c.requests)
      expected.push_back(r.shown
                             ? "card, answered 1 at +1"
                             : "no card, answered " + std::to_string(desktop::kNativeNotFilled) +
                                   " at +1, logged");
    for (Side side : kSides) {
      SCOPED_TRACE(NameOf(side));
      NativeStandInConfig config;
      config.nativeIntervalSeconds = c.interval;
      PortWorld w(side, config);
      const double start = w.world.time().realtimeSinceStartup();
      for (size_t i = 0; i < c.requests.size(); ++i) {
        w.FramesUntil(
            [&] { return w.world.time().realtimeSinceStartup() - start >= c.requests[i].at; },
            100000);
        eng::LogCapture log;
        Timed calls;
        const int id = kIds[i % 4];
        const int64_t asked = w.world.time().frameCount();
        ::Request(id, calls.Callback(w.world));
        std::string o = w.views->nativeShowing() ? "card" : "no card";
        w.Frames(3);
        for (const auto& [code, frame] : calls.calls)
          o += ", answered " + std::to_string(code) + " at +" + std::to_string(frame - asked);
        if (log.Contains("native advert " + std::to_string(id) + " not filled (one per " +
                         std::to_string(static_cast<int>(c.interval)) + " s)"))
          o += ", logged";
        outcomes[static_cast<int>(side)].push_back(o);
        if (w.views->nativeShowing()) w.Tap(NativeStandIn::NativeCloseButton(PortWorld::screen()));
        EXPECT_FALSE(w.views->nativeShowing());
      }
    }
    EXPECT_EQ(outcomes[0], expected) << "one per " << c.interval << " s";
    EXPECT_EQ(outcomes[1], outcomes[0]) << "one per " << c.interval << " s";
  }
  eng::log::SetEchoToStderr(echo);
}

// The native card lies low and is drawn alike from the same geometry, with no dimming: the
// game stays visible and takes the presses around it, the card takes those on itself, and
// only its close button closes it, with nothing sent.
TEST_F(Port, TheNativeCardLeavesTheGameVisibleAndPlayableAlike) {
  const eng::Vec2 s = PortWorld::screen();
  const desktop::ScreenRect card = NativeStandIn::NativeCard(s);
  const desktop::ScreenRect close = NativeStandIn::NativeCloseButton(s);
  const eng::Vec2 centre = s * 0.5f, above{s.x * 0.5f, s.y * 0.9f};
  const float k = desktop::PhoneScale(s);
  // The card's picture, its plain back, the close button beside its label: the card's own.
  const eng::Vec2 drawn[] = {{card.min.x + 20 * k, card.center().y},
                             card.min + eng::Vec2(4 * k),
                             close.min + eng::Vec2(2 * k)};
  std::vector<eng::Color> pixels[2];
  std::vector<std::string> notes[2];
  for (Side side : kSides) {
    SCOPED_TRACE(NameOf(side));
    PortWorld w(side, {});
    w.renderer->SetDrawUnseenFrames(true);
    w.Frame();
    const eng::Image before = w.renderer->RenderImage();
    Timed calls;
    GameEntry::HUAWEISDK->HUAWEIADNativeShow("native-unit", calls.Callback(w.world));
    w.Frame();
    ASSERT_TRUE(w.views->nativeShowing());
    EXPECT_FALSE(w.views->blocksPointer());
    EXPECT_TRUE(w.views->advertShowing());
    const eng::Image after = w.renderer->RenderImage();
    for (const eng::Vec2 p : {centre, above})
      EXPECT_EQ(after.PixelAt(int(p.x), int(p.y)), before.PixelAt(int(p.x), int(p.y)))
          << "the game shows at " << p.x << "," << p.y;
    for (const eng::Vec2 p : drawn)
      pixels[static_cast<int>(side)].push_back(after.PixelAt(int(p.x), int(p.y)));
    EXPECT_NE(pixels[static_cast<int>(side)][0], before.PixelAt(int(drawn[0].x), int(drawn[0].y)));
    std::vector<std::string>& n = notes[static_cast<int>(side)];
    const auto note = [&](const char* what) {
      n.push_back(std::string(what) + ":" + (w.views->nativeShowing() ? " native" : "") +
                  (w.TakesPointerAt(centre) ? " centre" : "") +
                  (w.TakesPointerAt(card.center()) ? " card" : "") +
                  (w.ui->IsPointerOverInterface(card.center()) ? " (interface)" : ""));
    };
    note("up");
    w.Tap({card.min + eng::Vec2(4 * k), {4 * k, 4 * k}});
    note("tapped beside its button");
    w.Tap(close);
    note("closed");
    w.Frames(30);
    EXPECT_EQ(calls.codes(), std::vector<int>{1}) << "closing it sends nothing";
  }
  EXPECT_EQ(notes[0], (std::vector<std::string>{"up: native card (interface)",
                                                "tapped beside its button: native card (interface)",
                                                "closed:"}));
  EXPECT_EQ(notes[1], notes[0]);
  EXPECT_EQ(pixels[1], pixels[0]);
}

// The window has one banner strip, and the Java side shares it with the mobile ads stand-in as
// the C++ stand-in does: a newer banner of either takes it, and the one it took from goes.
TEST_F(Port, OneBannerStripWhicheverSdkShowsIt) {
  const desktop::ScreenRect strip = NativeStandIn::BannerStrip(PortWorld::screen());
  std::vector<std::string> notes[2];
  for (Side side : kSides) {
    SCOPED_TRACE(NameOf(side));
    runtime::ServiceSet services = PortWorld::Services();
    services.mobileAds = true;
    PortWorld w(side, {}, {}, services);
    ASSERT_TRUE(w.mobileAds);
    eng::MobileAds* ads = w.world.service<eng::MobileAds>();
    std::vector<std::string>& n = notes[static_cast<int>(side)];
    const auto note = [&] {
      n.push_back("ads " + std::to_string(w.mobileAds->bannersShown().size()) +
                  (w.views->bannerShowing() ? ", channel" : "") +
                  (w.TakesPointerAt(strip.center()) ? ", takes it" : ""));
    };
    auto first = ads->CreateBanner("one", eng::AdSize::Banner(), eng::AdPosition::Top);
    first->LoadAd(eng::AdRequest{});
    w.Frames(90);
    note();
    GameEntry::HUAWEISDK->HUAWEICommon(3, "banner-unit");
    w.Frames(2);
    note();
    auto second = ads->CreateBanner("two", eng::AdSize::Banner(), eng::AdPosition::Bottom);
    second->LoadAd(eng::AdRequest{});
    w.Frames(90);
    note();
    GameEntry::XiaoMiSDK->XiaoMiCommon(
        3, "banner-unit");  // the channel's banner still up takes it back
    w.Frames(2);
    note();
    w.Tap(NativeStandIn::BannerCloseButton(PortWorld::screen()));
    note();
  }
  EXPECT_EQ(notes[0], (std::vector<std::string>{"ads 1", "ads 0, channel, takes it", "ads 1",
                                                "ads 0, channel, takes it", "ads 0"}));
  EXPECT_EQ(notes[1], notes[0]);
}

TEST_F(Port, PlatformInfoAndTraceAreTheStandInsOwn) {
  std::string info[2], trace[2];
  std::vector<std::string> received[2];
  for (Side side : kSides) {
    const std::string path = ::testing::TempDir() + "jni-trace-" + std::to_string(getpid()) + "-" +
                             std::to_string(static_cast<int>(side));
    NativeStandInConfig config;
    config.channel = 5;
    config.serverType = "dev_server";
    config.company = "某某网络科技有限公司";
    config.qq = "10000 \"QQ\" 🎯";
    config.tracePath = path;
    config.anyFault = ReplyFault::Silent;
    {
      PortWorld w(side, config);
      info[static_cast<int>(side)] = GameEntry::CommonSDK->GetPlatformInfo();
      GameEntry::OPPOSDK->OPPOADInit(std::nullopt, {});
      GameEntry::OPPOSDK->OPPOCommon(12, "");
      GameEntry::OPPOSDK->OPPOCommon(95,
                                     "{\"adName\":\"ScopeShot 桌面测试包\",\"id\":\"\\u0001\"}");
      GameEntry::CommonSDK->SendMessageToPlatform(-2, std::nullopt);
      GameEntry::HUAWEISDK->HUAWEICommon(3, "two\nlines\tand \x01 \x7f \\ / 😀");
      received[static_cast<int>(side)] = w.Received();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    trace[static_cast<int>(side)] = text.str();
    std::filesystem::remove(path);
  }
  EXPECT_EQ(info[1], info[0]);
  EXPECT_EQ(nlohmann::json::parse(info[1]).at("mQQ"), "10000 \"QQ\" 🎯");
  EXPECT_EQ(trace[0],
            "101 null\n"
            "112 \"\"\n"
            "195 \"{\\\"adName\\\":\\\"ScopeShot 桌面测试包\\\",\\\"id\\\":\\\"\\\\u0001\\\"}\"\n"
            "-2 null\n"
            "303 \"two\\nlines\\tand \\u0001 \x7f \\\\ / 😀\"\n");
  EXPECT_EQ(trace[1], trace[0]);
  EXPECT_EQ(received[1], received[0]);
  EXPECT_EQ(received[1].size(), 5u);
}

TEST_F(Port, RepliesFromAJavaThreadOfItsOwnComeOnTheGameThread) {
  NativeStandInConfig config;
  config.replyDelaySeconds = 0.1;
  config.videoSeconds = 0.5;
  PortWorld w(Side::Java, config, {std::string(jvm::kReplyThreadKey) + "=true"});
  const std::thread::id game = std::this_thread::get_id();
  std::vector<std::pair<int, bool>> calls;  // code, on the game thread in the Update phase
  const auto callback = [&](int code) {
    calls.emplace_back(
        code, std::this_thread::get_id() == game && w.world.currentPhase() == eng::Phase::Update);
  };
  GameEntry::HUAWEISDK->HUAWEIADInit(std::nullopt, callback);
  GameEntry::HUAWEISDK->HUAWEIADVideoPlay("unit", callback);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls.size() < 2 && std::chrono::steady_clock::now() < end) {
    w.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, true}, {1, true}}));
}

/// Counts the reward actions that reach it.
class Rewards : public eng::Component {
  ENGINE_COMPONENT(Rewards, eng::Component)

 public:
  int runs = 0;
  void Run() { ++runs; }
};

}  // namespace

ENGINE_REGISTER(Rewards)
void Rewards::Reflect(eng::TypeBuilder<Rewards>& t) {
  t.Method("Run", &Rewards::Run);
}

namespace {

TEST_F(Port, ADuplicatedRewardReplyPaysOnce) {
  using namespace QVN::ADFrame;
  for (Side side : kSides) {
    SCOPED_TRACE(NameOf(side));
    NativeStandInConfig config;
    config.videoSeconds = 1;
    config.faults[305] = ReplyFault::Twice;
    runtime::ServiceSet services = PortWorld::Services();
    services.routines = services.delayedCalls = services.prefs = services.adverts = true;
    eng::LogCapture log;
    const bool echo = eng::log::SetEchoToStderr(false);
    PortWorld w(side, config, {}, services);
    PlatformMessage::mChannel = PlatformMessage::PLATFORM_HUAWEI;
    AdParam params;
    params.adName = "test";
    params.platform = Platform::HuaweiApk;
    params.RewardVideoIDS = {"reward-1"};
    params.AdLimitPara.limitTime = SerializableDateTime(2000, 1, 1);
    auto asset = std::make_unique<AdParamScriptObject>();
    asset->adParams = {params};
    auto* adopted = static_cast<AdParamScriptObject*>(w.world.assets().Adopt(std::move(asset)));
    eng::GameObject* o = w.world.CreateObject("ADMgr");
    o->SetActive(false);
    ADMgr* mgr = o->AddComponent<ADMgr>();
    mgr->adParamSO = adopted;
    mgr->selectedDatesSO = static_cast<SelectedDatesScriptObject*>(
        w.world.assets().Adopt(std::make_unique<SelectedDatesScriptObject>()));
    o->SetActive(true);
    auto* rewards = w.world.CreateObject("Rewards")->AddComponent<Rewards>();
    mgr->ShowReward(fw::EventAction<>(rewards, &Rewards::Run));
    EXPECT_TRUE(w.views->videoShowing());
    EXPECT_LT(w.FramesUntil([&] { return log.Contains(Admanager::kRewardAlreadyPaid); }, 300), 300)
        << log.Text();
    EXPECT_EQ(rewards->runs, 1);
    PlatformMessage::mChannel = 0;
    eng::log::SetEchoToStderr(echo);
  }
}

}  // namespace

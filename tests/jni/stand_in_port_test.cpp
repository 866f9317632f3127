// The desktop stand-in's Java port (StandInActivity.java) against the C++ stand-in: the same
// worlds, the same requests, one side then the other; replies, faults, timing, views, the
// platform info and the trace must come out the same. Replies from a Java thread of the
// stand-in's own, and a duplicated reward reply through the ad manager, as well.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "ads/ad_mgr.h"
#include "ads/ad_param.h"
#include "ads/admanager.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/render/render.h"
#include "jvm.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/jvm/java_stand_in.h"
#include "runtime/recipe.h"
#include "tests/platform/platform_world.h"

using namespace jnitest;
using desktop::NativeStandIn;
using desktop::NativeStandInConfig;
using desktop::ReplyFault;

namespace {

enum class Side { Cpp, Java };
const char* NameOf(Side s) { return s == Side::Cpp ? "C++ stand-in" : "Java stand-in"; }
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
    java_ = std::dynamic_pointer_cast<jvm::JavaStandIn>(installed.nativePart);
    views = std::dynamic_pointer_cast<desktop::NativeViews>(world.service<eng::Native>()->currentActivity());
    EXPECT_TRUE(views);
    renderer = world.service<eng::Renderer>();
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
    for (const auto& r : cpp->received()) lines.push_back(NativeStandIn::TraceLine(r.id, r.payload));
    return lines;
  }

  eng::World world;
  eng::ScriptedInput* script = nullptr;
  eng::Renderer* renderer = nullptr;
  std::shared_ptr<NativeStandIn> cpp;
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
    n += e.find("CommonSDKHelper") != std::string::npos || e.find("No EventId") != std::string::npos ||
         e.find("JNI") != std::string::npos;
  return n;
}

class Port : public JniTest {};

TEST_F(Port, RepliesAndFaultsAreTheStandInsOwnToTheFrame) {
  struct Case {
    ReplyFault fault;
    int id;  // the faulty request: 501 advert SDK, or 503 a banner (not answered without a fault)
    std::vector<int> codes;
    int errors;
  };
  const Case cases[] = {
      {ReplyFault::None, 501, {1}, 0},   {ReplyFault::Fail, 501, {0}, 0},
      {ReplyFault::Silent, 501, {}, 0},  {ReplyFault::Twice, 501, {1, 1}, 0},
      {ReplyFault::Garble, 501, {}, 1},  {ReplyFault::None, 503, {}, 0},
      {ReplyFault::Twice, 503, {}, 2},   {ReplyFault::Fail, 503, {}, 1},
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
      if (c.id == 501)
        GameEntry::XiaoMiSDK->XiaoMiADInit(std::nullopt, o.faulty.Callback(w.world));
      else
        GameEntry::XiaoMiSDK->XiaoMiCommon(3, "banner-unit");
      GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, o.other.Callback(w.world));
      w.Frames(30);
      o.errors = Errors(log);
      EXPECT_EQ(o.faulty.codes(), c.codes) << NameOf(side) << " " << c.id;
      EXPECT_EQ(o.other.codes(), std::vector<int>{1}) << NameOf(side);
      EXPECT_EQ(ReplyErrors(o.errors), c.errors) << NameOf(side) << " " << c.id << "\n" << log.Text();
    }
    EXPECT_EQ(outcomes[0].faulty, outcomes[1].faulty) << "fault " << static_cast<int>(c.fault) << " on " << c.id;
    EXPECT_EQ(outcomes[0].other, outcomes[1].other);
    EXPECT_EQ(outcomes[0].errors, outcomes[1].errors);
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
    EXPECT_TRUE(log.Contains("a video is already playing; request 105 ignored", eng::LogLevel::Warning)) << log.Text();
    w.Frame();
    EXPECT_GT(w.renderer->lastStats().overlayQuads, 2) << "the video covers the window";
    watchedFrames[static_cast<int>(side)] = w.FramesUntil([&] { return !second.calls.empty(); }, 400);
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
    PortWorld w(side, config);
    std::vector<std::string>& s = states[static_cast<int>(side)];
    const auto note = [&] {
      s.push_back(std::string(w.views->splashShowing() ? "splash " : "") + (w.views->bannerShowing() ? "banner " : "") +
                  (w.views->nativeShowing() ? "native " : "") + (w.views->blocksPointer() ? "blocks" : "-"));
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
  EXPECT_EQ(states[0], (std::vector<std::string>{"splash banner blocks", "banner -", "banner native blocks",
                                                 "banner -", "banner native blocks", "banner -", "-"}));
  EXPECT_EQ(states[1], states[0]);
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
      GameEntry::OPPOSDK->OPPOCommon(95, "{\"adName\":\"ScopeShot 桌面测试包\",\"id\":\"\\u0001\"}");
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
    calls.emplace_back(code, std::this_thread::get_id() == game && w.world.currentPhase() == eng::Phase::Update);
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
void Rewards::Reflect(eng::TypeBuilder<Rewards>& t) { t.Method("Run", &Rewards::Run); }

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
    mgr->selectedDatesSO =
        static_cast<SelectedDatesScriptObject*>(w.world.assets().Adopt(std::make_unique<SelectedDatesScriptObject>()));
    o->SetActive(true);
    auto* rewards = w.world.CreateObject("Rewards")->AddComponent<Rewards>();
    mgr->ShowReward(fw::EventAction<>(rewards, &Rewards::Run));
    EXPECT_TRUE(w.views->videoShowing());
    EXPECT_LT(w.FramesUntil([&] { return log.Contains(Admanager::kRewardAlreadyPaid); }, 300), 300) << log.Text();
    EXPECT_EQ(rewards->runs, 1);
    PlatformMessage::mChannel = 0;
    eng::log::SetEchoToStderr(echo);
  }
}

}  // namespace

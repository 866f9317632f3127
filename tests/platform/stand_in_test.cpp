// The desktop stand-in for the native part: platform info, delayed answers, the rewarded-video
// overlay with its countdown and close button, placeholders, faults and the trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui_system.h"
#include "platform_world.h"
#include "runtime/recipe.h"

using desktop::NativeStandIn;
using desktop::NativeStandInConfig;
using desktop::ReplyFault;
using platformtest::Calls;
using platformtest::PlatformWorld;

namespace {

constexpr int kScreenW = 180;
constexpr int kScreenH = 320;

/// The start-up scene with input (scripted taps), a small headless renderer, the interface and
/// the stand-in, from the game's recipe.
struct StandInWorld {
  explicit StandInWorld(NativeStandInConfig config = {}) : world({SCOPESHOT_FIXTURES, 1}) {
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::None();
    recipe.services.input = recipe.services.native = recipe.services.renderer = recipe.services.ui = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = kScreenW;
    recipe.screenHeight = kScreenH;
    recipe.standIn = runtime::StandIn::Given;
    recipe.standInConfig = std::move(config);
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    script = installed.script;
    standIn = installed.standIn;
    input = world.service<eng::Input>();
    native = world.service<eng::Native>();
    renderer = world.service<eng::Renderer>();
    ui = world.service<eng::ui::UiSystem>();
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    EXPECT_TRUE(world.LoadSceneNow(0));
  }
  void Frame() { world.Frame(1.0 / 60.0); }
  /// Runs frames until `done` holds or `limit` frames have run; the number run.
  int FramesUntil(const std::function<bool()>& done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  /// Taps the centre of `r` in the next two frames.
  void Tap(const desktop::ScreenRect& r) {
    script->Tap(world.time().frameCount() + 1, r.center());
    Frame();
    Frame();
  }
  eng::Vec2 screen() const { return {static_cast<float>(kScreenW), static_cast<float>(kScreenH)}; }

  eng::World world;
  eng::Input* input = nullptr;
  eng::ScriptedInput* script = nullptr;
  eng::Native* native = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::ui::UiSystem* ui = nullptr;
  std::shared_ptr<NativeStandIn> standIn;
};

TEST(StandIn, ReportsTheConfiguredPlatformInfo) {
  NativeStandInConfig c;
  c.channel = 2;
  c.serverType = "dev_server";
  c.company = "某某网络科技有限公司";
  c.qq = "123456";
  PlatformWorld w(true, c);
  const nlohmann::json info = nlohmann::json::parse(GameEntry::CommonSDK->GetPlatformInfo());
  EXPECT_EQ(info.at("mChannel"), 2);
  EXPECT_EQ(info.at("mServertype"), "dev_server");
  EXPECT_EQ(info.at("mCompany"), "某某网络科技有限公司");
  EXPECT_EQ(info.at("mQQ"), "123456");
}

TEST(StandIn, AnswersStartUpAndLoginWithOneAfterTheDelay) {
  NativeStandInConfig c;
  c.replyDelaySeconds = 0.5;
  PlatformWorld w(true, c);
  Calls init, centre, login;
  GameEntry::HUAWEISDK->HUAWEIADInit(std::nullopt, init.Callback(w.world));
  GameEntry::HUAWEISDK->HUAWEIGameCenterInit(std::nullopt, centre.Callback(w.world));
  GameEntry::HUAWEISDK->HUAWEILogin(std::nullopt, login.Callback(w.world));
  w.Frames(28);  // 0.47 s
  EXPECT_TRUE(init.codes.empty());
  w.Frames(4);
  EXPECT_EQ(init.codes, std::vector<int>{1});
  EXPECT_EQ(centre.codes, std::vector<int>{1});
  EXPECT_EQ(login.codes, std::vector<int>{1});
  w.Frames(60);
  EXPECT_EQ(init.codes.size(), 1u);
}

TEST(StandIn, AVideoWatchedToTheEndEarnsTheRewardAndIsDrawnOverTheGame) {
  NativeStandInConfig c;
  c.videoSeconds = 3;
  StandInWorld w(c);
  w.renderer->SetDrawUnseenFrames(true);  // the frame's own quads are counted
  Calls calls;
  GameEntry::OPPOSDK->OPPOADVideoPlay("unit", calls.Callback(w.world));
  EXPECT_TRUE(w.standIn->videoShowing());
  EXPECT_EQ(w.standIn->videoSecondsLeft(), 3);
  w.Frame();
  // The overlay covers the window: the middle of the screen is the video's dark backdrop.
  const eng::Image img = w.renderer->RenderImage();
  ASSERT_FALSE(img.empty());
  const eng::Color mid = img.PixelAt(kScreenW / 2, kScreenH / 4);
  EXPECT_LT(mid.r, 0.1f);
  EXPECT_LT(mid.g, 0.1f);
  EXPECT_GT(w.renderer->lastStats().overlayQuads, 2);

  w.world.RunFrames(60);  // 1 s
  EXPECT_EQ(w.standIn->videoSecondsLeft(), 2);
  const int frames = w.FramesUntil([&] { return !calls.codes.empty(); }, 400);
  EXPECT_NEAR(frames, 120, 3);
  EXPECT_EQ(calls.codes, std::vector<int>{1});
  EXPECT_FALSE(w.standIn->videoShowing());
  w.Frame();
  EXPECT_EQ(w.renderer->lastStats().overlayQuads, 0);
}

TEST(StandIn, AVideoClosedEarlyAnswersZero) {
  StandInWorld w;
  Calls calls;
  const eng::Vec2 middle = w.screen() * 0.5f;
  EXPECT_FALSE(w.ui->IsPointerOverInterface(middle));
  GameEntry::VIVOSDK->VIVOADVideoPlay("unit", calls.Callback(w.world));
  w.Frame();
  // The video takes the pointer before the game's interface; a tap beside the button does
  // nothing else.
  EXPECT_TRUE(w.ui->IsPointerOverInterface(middle));
  w.script->Tap(w.world.time().frameCount() + 1, {10, 10});
  w.Frame();
  EXPECT_TRUE(w.ui->pressTakenThisFrame());
  w.Frame();
  EXPECT_TRUE(w.standIn->videoShowing());
  w.Tap(NativeStandIn::VideoCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->videoShowing());
  EXPECT_EQ(calls.codes, std::vector<int>{0});
  EXPECT_FALSE(w.ui->IsPointerOverInterface(middle));
  w.world.RunFrames(600);
  EXPECT_EQ(calls.codes, std::vector<int>{0});
}

TEST(StandIn, ShowsSplashAndBannerWithoutAnsweringAndReportsTheNativePanelShown) {
  NativeStandInConfig c;
  c.splashSeconds = 1;
  StandInWorld w(c);
  eng::LogCapture log;
  GameEntry::HUAWEISDK->HUAWEICommon(6, "");
  GameEntry::XiaoMiSDK->XiaoMiCommon(3, "banner-unit");
  w.Frame();
  EXPECT_TRUE(w.standIn->splashShowing());
  EXPECT_TRUE(w.standIn->bannerShowing());
  EXPECT_EQ(w.standIn->pendingReplies(), 0);
  w.world.RunFrames(61);
  EXPECT_FALSE(w.standIn->splashShowing());
  EXPECT_TRUE(w.standIn->bannerShowing());

  Calls native;
  GameEntry::VIVOSDK->VIVOADNativeShow("native-unit", native.Callback(w.world));  // 210
  EXPECT_TRUE(w.standIn->nativeShowing());
  w.Frame();
  EXPECT_EQ(native.codes, std::vector<int>{1});
  w.Tap(NativeStandIn::NativeCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->nativeShowing());
  w.Tap(NativeStandIn::BannerCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->bannerShowing());
  w.world.RunFrames(30);
  EXPECT_EQ(native.codes, std::vector<int>{1}) << "closing it is not reported";
  EXPECT_EQ(w.standIn->pendingReplies(), 0);
  EXPECT_FALSE(log.Contains("No EventId"));
}

TEST(StandIn, FaultsChangeTheReplyOfOneId) {
  struct Case {
    ReplyFault fault;
    std::vector<int> codes;
    bool error;
  };
  const Case cases[] = {
      {ReplyFault::None, {1}, false},
      {ReplyFault::Fail, {0}, false},
      {ReplyFault::Silent, {}, false},
      {ReplyFault::Twice, {1, 1}, false},
      {ReplyFault::Garble, {}, true},
  };
  for (const Case& c : cases) {
    NativeStandInConfig cfg;
    cfg.replyDelaySeconds = 0.1;
    cfg.faults[501] = c.fault;
    PlatformWorld w(true, cfg);
    Calls faulty, other;
    eng::LogCapture log;
    GameEntry::XiaoMiSDK->XiaoMiADInit(std::nullopt, faulty.Callback(w.world));
    GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, other.Callback(w.world));
    w.Frames(30);
    EXPECT_EQ(faulty.codes, c.codes) << static_cast<int>(c.fault);
    EXPECT_EQ(other.codes, std::vector<int>{1});
    EXPECT_EQ(log.Contains("discarded", eng::LogLevel::Error), c.error) << log.Text();
  }
}

TEST(StandIn, TheTraceHasOneLinePerMessageAndTellsAbsentFromEmpty) {
  const std::string path = ::testing::TempDir() + "native-trace-" + std::to_string(getpid());
  NativeStandInConfig c;
  c.tracePath = path;
  c.anyFault = ReplyFault::Silent;
  {
    PlatformWorld w(true, c);
    GameEntry::OPPOSDK->OPPOADInit(std::nullopt, {});
    GameEntry::OPPOSDK->OPPOCommon(12, "");
    GameEntry::OPPOSDK->OPPOCommon(95, "{\"platform\":\"OppoApk\"}");
    GameEntry::CommonSDK->SendMessageToPlatform(-2, std::nullopt);
    GameEntry::HUAWEISDK->HUAWEICommon(3, "two\nlines");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "101 null\n"
            "112 \"\"\n"
            "195 \"{\\\"platform\\\":\\\"OppoApk\\\"}\"\n"
            "-2 null\n"
            "303 \"two\\nlines\"\n");
  std::filesystem::remove(path);
}

TEST(StandInConfig, ReadsFaultsAndRejectsMalformedOnes) {
  NativeStandInConfig c;
  std::string error;
  ASSERT_TRUE(c.ParseFaults("305=fail, 101=twice,*=silent,-2=garble", error)) << error;
  EXPECT_EQ(c.faults.at(305), ReplyFault::Fail);
  EXPECT_EQ(c.faults.at(101), ReplyFault::Twice);
  EXPECT_EQ(c.faults.at(-2), ReplyFault::Garble);
  EXPECT_EQ(c.anyFault, ReplyFault::Silent);
  ASSERT_TRUE(c.ParseFaults("305=none", error));
  EXPECT_EQ(c.faults.count(305), 0u);
  for (const char* bad : {"305", "305=maybe", "x=fail", "=fail", "1e3=fail"}) {
    NativeStandInConfig d;
    EXPECT_FALSE(d.ParseFaults(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(d.faults.empty()) << bad;
  }
}

TEST(StandInConfig, ComesFromTheSettings) {
  eng::SettingValues values;
  std::string error;
  ASSERT_TRUE(values.Set(desktop::kChannelKey, "5", error)) << error;
  ASSERT_TRUE(values.Set(desktop::kServerKey, "dev_server", error)) << error;
  ASSERT_TRUE(values.Set("native.faults", "105=silent", error)) << error;
  EXPECT_FALSE(values.Set(desktop::kChannelKey, "7", error));
  EXPECT_FALSE(values.Set(desktop::kServerKey, "test_server", error));
  eng::Settings settings(values);
  NativeStandInConfig c;
  ASSERT_TRUE(NativeStandInConfig::FromSettings(&settings, c, error)) << error;
  EXPECT_EQ(c.channel, 5);
  EXPECT_EQ(c.serverType, "dev_server");
  EXPECT_EQ(c.faults.at(105), ReplyFault::Silent);
  EXPECT_TRUE(NativeStandInConfig::Enabled(&settings));
}

}  // namespace

// The game entry's start: the platform info read into PlatformMessage at its first frame and
// the remote start-up configuration fetched from the local server into mNetSwitch, on the
// game's own SDK root template with the desktop stand-in as the native part. Also the small
// start-up helpers (debug log, platform switch).

#include "platform/game_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/native/native.h"
#include "engine/routines/routines.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/platform_message.h"
#include "platform/platform_mono.h"
#include "platform/qvn_debug.h"
#include "platform_world.h"
#include "runtime/recipe.h"
#include "tests/support/local_server.h"
#include "tests/support/merged_assets.h"

using httptest::LocalServer;

namespace {

constexpr const char* kConfigPath = "/qzvrplwd.txt";

/// The game's assets plus "Fixtures/" as links, in a folder of this process.
std::string AssetsRoot() {
  return testsupport::MergedAssetsRoot("entry", SCOPESHOT_FIXTURES);
}

/// The game's assets, the services the entry uses (HTTP, routines, the native part), and the
/// SDK root template placed into the empty scene. The entry's first frame is the first Frame().
struct EntryWorld {
  explicit EntryWorld(std::optional<desktop::NativeStandInConfig> native, std::string configUrl)
      : world({AssetsRoot(), 1}) {
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::None();
    recipe.services.http = recipe.services.routines = recipe.services.native = true;
    recipe.standIn = native ? runtime::StandIn::Given : runtime::StandIn::None;
    if (native) {
      recipe.standInConfig = *native;
      recipe.standInConfig.anyFault = desktop::ReplyFault::Silent;
    }
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    standIn = installed.standIn;
    platformtest::ResetPlatformMessage();
    PlatformMessage::url = std::move(configUrl);
    root = world.Instantiate(world.LoadTemplate("Prefabs/Platform/SDKRoot"));
  }
  ~EntryWorld() { platformtest::ResetPlatformMessage(); }

  /// Runs frames, a millisecond apart so that the local server can answer, until `done`
  /// holds; false after five seconds.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Runs until the entry has started and its configuration routine has ended.
  bool RunUntilFetched() {
    GameEntry* entry = root ? root->GetComponent<GameEntry>() : nullptr;
    const eng::Routines* routines = world.service<eng::Routines>();
    return entry && RunUntil([&] {
             return entry->started() && routines->CountOf(entry, "GetRequest") == 0;
           });
  }

  eng::World world;
  std::shared_ptr<desktop::NativeStandIn> standIn;
  eng::GameObject* root = nullptr;
};

desktop::NativeStandInConfig Native(int channel, std::string server = "public_server") {
  desktop::NativeStandInConfig c;
  c.channel = channel;
  c.serverType = std::move(server);
  c.company = "某某网络科技有限公司";
  c.qq = "12345";
  return c;
}

struct Quiet {
  Quiet() : previous(eng::log::SetEchoToStderr(false)) {}
  ~Quiet() { eng::log::SetEchoToStderr(previous); }
  bool previous;
  eng::LogCapture log;
};

class EntryStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server->ok()); }
  static inline LocalServer* server = nullptr;
};

TEST_F(EntryStart, ReadsThePlatformInfoAtItsFirstFrameAndFetchesTheConfigurationOnce) {
  Quiet quiet;
  ASSERT_TRUE(server->SetReply(
      {{"path", kConfigPath}, {"body", R"({"oppo": false, "vivo": false, "hw": true})"}}));
  const int before = static_cast<int>(server->Requests().size());
  EntryWorld w(Native(3), server->Url(kConfigPath));
  ASSERT_NE(w.root, nullptr);
  ASSERT_TRUE(GameEntry::CommonSDK);
  // Created, not yet started: nothing is read before the first frame.
  EXPECT_EQ(*PlatformMessage::mChannel, 0);
  EXPECT_FALSE(PlatformMessage::mServertype);

  w.world.Frame(1.0 / 60.0);
  EXPECT_EQ(*PlatformMessage::mChannel, 3);
  EXPECT_EQ(*PlatformMessage::mServertype, "public_server");
  EXPECT_EQ(*PlatformMessage::mCompany, "某某网络科技有限公司");
  EXPECT_EQ(*PlatformMessage::mQQ, "12345");
  // The launch screen of this root takes over once: its advert SDK start goes out.
  EXPECT_FALSE(quiet.log.Contains("no launch screen")) << quiet.log.Text();
  EXPECT_EQ(quiet.log.Count("HUAWEI AD init =>"), 1) << quiet.log.Text();

  ASSERT_TRUE(w.RunUntilFetched()) << quiet.log.Text();
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
  const nlohmann::json requests = server->Requests();
  ASSERT_EQ(static_cast<int>(requests.size()), before + 1);
  EXPECT_EQ(requests.back().at("path"), kConfigPath);
  w.world.RunFrames(10);
  EXPECT_EQ(quiet.log.Count("HUAWEI AD init =>"), 1);
  EXPECT_EQ(static_cast<int>(server->Requests().size()), before + 1);
}

TEST_F(EntryStart, TheSwitchIsTheMemberOfTheReportedChannel) {
  // OPPO reads "oppo", VIVO "vivo", every other channel "hw".
  const char* const vivoOnly = R"({"oppo": false, "vivo": true, "hw": false})";
  const char* const hwOnly = R"({"oppo": false, "vivo": false, "hw": true})";
  const char* const oppoOnly = R"({"oppo": true, "vivo": false, "hw": false, "other": 7})";
  struct Case {
    int channel;
    const char* body;
    bool expected;
  };
  const Case cases[] = {
      {1, vivoOnly, false}, {2, vivoOnly, true},  {3, vivoOnly, false}, {4, vivoOnly, false},
      {5, vivoOnly, false}, {6, vivoOnly, false}, {1, hwOnly, false},   {2, hwOnly, false},
      {3, hwOnly, true},    {4, hwOnly, true},    {5, hwOnly, true},    {6, hwOnly, true},
      {1, oppoOnly, true},  {2, oppoOnly, false}, {3, oppoOnly, false},
  };
  for (const Case& c : cases) {
    Quiet quiet;
    ASSERT_TRUE(server->SetReply({{"path", kConfigPath}, {"body", c.body}}));
    EntryWorld w(Native(c.channel), server->Url(kConfigPath));
    ASSERT_TRUE(w.RunUntilFetched()) << c.channel;
    EXPECT_EQ(*PlatformMessage::mChannel, c.channel);
    EXPECT_EQ(*PlatformMessage::mNetSwitch, c.expected)
        << "channel " << c.channel << ", " << c.body;
    EXPECT_FALSE(quiet.log.Contains("start-up configuration", eng::LogLevel::Error))
        << quiet.log.Text();
  }
}

TEST_F(EntryStart, AFailedOrUnusableConfigurationIsLoggedAndLeavesTheSwitchOff) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* error;  // a text of the error line
  };
  const Case cases[] = {
      {"not found", 404, R"({"hw": true})", "Error While Sending: HTTP/1.1 404"},
      {"server error", 500, R"({"hw": true})", "Error While Sending: HTTP/1.1 500"},
      {"not JSON", 200, "<html>hw: true</html>", "is not a JSON object"},
      {"empty", 200, "", "is not a JSON object"},
      {"an array", 200, R"([{"hw": true}])", "is not a JSON object"},
      {"no member", 200, R"({"oppo": true, "vivo": true})", "has no flag \"hw\""},
      {"text", 200, R"({"hw": "true"})", "has no flag \"hw\""},
      {"number", 200, R"({"hw": 1})", "has no flag \"hw\""},
      {"null", 200, R"({"hw": null})", "has no flag \"hw\""},
  };
  for (const Case& c : cases) {
    Quiet quiet;
    ASSERT_TRUE(server->SetReply({{"path", kConfigPath}, {"status", c.status}, {"body", c.body}}));
    EntryWorld w(Native(3), server->Url(kConfigPath));
    ASSERT_TRUE(w.RunUntilFetched()) << c.name;
    EXPECT_FALSE(PlatformMessage::mNetSwitch) << c.name;
    EXPECT_TRUE(quiet.log.Contains(c.error, eng::LogLevel::Error)) << c.name << "\n"
                                                                   << quiet.log.Text();
    // The start itself is not affected.
    EXPECT_EQ(*PlatformMessage::mChannel, 3) << c.name;
    EXPECT_EQ(quiet.log.Count("HUAWEI AD init =>"), 1) << c.name;
  }
}

TEST(EntryStartOffline, AnUnreachableServerIsAnErrorWhileSending) {
  Quiet quiet;
  EntryWorld w(Native(2),
               "http://127.0.0.1:" + std::to_string(httptest::UnusedPort()) + kConfigPath);
  ASSERT_TRUE(w.RunUntilFetched()) << quiet.log.Text();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  EXPECT_TRUE(quiet.log.Contains("Error While Sending: Failed to connect", eng::LogLevel::Error))
      << quiet.log.Text();
  EXPECT_EQ(*PlatformMessage::mChannel, 2);
}

TEST_F(EntryStart, WithoutANativePartTheSettingsGiveThePlatformAndTheServerIsTheDevelopers) {
  Quiet quiet;
  ASSERT_TRUE(server->SetReply(
      {{"path", kConfigPath}, {"body", R"({"oppo": false, "vivo": false, "hw": true})"}}));
  EntryWorld w(std::nullopt, server->Url(kConfigPath));
  ASSERT_TRUE(w.RunUntilFetched()) << quiet.log.Text();
  EXPECT_TRUE(quiet.log.Contains("不存在安卓对象"));
  EXPECT_TRUE(quiet.log.Contains("no platform info", eng::LogLevel::Warning)) << quiet.log.Text();
  // The stand-in's defaults (no settings here): Huawei, its company and QQ, and "dev_server",
  // so that the launch screen goes to the menu without waiting for replies.
  EXPECT_EQ(*PlatformMessage::mChannel, 3);
  EXPECT_EQ(*PlatformMessage::mServertype, std::optional<std::string>("dev_server"));
  EXPECT_EQ(*PlatformMessage::mCompany, std::optional<std::string>("本地测试公司"));
  EXPECT_EQ(*PlatformMessage::mQQ, std::optional<std::string>("10000"));
  // Channel 3 reads "hw".
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
}

TEST_F(EntryStart, TheSDKRootSurvivesSceneChangesWithItsRegistry) {
  Quiet quiet;
  EntryWorld w(Native(3), server->Url(kConfigPath));
  w.world.SetSceneList({{"Other", "Fixtures/Scenes/Menu"}});
  CommonSDKComponent* bridge = GameEntry::CommonSDK.get();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(w.root->scene(), &w.world.persistentScene());
  w.world.Frame(1.0 / 60.0);
  ASSERT_TRUE(w.world.LoadSceneNow(0));
  w.world.Frame(1.0 / 60.0);
  ASSERT_NE(w.world.Find("Menu"), nullptr);
  EXPECT_EQ(GameEntry::CommonSDK.get(), bridge);
  EXPECT_TRUE(GameEntry::HUAWEISDK && GameEntry::OPPOSDK && GameEntry::VIVOSDK &&
              GameEntry::OhayooSDK && GameEntry::XiaoMiSDK);
  // The channel components still reach the native part.
  GameEntry::HUAWEISDK->HUAWEIADVideoPlay("unit", {});
  ASSERT_FALSE(w.standIn->received().empty());
  EXPECT_EQ(w.standIn->received().back().id, 305);
}

TEST(StartUpHelpers, TheDebugLogWritesWhateverItsFlagSays) {
  eng::LogCapture log;
  const bool previous = QVN_Debug::ShowQVN_Debug;
  EXPECT_TRUE(previous);  // on from the start
  QVN_Debug::ShowQVN_Debug = false;
  QVN_Debug::Log("QVN_AD_Frame 调试行");
  QVN_Debug::ShowQVN_Debug = previous;
  EXPECT_TRUE(log.Contains("QVN_AD_Frame 调试行", eng::LogLevel::Info)) << log.Text();
  EXPECT_STREQ(Const::ADFrameName, "QVN_AD_Frame");
}

TEST(StartUpHelpers, PlatformMonoShowsTheAndroidObjectsAndHidesTheWebOnes) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  eng::GameObject* web = world.CreateObject("WebGL");
  eng::GameObject* android = world.CreateObject("Android");
  android->SetActive(false);
  eng::GameObject* switcher = world.CreateObject("Platform");
  switcher->SetActive(false);
  auto* mono = switcher->AddComponent<PlatformMono>();
  mono->WebGLGO = web;
  mono->AndroidGO = android;
  switcher->SetActive(true);  // created now
  EXPECT_FALSE(web->activeSelf());
  EXPECT_TRUE(android->activeSelf());

  // Unset references are left alone.
  eng::GameObject* other = world.CreateObject("Other");
  other->SetActive(false);
  other->AddComponent<PlatformMono>();
  other->SetActive(true);
  EXPECT_TRUE(other->activeSelf());
}

}  // namespace

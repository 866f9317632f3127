// The shipped game from its start-up scene into a level: the SDK root of the start-up scene
// reads the stand-in's platform info and the start-up configuration, survives into the level,
// and a tap on the head-up display's skip button plays the stand-in's rewarded video in the
// game window; watched to the end the next level loads, closed early the level goes on. Past
// the last level, next and skip end with the interface of the scene they reach.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "gameplay/ingamemanager.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "runtime/recipe.h"
#include "tests/support/local_server.h"
#include "ui/game_groups.h"
#include "ui/game_windows.h"
#include "ui/ui_mgr.h"

using httptest::LocalServer;

namespace {

constexpr int kScreenW = 270;
constexpr int kScreenH = 480;
constexpr int kFirstLevel = 2;

/// The game as the executable builds it (its recipe: every service in its order, the stand-in
/// from default settings), headless with an in-memory preferences store and scripted taps, on
/// the game's own assets and scene list.
class ShippedGame {
 public:
  explicit ShippedGame(const std::string& configUrl) : world({SCOPESHOT_ASSETS, 1}) {
    runtime::Recipe recipe;
    std::string error;
    EXPECT_TRUE(recipe.settings.SetAssignment("platform.config_url=" + configUrl, error)) << error;
    recipe.memoryPrefs = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = kScreenW;
    recipe.screenHeight = kScreenH;
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    EXPECT_TRUE(installed.standIn);
    script = installed.script;
    standIn = installed.standIn;
    prefs = world.service<eng::Prefs>();
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  ~ShippedGame() {
    PlatformMessage::mChannel = 0;
    PlatformMessage::mNetSwitch = false;
    PlatformMessage::url = PlatformMessage::kDefaultUrl;
  }

  void Frame() { world.Frame(1.0 / 60.0); }
  /// Runs frames until `done` holds (a millisecond apart, so that the local server can answer);
  /// false after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int n = 0; n < maxFrames && !done(); ++n) {
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  /// Presses the centre of `p` (screen pixels) in the next frame and lets go in the one after.
  void Tap(eng::Vec2 p) {
    script->Tap(world.time().frameCount() + 1, p);
    Frame();
    Frame();
  }
  /// The screen centre of an interface element.
  static eng::Vec2 Centre(const eng::GameObject* o) {
    const auto* rect = o->GetComponent<eng::ui::RectTransform>();
    eng::Vec3 c[4];
    rect->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  static eng::Vec2 screen() { return {static_cast<float>(kScreenW), static_cast<float>(kScreenH)}; }

  int scene() { return world.activeScene().buildIndex(); }
  gameplay::Ingamemanager* manager() const {
    return world.FindObjectOfType<gameplay::Ingamemanager>();
  }
  /// The level's skip button during play.
  eng::GameObject* skipButton() const { return world.Find("HUD/SkipButton"); }

  /// The start-up scene, until its entry has read the platform info and the configuration;
  /// then the first level, as the menu loads it.
  void StartAndEnterTheFirstLevel() {
    ASSERT_TRUE(world.LoadSceneNow(0));
    ASSERT_TRUE(GameEntry::CommonSDK) << "the start-up scene has no SDK root";
    GameEntry* entry = world.FindObjectOfType<GameEntry>();
    ASSERT_NE(entry, nullptr);
    const eng::Routines* routines = world.service<eng::Routines>();
    ASSERT_TRUE(RunUntil(
        [&] { return entry->started() && routines->CountOf(entry, "GetRequest") == 0; }, 5000));
    ASSERT_EQ(*PlatformMessage::mChannel, standIn->config().channel);
    ASSERT_GT(world.sceneCount(), kFirstLevel + 1);
    ASSERT_TRUE(world.LoadSceneNow(kFirstLevel));
    ASSERT_NE(manager(), nullptr);
    ASSERT_NE(skipButton(), nullptr);
    Frame();
  }

  eng::World world;
  eng::Prefs* prefs = nullptr;
  eng::ScriptedInput* script = nullptr;
  std::shared_ptr<desktop::NativeStandIn> standIn;
};

class GameStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server->ok());
    echo = eng::log::SetEchoToStderr(false);
  }
  void TearDown() override { eng::log::SetEchoToStderr(echo); }
  static inline LocalServer* server = nullptr;
  bool echo = true;
  eng::LogCapture log;
};

TEST_F(GameStart, TheStartUpSceneReadsThePlatformAndItsRegistryServesTheLevels) {
  ShippedGame g(server->Url("/qzvrplwd.txt"));
  ASSERT_NO_FATAL_FAILURE(g.StartAndEnterTheFirstLevel()) << log.Text();
  EXPECT_EQ(*PlatformMessage::mServertype, g.standIn->config().serverType);
  EXPECT_EQ(*PlatformMessage::mCompany, g.standIn->config().company);
  EXPECT_TRUE(PlatformMessage::mNetSwitch);  // the local server's file says true for every channel
  EXPECT_FALSE(log.Contains("Error While Sending")) << log.Text();
  // The SDK root came along into the level.
  ASSERT_NE(g.world.Find("SDK"), nullptr);
  EXPECT_EQ(g.world.Find("SDK")->scene(), &g.world.persistentScene());
  EXPECT_TRUE(GameEntry::CommonSDK && GameEntry::HUAWEISDK);
}

TEST_F(GameStart, ASkipWatchedToTheEndLoadsTheNextLevel) {
  ShippedGame g(server->Url("/qzvrplwd.txt"));
  ASSERT_NO_FATAL_FAILURE(g.StartAndEnterTheFirstLevel()) << log.Text();
  EXPECT_FALSE(g.prefs->HasKey("level"));
  g.Tap(ShippedGame::Centre(g.skipButton()));
  ASSERT_TRUE(g.standIn->videoShowing()) << log.Text();
  const int videoId = 100 * PlatformMessage::mChannel + 5;
  int videos = 0;
  for (const auto& r : g.standIn->received()) videos += r.id == videoId;
  EXPECT_EQ(videos, 1);

  // The video runs its length in the game window; the level waits behind it.
  g.RunUntil([&] { return g.standIn->videoSecondsLeft() <= 1; }, 2000);
  EXPECT_TRUE(g.standIn->videoShowing());
  EXPECT_EQ(g.scene(), kFirstLevel);
  ASSERT_TRUE(g.RunUntil([&] { return g.scene() == kFirstLevel + 1; }, 600)) << log.Text();
  EXPECT_FALSE(g.standIn->videoShowing());
  EXPECT_EQ(g.prefs->GetInt("level", -1), kFirstLevel + 1);
  g.world.RunFrames(30);
  EXPECT_EQ(g.scene(), kFirstLevel + 1);  // one level on, not two
  EXPECT_NE(g.manager(), nullptr);
  EXPECT_NE(g.skipButton(), nullptr);
}

TEST_F(GameStart, ASkipClosedEarlyLeavesTheLevelRunning) {
  ShippedGame g(server->Url("/qzvrplwd.txt"));
  ASSERT_NO_FATAL_FAILURE(g.StartAndEnterTheFirstLevel()) << log.Text();
  const eng::Ref<gameplay::Ingamemanager> playing = g.manager();
  g.Tap(ShippedGame::Centre(g.skipButton()));
  ASSERT_TRUE(g.standIn->videoShowing()) << log.Text();
  g.world.RunFrames(30);
  g.Tap(desktop::NativeStandIn::VideoCloseButton(ShippedGame::screen()).center());
  EXPECT_FALSE(g.standIn->videoShowing());
  g.world.RunFrames(600);
  EXPECT_EQ(g.scene(), kFirstLevel);
  EXPECT_TRUE(playing);
  EXPECT_FALSE(g.prefs->HasKey("level"));
  // The button still works: the next skip plays again.
  g.Tap(ShippedGame::Centre(g.skipButton()));
  EXPECT_TRUE(g.standIn->videoShowing());
}

// Past the last level, next and a watched skip draw any scene but the last: the menu, or the
// start-up scene whose launch screen then loads the menu, must come up with the menu's interface
// and without the in-game one (its pause button); a drawn level shows the in-game interface.
TEST_F(GameStart, PastTheLastLevelNextAndSkipEndWithTheInterfaceOfTheSceneTheyReach) {
  ShippedGame g(server->Url("/qzvrplwd.txt"));
  ASSERT_NO_FATAL_FAILURE(g.StartAndEnterTheFirstLevel()) << log.Text();
  const int last = g.world.sceneCount() - 1;
  g.prefs->SetInt("level", last);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip" : "next");
    std::set<int> reached;
    for (int press = 0; press < 60 && !(reached.count(0) && reached.count(1) && reached.size() > 2);
         ++press) {
      ASSERT_TRUE(g.world.LoadSceneNow(last));
      g.Frame();
      ASSERT_NE(g.manager(), nullptr);
      if (skip) {
        // The stand-in's overlays from before (the native advert after each next, a start-up's
        // splash) go first, as a player closes or waits for them.
        if (g.standIn->nativeShowing())
          g.Tap(desktop::NativeStandIn::NativeCloseButton(ShippedGame::screen()).center());
        ASSERT_TRUE(g.RunUntil([&] { return !g.standIn->advertShowing(); }, 600));
        g.Tap(ShippedGame::Centre(g.skipButton()));
        ASSERT_TRUE(g.standIn->videoShowing()) << log.Text();
        ASSERT_TRUE(g.RunUntil([&] { return g.scene() != last; }, 1200)) << log.Text();
      } else {
        g.manager()->onnextbuttonpress();
        g.Frame();
      }
      const int drawn = g.scene();
      SCOPED_TRACE("drawn " + std::to_string(drawn));
      ASSERT_LT(drawn, last);
      reached.insert(drawn);
      if (drawn == 0) {
        ASSERT_TRUE(g.RunUntil([&] { return g.scene() == 1; }, 3000)) << log.Text();
      }
      g.world.RunFrames(5);
      const auto* menu = g.world.FindObjectOfType<ui::MenuGroup>(true);
      const auto* inGame = g.world.FindObjectOfType<ui::InGameGroup>(true);
      ASSERT_NE(inGame, nullptr);
      if (drawn <= 1) {
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        const ui::UIWindowEntity* menuWnd = ui::UIMgr::Registered(ui::MenuWnd::StaticType());
        EXPECT_TRUE(menuWnd && menuWnd->gameObject()->activeInHierarchy()) << "the start button";
        EXPECT_FALSE(inGame->isVisible()) << "the pause button over the menu";
      } else {
        EXPECT_TRUE(inGame->isVisible());
        EXPECT_FALSE(menu && menu->isVisible());
      }
    }
    EXPECT_TRUE(reached.count(0) && reached.count(1))
        << "the draws never reached the start-up scene and the menu";
  }
}

}  // namespace

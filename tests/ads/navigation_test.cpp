// Leaving a level: next, retry and skip on the level manager through the buttons of the level
// scene, the menu's jump to the stored level, and skips whose rewarded video is watched, closed
// early, answered twice, or answered after the level was left.

#include <gtest/gtest.h>

#include <set>

#include "ads_world.h"
#include "engine/ui/selectable.h"
#include "gameplay/ingamemanager.h"

using namespace adstest;
using desktop::ReplyFault;

namespace {

constexpr int kScenes = 12;  // start-up, menu, ten levels
constexpr int kLastIndex = kScenes - 1;

WorldOptions Levels(desktop::NativeStandInConfig standIn = {}) {
  WorldOptions o;
  standIn.videoSeconds = 1;
  o.standIn = standIn;
  o.scenes.push_back({"Menu", "Menu"});
  for (int i = 1; i <= 10; ++i) o.scenes.push_back({"Level" + std::to_string(i), "Level"});
  return o;
}

struct Game {
  explicit Game(WorldOptions o = Levels()) : w(std::move(o)) {}

  int scene() { return w.world.activeScene().buildIndex(); }
  int level() const { return w.prefs->GetInt("level", -1); }
  bool hasLevel() const { return w.prefs->HasKey("level"); }
  gameplay::Ingamemanager* manager() const {
    return w.world.FindObjectOfType<gameplay::Ingamemanager>();
  }
  /// Presses a button of the level ("CompletePanel/NextButton", "SkipButton", ...).
  void Press(const std::string& path) {
    eng::GameObject* o = w.world.Find("Level/" + path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<eng::ui::Button>()->Press();
  }
  /// Loads a level scene now.
  void Enter(int index) {
    ASSERT_TRUE(w.world.LoadSceneNow(index));
    ASSERT_NE(manager(), nullptr);
  }

  QuietLog quiet;
  AdsWorld w;
};

TEST(Navigation, TheMenuGoesToTheStoredLevelAndNextGoesOnFromThere) {
  Game g;
  ASSERT_EQ(g.w.world.sceneCount(), kScenes);
  EXPECT_FALSE(g.hasLevel());
  ASSERT_TRUE(g.w.world.LoadSceneNow(1));
  g.w.Frames(2);
  EXPECT_EQ(g.scene(), 2);
  ASSERT_NE(g.manager(), nullptr);

  g.Press("CompletePanel/NextButton");
  EXPECT_EQ(g.scene(), 2);  // the switch comes at the end of the frame
  EXPECT_EQ(g.level(), 3);
  g.w.Frame();
  EXPECT_EQ(g.scene(), 3);
  EXPECT_EQ(g.level(), 3);
  // Next asks for a native advert between levels, through the ad manager.
  EXPECT_EQ(g.w.Payloads(304), (std::vector<OptText>{"native-other-local-1"}));
  EXPECT_TRUE(g.quiet.log.Contains("QVN_AD_Frame Other Native "));

  // Next counts on from the stored value, whichever level is being played.
  g.w.prefs->SetInt("level", 5);
  g.Press("CompletePanel/NextButton");
  g.w.Frame();
  EXPECT_EQ(g.scene(), 4);
  EXPECT_EQ(g.level(), 6);

  // The menu follows the stored level.
  ASSERT_TRUE(g.w.world.LoadSceneNow(1));
  g.w.Frames(2);
  EXPECT_EQ(g.scene(), 6);
}

TEST(Navigation, AfterTheLastLevelNextAndTheMenuDrawLevelsAndKeepTheStoredOne) {
  Game g;
  g.w.prefs->SetInt("level", kLastIndex);
  std::set<int> fromNext, fromMenu;
  for (int i = 0; i < 60; ++i) {
    g.Enter(2 + i % 10);
    g.manager()->onnextbuttonpress();
    g.w.Frame();
    fromNext.insert(g.scene());
    ASSERT_TRUE(g.w.world.LoadSceneNow(1));
    g.w.Frames(2);
    fromMenu.insert(g.scene());
  }
  EXPECT_EQ(g.level(), kLastIndex);
  EXPECT_GE(*fromNext.begin(), 0);
  EXPECT_LE(*fromNext.rbegin(), kLastIndex - 1);
  EXPECT_GE(*fromMenu.begin(), 1);
  EXPECT_LE(*fromMenu.rbegin(), kLastIndex - 1);
  EXPECT_GE(fromNext.size(), 6u);
  EXPECT_GE(fromMenu.size(), 6u);
}

// The stored level behind the last scene (a random replay, or a start in a later scene): there
// is no scene after it, so next draws a level as when all are played and keeps "level".
TEST(Navigation, NextFromTheLastSceneWithTheStoredLevelBehindNeverAsksForAMissingScene) {
  Game g;
  std::set<int> drawn;
  for (int i = 0; i < 40; ++i) {
    g.w.prefs->SetInt("level", 4);
    g.Enter(kLastIndex);
    g.manager()->onnextbuttonpress();
    g.w.Frame();
    drawn.insert(g.scene());
    EXPECT_EQ(g.level(), 4);
  }
  EXPECT_GE(*drawn.begin(), 0);
  EXPECT_LE(*drawn.rbegin(), kLastIndex - 1);
  EXPECT_GE(drawn.size(), 5u);
  EXPECT_FALSE(g.quiet.log.Contains("LoadScene", eng::LogLevel::Error)) << g.quiet.log.Text();
  EXPECT_EQ(g.w.Payloads(304).size(), 40u) << "the native advert between levels still comes";
}

TEST(Navigation, RetryPlaysTheLevelAgainAndKeepsTheStoredValues) {
  Game g;
  g.Enter(4);
  g.w.prefs->SetInt("level", 4);
  g.w.prefs->SetInt("numberofcoinscollected", 7);
  const eng::Ref<gameplay::Ingamemanager> before = g.manager();
  g.Press("CompletePanel/RetryButton");
  g.w.Frame();
  EXPECT_EQ(g.scene(), 4);
  EXPECT_FALSE(before);  // a new level manager: the level was rebuilt
  ASSERT_NE(g.manager(), nullptr);
  EXPECT_EQ(g.level(), 4);
  EXPECT_EQ(g.w.prefs->GetInt("numberofcoinscollected", 0), 7);
  EXPECT_TRUE(g.w.Payloads(304).empty());
}

TEST(Navigation, ASkipWatchedToTheEndGoesToTheNextLevel) {
  Game g;
  g.Enter(3);
  g.w.prefs->SetInt("level", 3);
  g.Press("SkipButton");  // during play
  EXPECT_TRUE(g.w.standIn->videoShowing());
  EXPECT_EQ(g.w.Payloads(305).size(), 1u);
  g.w.Frames(30);
  EXPECT_EQ(g.scene(), 3);
  EXPECT_EQ(g.level(), 3);
  ASSERT_TRUE(g.w.RunUntil([&] { return g.scene() == 4; }, 200)) << g.quiet.log.Text();
  EXPECT_EQ(g.level(), 4);
  EXPECT_TRUE(g.quiet.log.Contains("激励视频"));
}

TEST(Navigation, ASkipClosedEarlyLeavesTheLevelRunning) {
  Game g;
  g.Enter(3);
  g.w.prefs->SetInt("level", 3);
  const eng::Ref<gameplay::Ingamemanager> playing = g.manager();
  g.Press("CompletePanel/SkipButton");
  g.w.Frames(10);
  ASSERT_TRUE(g.w.standIn->videoShowing());
  g.w.Tap(desktop::NativeStandIn::VideoCloseButton(AdsWorld::screen()));
  EXPECT_FALSE(g.w.standIn->videoShowing());
  g.w.Frames(120);
  EXPECT_EQ(g.scene(), 3);
  EXPECT_EQ(g.level(), 3);
  EXPECT_TRUE(playing);
  EXPECT_FALSE(g.quiet.log.Contains("激励视频"));
}

TEST(Navigation, ADuplicatedRewardReplySkipsOneLevelOnly) {
  desktop::NativeStandInConfig twice;
  twice.faults[305] = ReplyFault::Twice;
  Game g(Levels(twice));
  g.Enter(3);
  g.w.prefs->SetInt("level", 3);
  g.Press("CompletePanel/SkipButton");
  ASSERT_TRUE(g.w.RunUntil([&] { return g.quiet.log.Contains("激励视频奖励已发放"); }, 200))
      << g.quiet.log.Text();
  g.w.Frames(5);
  EXPECT_EQ(g.scene(), 4);
  EXPECT_EQ(g.level(), 4);
}

TEST(Navigation, ARewardThatArrivesAfterTheLevelWasLeftDoesNothing) {
  Game g;
  g.Enter(3);
  g.w.prefs->SetInt("level", 3);
  g.Press("CompletePanel/SkipButton");
  ASSERT_TRUE(g.w.standIn->videoShowing());
  g.Press("CompletePanel/RetryButton");  // the level is left while the video plays
  g.w.Frame();
  ASSERT_EQ(g.scene(), 3);
  ASSERT_TRUE(g.w.RunUntil([&] { return !g.w.standIn->videoShowing(); }, 200));
  g.w.Frames(10);
  EXPECT_TRUE(g.quiet.log.Contains("激励视频"));  // the reply came
  EXPECT_EQ(g.scene(), 3);
  EXPECT_EQ(g.level(), 3);
}

TEST(Navigation, WithoutAnAdvertSkipDoesNothingAndNextStillGoesOn) {
  WorldOptions o = Levels();
  o.channel = PlatformMessage::PLATFORM_HONOR;  // no rewarded video on this channel
  Game g(o);
  g.Enter(5);
  g.w.prefs->SetInt("level", 5);
  g.manager()->onskipbuttonpress();
  g.w.Frames(200);
  EXPECT_EQ(g.scene(), 5);
  EXPECT_EQ(g.level(), 5);
  g.manager()->rewardsuccess();
  g.w.Frame();
  EXPECT_EQ(g.scene(), 6);
  EXPECT_EQ(g.level(), 6);
}

TEST(Navigation, TheGamesHeadUpDisplayWiresItsButtonsToTheLevelManager) {
  WorldOptions o = Levels();
  o.scenes = {{"Menu", "Menu"}, {"Level1", "HudLevel"}, {"Level2", "HudLevel"}};
  Game g(o);
  ASSERT_TRUE(g.w.world.LoadSceneNow(2)) << g.quiet.log.Text();
  gameplay::Ingamemanager* mgr = g.manager();
  ASSERT_NE(mgr, nullptr);
  const std::pair<const char*, const char*> buttons[] = {
      {"HUD/CompletePanel/NextButton", "onnextbuttonpress"},
      {"HUD/CompletePanel/RetryButton", "onretrybuttonpress"},
      {"HUD/CompletePanel/SkipButton", "onskipbuttonpress"},
      {"HUD/SkipButton", "onskipbuttonpress"},
  };
  eng::GameObject* hud = g.w.world.Find("HUD");
  ASSERT_NE(hud, nullptr);
  for (auto [path, operation] : buttons) {
    eng::GameObject* o2 = hud->Find(std::string_view(path).substr(4));  // inactive ones too
    ASSERT_NE(o2, nullptr) << path;
    const auto* button = o2->GetComponent<eng::ui::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_EQ(button->onClick.calls.size(), 1u) << path;
    EXPECT_EQ(button->onClick.calls[0].target.get(), mgr) << path;
    EXPECT_EQ(button->onClick.calls[0].operation, operation) << path;
  }
  // The panel opens when the level is complete; its next button goes on.
  eng::GameObject* panel = hud->Find("CompletePanel");
  EXPECT_FALSE(panel->activeSelf());
  panel->SetActive(true);
  panel->Find("NextButton")->GetComponent<eng::ui::Button>()->Press();
  g.w.Frame();
  EXPECT_EQ(g.scene(), 3);
  EXPECT_EQ(g.level(), 3);
}

}  // namespace

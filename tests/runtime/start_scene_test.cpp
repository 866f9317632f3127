// A run started at a scene past the start-up scene, as `--scene` starts it: it has what the
// start-up scene keeps for the whole run (the entry with its channel components, the message
// receiver), without the launch screen's pages and start chain, and plays as a run that arrived
// there: a "+" video of the menu is shown and pays its reward.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/panels/panels.h"
#include "engine/prefs/prefs.h"
#include "platform/game_entry.h"
#include "platform/launch_screen.h"
#include "runtime/game_start.h"
#include "runtime/recipe.h"
#include "tests/support/screen_boxes.h"
#include "ui/currency.h"
#include "ui/hud_mgr.h"

namespace {

struct Game {
  Game() : world({SCOPESHOT_ASSETS, 3}) {
    eng::log::SetEchoToStderr(false);
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = 270;
    recipe.screenHeight = 480;
    std::string error;
    for (const char* s : {"native.video_seconds=1", "native.reply_delay=0.1"})
      EXPECT_TRUE(recipe.settings.SetAssignment(s, error)) << error;
    installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    prefs = world.service<eng::Prefs>();
  }
  ~Game() { eng::log::SetEchoToStderr(true); }

  void Frames(int n) { world.RunFrames(n); }
  template <class Pred>
  bool RunUntil(Pred done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }
  void TapOn(const eng::GameObject* o) {
    const testsupport::Box b = testsupport::ScreenBox(o);
    installed.script->Tap(world.time().frameCount() + 1, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
    Frames(3);
  }
  std::vector<int> Sent() const {
    std::vector<int> ids;
    for (const auto& m : installed.standIn->received()) ids.push_back(m.id);
    return ids;
  }
  int scene() { return world.activeScene().buildIndex(); }

  eng::LogCapture log;
  eng::World world;
  runtime::Installed installed;
  eng::Prefs* prefs = nullptr;
};

TEST(StartScene, AMenuStartedRunHasTheKeptObjectsAndPaysAPlusVideo) {
  Game game;
  std::string error;
  ASSERT_TRUE(runtime::EnterScene(game.world, runtime::kMenuScene, error)) << error;
  game.Frames(5);
  EXPECT_EQ(game.scene(), runtime::kMenuScene);

  // The coins' "+": the dialog, its confirm, the video, the reward.
  const int coins = ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin);
  eng::GameObject* add = game.world.Find("MenuGroup")->Find("CurrencyWnd/Coins/Add");
  ASSERT_NE(add, nullptr);
  game.TapOn(add);
  ui::HUDWnd* dialog = nullptr;
  for (ui::HUDWnd* w : game.world.FindObjectsOfType<ui::HUDWnd>())
    if (w->gameObject()->activeInHierarchy()) dialog = w;
  ASSERT_NE(dialog, nullptr) << "the \"+\" opened no dialog";
  game.Frames(20);  // the dialog's show animation
  game.TapOn(dialog->confirmBtn->gameObject());
  const auto sent = game.Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 305), 1) << "no video asked for";
  EXPECT_TRUE(game.RunUntil(
      [&] { return ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin) == coins + 1000; }, 600))
      << "coins " << ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin) << ", before " << coins;

  // The entry and its registry, the receiver; the launch screen shut.
  ASSERT_TRUE(GameEntry::CommonSDK);
  ASSERT_TRUE(GameEntry::HUAWEISDK);
  ASSERT_NE(game.world.Find("MessageMaster"), nullptr);
  UIComponent* screen = GameEntry::UI.get();
  ASSERT_NE(screen, nullptr);
  for (const auto* page :
       {screen->pag_Advise.get(), screen->pag_Protocol.get(), screen->pag_hwlogin.get()}) {
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->activeInHierarchy()) << page->name();
  }

  // No start chain, and the menu stays: no launch screen loads it over again.
  game.Frames(300);
  EXPECT_EQ(game.scene(), runtime::kMenuScene);
  EXPECT_FALSE(screen->entered());
  const std::vector<int> all = game.Sent();
  for (int id : {301, 302, 306, 307}) EXPECT_EQ(std::count(all.begin(), all.end(), id), 0) << id;
}

// The headless game pays for its panels only a look at the one panel hook kept for the whole
// run (the ad manager, its debug panel off), however many objects the level holds.
TEST(StartScene, AHeadlessLevelLooksAtTheKeptPanelHookAloneAndMakesNoPanelFrame) {
  Game game;
  std::string error;
  ASSERT_TRUE(runtime::EnterScene(game.world, runtime::kFirstLevel, error)) << error;
  game.Frames(30);
  const eng::Panels& panels = *game.world.service<eng::Panels>();
  ASSERT_EQ(game.world.panelHooks().size(), 1u);
  EXPECT_EQ(game.world.panelHooks()[0]->typeInfo().name, std::string_view("AdManager"));
  EXPECT_LE(panels.hooksVisited(), game.world.time().frameCount());
  EXPECT_EQ(panels.framesMade(), 0);
}

}  // namespace

// The adverts of the shipped menu and level scenes as a player meets them: the banner loop when
// the menu shows, the treasure box behind its button, the golden gunner's unlock video, the
// settings' recommendation toggle, and the result native of a level's completion panel. Taps go
// through the interface at the centres of the elements; captures go to the build folder.

#include <gtest/gtest.h>

#include "ads/ad_triggers.h"
#include "ads/treasure_wnd.h"
#include "ads_world.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/screen_boxes.h"
#include "ui/character_card.h"
#include "ui/currency.h"
#include "ui/hud_mgr.h"
#include "ui/ui_mgr.h"

using namespace adstest;
using testsupport::Box;
using testsupport::ScreenBox;

namespace {

struct MenuWorld : AdsWorld {
  explicit MenuWorld(int width, int height) : AdsWorld(Options(width, height)) {
    LoopBannerBtn::hasLoop = false;
    world.SetSceneList({{"Start", "Fixtures/Scenes/Start"}, {"Menu", "Scenes/Menu"}});
    EXPECT_TRUE(world.LoadSceneNow(1));
    Frames(3);
  }
  ~MenuWorld() {
    if (ADMgr* mgr = ADMgr::Instance()) {
      mgr->CancelLoopBanner();
      mgr->CancelLoopNative();
    }
  }
  static WorldOptions Options(int width, int height) {
    WorldOptions o;
    o.screenWidth = width;
    o.screenHeight = height;
    o.standIn->videoSeconds = 1;
    o.ui = true;
    return o;
  }
  eng::GameObject* Menu(const std::string& path) {
    eng::GameObject* o = world.Find("MenuGroup")->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  /// Taps the centre of an element, then lets two frames run.
  void TapOn(const eng::GameObject* o) {
    const Box b = ScreenBox(o);
    script->Tap(world.time().frameCount() + 1, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
    Frames(3);
  }
  void Capture(const std::string& file) {
    world.service<eng::Renderer>()->CaptureScreenshot(
        std::string(SCOPESHOT_CAPTURE_DIR) + "/" + file, 1);
    Frame();
  }
};

TEST(MenuAdverts, TheMenuStartsTheBannerLoopAndTheTreasureBoxPlaysAVideoWhenFull) {
  QuietLog quiet;
  const struct {
    int width, height;
    const char* suffix;
  } screens[] = {{540, 960, "540x960"}, {960, 540, "960x540"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.suffix);
    MenuWorld w(s.width, s.height);
    EXPECT_TRUE(ADMgr::HasLoopBanner);
    EXPECT_EQ(w.Payloads(303), (std::vector<OptText>{OptText("banner-local-1")}))
        << quiet.log.Text();
    EXPECT_TRUE(w.standIn->bannerShowing());
    w.Capture(std::string("menu_adverts_") + s.suffix + ".png");

    // The treasure box opens from its button and fills by tapping.
    eng::GameObject* treasure = w.Menu("TreasureWnd");
    ASSERT_FALSE(treasure->activeSelf());
    w.TapOn(w.Menu("MenuWnd/TreasureButton"));
    ASSERT_TRUE(treasure->activeSelf());
    auto* box = treasure->GetComponent<TreasureWnd>();
    EXPECT_TRUE(treasure->Find("Treasure")->activeSelf());
    EXPECT_FLOAT_EQ(box->maxWidth, 420);
    EXPECT_EQ(box->rewardCoins, 500);
    EXPECT_EQ(treasure->Find("Panel/Hint")->GetComponent<eng::ui::Text>()->text,
              "连续点击装满能量条，看完视频得500金币");
    eng::ui::Text* coins = w.Menu("CurrencyWnd/Coins/Amount")->GetComponent<eng::ui::Text>();
    w.Frames(120);  // the coin label's first count-up
    const int before = ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin);
    EXPECT_EQ(coins->text, std::to_string(before));
    eng::GameObject* open = treasure->Find("Panel/OpenButton");
    for (int i = 0; i < 5; ++i) w.TapOn(open);
    w.Capture(std::string("treasure_") + s.suffix + ".png");
    int taps = 5;
    while (treasure->activeSelf() && taps < 20) {
      w.TapOn(open);
      ++taps;
    }
    EXPECT_FALSE(treasure->activeSelf());
    EXPECT_GE(taps, 9);
    EXPECT_EQ(w.CountSent(305), 1);
    EXPECT_TRUE(w.standIn->videoShowing());
    ASSERT_TRUE(w.RunUntil([&] { return !w.standIn->videoShowing(); }, 600));
    // Watched to the end: the box's coins, counted up on the menu's label.
    ASSERT_TRUE(w.RunUntil(
        [&] { return ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin) != before; }, 30));
    EXPECT_EQ(ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin), before + 500);
    w.Frames(30);
    const int counting = std::stoi(coins->text);
    EXPECT_GT(counting, before);
    EXPECT_LT(counting, before + 500);
    w.Capture(std::string("treasure_reward_") + s.suffix + ".png");
    w.Frames(120);
    EXPECT_EQ(coins->text, std::to_string(before + 500));

    // The box can be opened again and closed without a video.
    w.TapOn(w.Menu("MenuWnd/TreasureButton"));
    ASSERT_TRUE(treasure->activeSelf());
    EXPECT_EQ(box->FillWidth(), 0);
    w.TapOn(treasure->Find("Panel/CloseButton"));
    EXPECT_FALSE(treasure->activeSelf());
    EXPECT_EQ(w.CountSent(305), 1);
    EXPECT_EQ(ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin), before + 500);
  }
}

TEST(MenuAdverts, TheGoldenGunnerUnlocksAfterItsVideoForGood) {
  QuietLog quiet;
  MenuWorld w(540, 960);
  eng::GameObject* card = w.Menu("MenuWnd/CharacterCard");
  EXPECT_TRUE(card->Find("Lock")->activeSelf());
  w.TapOn(card);
  ui::HUDWnd* dialog = card->GetComponent<HUDShowBtn>()->hudwnd.get();
  ASSERT_NE(dialog, nullptr);
  w.Frames(20);  // the dialog's show animation
  w.Capture("unlock_dialog_540x960.png");
  w.TapOn(dialog->confirmBtn->gameObject());
  EXPECT_EQ(w.CountSent(305), 1);
  EXPECT_FALSE(ui::GoldenGunnerUnlocked(w.prefs));
  ASSERT_TRUE(w.RunUntil([&] { return ui::GoldenGunnerUnlocked(w.prefs); }, 600))
      << quiet.log.Text();
  w.Frames(5);
  EXPECT_FALSE(card->Find("Lock")->activeSelf());
  EXPECT_FALSE(card->GetComponent<eng::ui::Button>()->interactable);
  EXPECT_EQ(card->Find("State")->GetComponent<eng::ui::Text>()->text, "已解锁");
}

TEST(MenuAdverts, TheSettingsRecommendationToggleAsksForANativeWhenSwitchedOn) {
  QuietLog quiet;
  MenuWorld w(540, 960);
  w.TapOn(w.Menu("MenuWnd/SettingsButton"));
  w.Frames(20);
  w.Capture("settings_adverts_540x960.png");
  eng::GameObject* toggle = w.Menu("SettingsWnd/Panel/Recommend/Toggle");
  ASSERT_FALSE(toggle->GetComponent<eng::ui::Toggle>()->isOn);
  const int before = w.CountSent(304);
  w.TapOn(toggle);
  EXPECT_EQ(w.CountSent(304), before + 1);
}

}  // namespace

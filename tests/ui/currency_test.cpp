// Currencies: amounts kept in the preferences store, change events, spending with its dialog,
// the labels' count-up, and the add buttons whose dialogs pay out through a rewarded video.

#include "ui/currency.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "ui/hud_mgr.h"
#include "windows_world.h"

namespace {

using ui::CurrencyMgr;
using ui::CurrencyType;
using uitest::WindowsWorld;

/// Counts the change events of every currency while it exists.
struct ChangeCount {
  int coin = 0, power = 0, diamond = 0;
  fw::EventAction<> c = fw::EventAction<>::Bind(nullptr, [this] { ++coin; });
  fw::EventAction<> p = fw::EventAction<>::Bind(nullptr, [this] { ++power; });
  fw::EventAction<> d = fw::EventAction<>::Bind(nullptr, [this] { ++diamond; });
  ChangeCount() {
    CurrencyMgr::OnCoinChange += c;
    CurrencyMgr::OnPowerChange += p;
    CurrencyMgr::OnDiamondChange += d;
  }
  ~ChangeCount() {
    CurrencyMgr::OnCoinChange -= c;
    CurrencyMgr::OnPowerChange -= p;
    CurrencyMgr::OnDiamondChange -= d;
  }
};

ui::HUDWnd* Dialog(const std::string& title) {
  auto it = ui::HUDMgr::PromptWndDict->find(title);
  ui::HUDWnd* w = it == ui::HUDMgr::PromptWndDict->end() ? nullptr : it->second.get();
  return w && w->gameObject()->activeInHierarchy() ? w : nullptr;
}

TEST(Currency, AFreshInstallReadsTheDefaultsAndOnlyChangesAreWrittenAndAnnounced) {
  WindowsWorld w;
  eng::Prefs& prefs = *w.services.prefs;
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), 1000);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 5);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 100);

  ChangeCount changes;
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 1000);
  EXPECT_FALSE(prefs.HasKey("CurrentCoinNum")) << "an unchanged amount is not written";
  EXPECT_EQ(changes.coin, 0);
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 999);
  EXPECT_EQ(prefs.GetInt("CurrentCoinNum"), 999);
  EXPECT_EQ(changes.coin, 1);
  EXPECT_EQ(changes.power + changes.diamond, 0);

  CurrencyMgr::AddResource(CurrencyType::Coin, -2000);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), -1001) << "amounts are not bounded";
  EXPECT_EQ(prefs.GetInt("CurrentCoinNum"), -1001);
}

TEST(Currency, AmountsAreReadFromTheStoreOfEachNewWorld) {
  {
    WindowsWorld w;
    CurrencyMgr::SetCurrency(CurrencyType::Diamond, 7);
  }
  WindowsWorld w;
  w.services.prefs->SetInt("CurrentPowerNum", 12);
  // A new World's store is read on first use there; the earlier World's 7 diamonds are gone.
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 12);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 100);
}

TEST(Currency, SpendingDeductsWhatIsHeldOrOffersAVideo) {
  WindowsWorld w;
  EXPECT_TRUE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Power, 5, true));
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 0);
  EXPECT_EQ(Dialog("体力不足"), nullptr);

  EXPECT_FALSE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Power, 5, true));
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 0);
  ui::HUDWnd* dialog = Dialog("体力不足");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->contentText->text, "是否前往观看广告添加体力?");
  EXPECT_EQ(dialog->confirmText->text, "观看广告");
  EXPECT_TRUE(dialog->confirmBtn->gameObject()->activeSelf());

  // Confirming plays the video and credits one power once it is watched.
  w.Frames(2);
  dialog->confirmBtn->Press();
  EXPECT_EQ(w.adverts->rewards, 1);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 1);

  // Without the tip nothing is shown; an unknown type is a caller's mistake.
  EXPECT_FALSE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Diamond, 200, false));
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 100);
  EXPECT_EQ(Dialog("钻石不足"), nullptr);
  EXPECT_THROW(CurrencyMgr::TryConsumeResourceHasTip(static_cast<CurrencyType>(3), 1, true),
               std::invalid_argument);
}

TEST(Currency, AddButtonsOfferAVideoAndCreditItsAmountOnlyWhenWatched) {
  struct Case {
    CurrencyType type;
    const char* content;
    int before, after;
  };
  for (const Case c : {Case{CurrencyType::Coin, "是否观看视频?\n 获得1000金币", 1000, 2000},
                       Case{CurrencyType::Power, "是否观看视频?\n 获得1体力", 5, 6},
                       Case{CurrencyType::Diamond, "是否观看视频?\n 获得100钻石", 100, 200}}) {
    SCOPED_TRACE(c.content);
    WindowsWorld w;
    eng::GameObject* o = w.world.CreateObject("Add");
    o->AddComponent<eng::ui::RectTransform>();
    o->AddComponent<eng::ui::Image>();
    auto* button = o->AddComponent<eng::ui::Button>();
    auto* add = o->AddComponent<ui::CurrencyAddBtn>();
    add->type = c.type;
    w.Frames(1);
    for (const bool pays : {false, true}) {
      w.adverts->rewardPays = pays;
      button->Press();
      ui::HUDWnd* dialog = Dialog("观看视频");
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->contentText->text, c.content);
      w.Frames(2);
      dialog->confirmBtn->Press();
      EXPECT_EQ(CurrencyMgr::GetCurrency(c.type), pays ? c.after : c.before);
      w.Frames(40);  // the dialog fades out
    }
    EXPECT_EQ(w.adverts->rewards, 2);
  }
}

/// A label of a currency on a new object; the frames it showed are recorded by `Watch`.
ui::CurrencyText* MakeLabel(WindowsWorld& w, CurrencyType type, ui::TextUpdateType update) {
  eng::GameObject* o = w.world.CreateObject("Label");
  o->SetActive(false);
  o->AddComponent<eng::ui::RectTransform>();
  o->AddComponent<eng::ui::Text>();
  auto* label = o->AddComponent<ui::CurrencyText>();
  label->type = type;
  label->updateType = update;
  o->SetActive(true);
  return label;
}

std::vector<int> Watch(WindowsWorld& w, ui::CurrencyText* label, int frames) {
  std::vector<int> shown;
  for (int i = 0; i < frames; ++i) {
    shown.push_back(std::stoi(label->text->text));
    w.Frames(1);
  }
  return shown;
}

TEST(Currency, AGradualLabelCountsUpInAHundredRoundedStepsThenShowsTheAmount) {
  WindowsWorld w;
  ui::CurrencyText* coins = MakeLabel(w, CurrencyType::Coin, ui::TextUpdateType::Gradual);
  const std::vector<int> shown = Watch(w, coins, 130);
  // 0 → 1000 in steps of 10, one step a frame at 60 fps (each waits 0.01 s, at least a frame).
  ASSERT_GE(shown.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(shown[i], 10 * (i + 1)) << "step " << i;
  EXPECT_EQ(shown.back(), 1000);
  EXPECT_EQ(coins->lastAmount, 1000);

  // 0 → 30: each step of 0.3 rounds to 0, then the label jumps to the amount.
  w.services.prefs->SetInt("CurrentDiamondNum", 30);
  ui::CurrencyMgr::SetCurrency(CurrencyType::Diamond, 30);
  ui::CurrencyText* diamonds = MakeLabel(w, CurrencyType::Diamond, ui::TextUpdateType::Gradual);
  const std::vector<int> small = Watch(w, diamonds, 105);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(small[i], 0) << "step " << i;
  EXPECT_EQ(small.back(), 30);

  // An instant label shows the amount at once and follows changes; its lastAmount stays 0.
  ui::CurrencyText* power = MakeLabel(w, CurrencyType::Power, ui::TextUpdateType::Instant);
  EXPECT_EQ(power->text->text, "5");
  w.Frames(1);
  ui::CurrencyMgr::AddResource(CurrencyType::Power, 3);
  EXPECT_EQ(power->text->text, "8");
  EXPECT_EQ(power->lastAmount, 0);
}

/// The menu's coin label of the shipped menu (kept with its group across scenes).
ui::CurrencyText* MenuCoinLabel(WindowsWorld& w) {
  for (ui::CurrencyText* t : w.world.FindObjectsOfType<ui::CurrencyText>(true))
    if (t->type == CurrencyType::Coin) return t;
  return nullptr;
}

TEST(Currency, ACoinTakenInALevelRaisesTheMenusTotalAndBothCountersShowTheSame) {
  eng::LogCapture log;
  WindowsWorld w;
  ASSERT_TRUE(w.world.LoadSceneList("scenes"));
  w.services.prefs->SetInt("numberofcoinscollected", 7);
  w.services.prefs->SetInt("CurrentCoinNum", 1200);
  w.Load(1);
  ui::CurrencyText* menuCoins = MenuCoinLabel(w);
  ASSERT_NE(menuCoins, nullptr);
  w.Frames(130);  // the first count-up
  ASSERT_EQ(menuCoins->text->text, "1200");

  w.Load(2);
  w.Frames(2);
  auto* manager = w.world.FindObjectOfType<gameplay::Ingamemanager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->numberofcoins);
  EXPECT_EQ(manager->numberofcoins->text, "1200") << "the level starts on the menu's total";
  std::vector<gameplay::Enemy*> enemies = w.world.FindObjectsOfType<gameplay::Enemy>();
  ASSERT_FALSE(enemies.empty());
  enemies[0]->bullethit(enemies[0]->gameObject());
  w.Frames(60);  // the coin's flight
  EXPECT_EQ(w.services.prefs->GetInt("numberofcoinscollected"), 8)
      << "the level's own count is kept";
  EXPECT_EQ(w.services.prefs->GetInt("CurrentCoinNum"), 1201);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), 1201);
  EXPECT_EQ(manager->numberofcoins->text, "1201");
  w.services.renderer->CaptureScreenshot(
      std::string(SCOPESHOT_CAPTURE_DIR) + "/coins_level_540x960.png", 1);
  w.Frames(1);
  EXPECT_FALSE(log.Contains("inactive; the routine"))
      << "the hidden menu's label waits to be shown";

  w.Load(1);
  w.Frames(130);  // the menu's label counts up to the new total
  EXPECT_EQ(menuCoins->text->text, "1201");
  w.services.renderer->CaptureScreenshot(
      std::string(SCOPESHOT_CAPTURE_DIR) + "/coins_menu_540x960.png", 1);
  w.Frames(1);
}

}  // namespace

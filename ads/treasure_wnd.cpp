/*
 * Turns repeated taps into coins paid through a rewarded video. The width of `hander` is itself
 * the progress counter: OnTap widens it, Update shrinks it, and OnTap compares it with the
 * `maxWidth` that Start computes. Start also connects the click, so taps count only after it has
 * run to its end.
 */
#include "ads/treasure_wnd.h"

#include <string>

#include "ads/ad_mgr.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "ui/currency.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(TreasureWnd, "QVN.ADFrame.TreasureWnd")

void TreasureWnd::Reflect(eng::TypeBuilder<TreasureWnd>& t) {
  t.Field("slider", &TreasureWnd::slider)
      .Field("hander", &TreasureWnd::hander)
      .Field("open", &TreasureWnd::open)
      .Field("maxWidth", &TreasureWnd::maxWidth)
      .Field("treasureGO", &TreasureWnd::treasureGO)
      .Field("rewardCoins", &TreasureWnd::rewardCoins)
      .Field("rewardText", &TreasureWnd::rewardText)
      .Method("OnTap", &TreasureWnd::OnTap);
}

namespace {

// Null for an unset image or one without a RectTransform; the callers then read a width of 0 or do
// nothing.
eng::ui::RectTransform* RectOf(const eng::Ref<eng::ui::Image>& image) {
  eng::ui::Image* i = image.get();
  return i ? i->GetComponent<eng::ui::RectTransform>() : nullptr;
}

}  // namespace

void TreasureWnd::Start() {
  if (!treasureGO) treasureGO = gameObject()->Find("Treasure");
  if (!treasureGO) {
    eng::log::Info(kNoTreasure);
    return;
  }
  ADMgr* mgr = ADMgr::Instance();
  if (mgr && mgr->CanShowTreasure()) {
    eng::log::Info("宝箱显示成功");
    treasureGO->SetActive(true);
  } else {
    eng::log::Info("宝箱显示失败");
    treasureGO->SetActive(false);
  }
  if (eng::ui::Text* line = rewardText.get())
    line->SetText("连续点击装满能量条，看完视频得" + std::to_string(rewardCoins) + "金币");
  const eng::ui::RectTransform* bar = RectOf(slider);
  // Replaces any value from the scene: a bar 400 wide needs a fill of 280.
  maxWidth = bar ? bar->width() * 0.7f : 0.0f;
  SetFillWidth(0);
  eng::ui::WhenClicked(open.get(), this, [this] { OnTap(); });
}

void TreasureWnd::Update() {
  const float width = FillWidth();
  // At 60 frames a second the drain is 9 units a second, against 40 to 59 gained by a tap.
  if (width > 0) SetFillWidth(width - kDrainPerFrame);
}

void TreasureWnd::OnTap() {
  const float width = FillWidth();
  if (width >= maxWidth) {
    eng::log::Info("激励视频");
    // Paid only for a video watched to the end (the adapter runs the reward once), even when
    // the panel is gone by then; a video closed early or failed pays nothing.
    const int coins = rewardCoins;
    // The callback holds only the copied number and binds no owner, so it does not touch this
    // panel.
    if (ADMgr* mgr = ADMgr::Instance())
      mgr->ShowReward(fw::EventAction<>::Bind(
          nullptr, [coins] { ::ui::CurrencyMgr::AddResource(::ui::CurrencyType::Coin, coins); }));
    gameObject()->SetActive(false);
    SetFillWidth(0);
    return;
  }
  // The fill is not clamped, and the surplus is the time left for the deciding tap: at 290 with
  // 280 needed, the drain leaves 66 frames.
  SetFillWidth(width + static_cast<float>(world().random().Range(40, 60)));
}

float TreasureWnd::FillWidth() const {
  const eng::ui::RectTransform* fill = RectOf(hander);
  return fill ? fill->width() : 0.0f;
}

void TreasureWnd::SetFillWidth(float width) {
  if (eng::ui::RectTransform* fill = RectOf(hander))
    fill->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Horizontal, width);
}

}  // namespace QVN::ADFrame

/*
 * Connects scene events to the ad manager: clicks, toggle changes and object activation become
 * requests for banner, native or rewarded adverts. The button and toggle components look up their
 * control once in `Start` and register a callback there, while the panel components act directly
 * in `OnEnable`. The manager is fetched anew at each request rather than stored, and a request
 * made while there is none is dropped. `LimitObject` is the exception: it requests nothing and
 * only decides whether its object stays active.
 */
#include "ads/ad_triggers.h"

#include "ads/ad_limit.h"
#include "ads/ad_mgr.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "ui/hud_mgr.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(BannerAdBtn, "QVN.ADFrame.BannerAdBtn")
ENGINE_REGISTER_QUALIFIED(LoopBannerBtn, "QVN.ADFrame.LoopBannerBtn")
ENGINE_REGISTER_QUALIFIED(NativeAdBtn, "QVN.ADFrame.NativeAdBtn")
ENGINE_REGISTER_QUALIFIED(NativeAdToggle, "QVN.ADFrame.NativeAdToggle")
ENGINE_REGISTER_QUALIFIED(RewardAdBtn, "QVN.ADFrame.RewardAdBtn")
ENGINE_REGISTER_QUALIFIED(HUDShowBtn, "QVN.ADFrame.HUDShowBtn")
ENGINE_REGISTER_QUALIFIED(NativeOnEnable, "QVN.ADFrame.NativeOnEnable")
ENGINE_REGISTER_QUALIFIED(LoopBannerOnEnable, "QVN.ADFrame.LoopBannerOnEnable")
ENGINE_REGISTER_QUALIFIED(LoopNativeOnEnable, "QVN.ADFrame.LoopNativeOnEnable")
ENGINE_REGISTER_QUALIFIED(LimitObject, "QVN.ADFrame.LimitObject")

void BannerAdBtn::Reflect(eng::TypeBuilder<BannerAdBtn>& t) {
  t.Field("currentBtn", &BannerAdBtn::currentBtn);
}
void LoopBannerBtn::Reflect(eng::TypeBuilder<LoopBannerBtn>& t) {
  t.Method("OnClick", &LoopBannerBtn::OnClick);
}
void NativeAdBtn::Reflect(eng::TypeBuilder<NativeAdBtn>& t) {
  t.Field("currentBtn", &NativeAdBtn::currentBtn).Field("nativeType", &NativeAdBtn::nativeType);
}
void NativeAdToggle::Reflect(eng::TypeBuilder<NativeAdToggle>& t) {
  t.Field("btn", &NativeAdToggle::btn)
      .Field("nativeType", &NativeAdToggle::nativeType)
      .Method("OnValueChange", &NativeAdToggle::OnValueChange);
}
void RewardAdBtn::Reflect(eng::TypeBuilder<RewardAdBtn>& t) {
  t.Field("btn", &RewardAdBtn::btn);
}
void HUDShowBtn::Reflect(eng::TypeBuilder<HUDShowBtn>& t) {
  t.Field("rewardEvent", &HUDShowBtn::rewardEvent)
      .Field("btn", &HUDShowBtn::btn)
      .Method("OnClick", &HUDShowBtn::OnClick);
}
void NativeOnEnable::Reflect(eng::TypeBuilder<NativeOnEnable>& t) {
  t.Field("nativeType", &NativeOnEnable::nativeType);
}
void LoopBannerOnEnable::Reflect(eng::TypeBuilder<LoopBannerOnEnable>&) {}
void LoopNativeOnEnable::Reflect(eng::TypeBuilder<LoopNativeOnEnable>&) {}
void LimitObject::Reflect(eng::TypeBuilder<LimitObject>& t) {
  t.Field("useLocationLimit", &LimitObject::useLocationLimit)
      .Field("useWorkingTimeLimit", &LimitObject::useWorkingTimeLimit)
      .Field("useTimeLimit", &LimitObject::useTimeLimit)
      .Field("useTreasureLimit", &LimitObject::useTreasureLimit);
}

namespace {

/// Wires a click of the button on `owner`'s object to `fn`; returns the button (nullptr: none,
/// nothing wired).
eng::ui::Button* WireOwnButton(eng::Component* owner, std::function<void()> fn) {
  eng::ui::Button* button = owner->GetComponent<eng::ui::Button>();
  // The owner is passed along with the callback because callers' lambdas capture a bare `this`.
  eng::ui::WhenClicked(button, owner, std::move(fn));
  return button;
}

void ShowNativeOf(NativeType type) {
  if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowNative(type, false);
}

}  // namespace

// Buttons and toggles -----------------------------------------------------------------------------

void BannerAdBtn::Start() {
  currentBtn = WireOwnButton(this, [] {
    if (ADMgr* mgr = ADMgr::Instance()) mgr->ShowBanner();
  });
}

void LoopBannerBtn::Start() {
  WireOwnButton(this, [this] { OnClick(); });
}

void LoopBannerBtn::OnClick() {
  ADMgr* mgr = ADMgr::Instance();
  if (!mgr) return;
  // Returns before `hasLoop` is read or set, so on this platform every click asks for another
  // banner.
  if (mgr->Platform == Platform::HuaweiRpkTest) {
    mgr->ShowBanner();
    return;
  }
  // The flag is static, so all buttons of this class share it: once one has started the loop, a
  // click on another only logs. It is separate from `ADMgr::HasLoopBanner`, which
  // `LoopBannerOnEnable` checks.
  if (hasLoop) {
    eng::log::Info(kAlreadyLooping);
    return;
  }
  mgr->LoopBanner();
  hasLoop = true;
}

void NativeAdBtn::Start() {
  // Reads `nativeType` at the click, so a value changed after `Start` is the one used.
  currentBtn = WireOwnButton(this, [this] { ShowNativeOf(nativeType); });
}

void NativeAdToggle::Start() {
  btn = GetComponent<eng::ui::Toggle>();
  if (!btn) return;
  // The listener stays on the toggle and is not removed here, so it holds a handle instead of
  // `this` and does nothing once the component has gone.
  btn->onValueChanged.AddListener([self = eng::Ref<NativeAdToggle>(this)](const eng::Arg& value) {
    if (NativeAdToggle* t = self.get()) t->OnValueChange(value.flag);
  });
}

void NativeAdToggle::OnValueChange(bool isOn) {
  if (isOn) ShowNativeOf(nativeType);
}

void RewardAdBtn::Start() {
  btn = GetComponent<eng::ui::Button>();
  if (!btn) return;
  ADMgr* mgr = ADMgr::Instance();
  // A manager that is absent at this moment counts as a no as well, and the button is left without
  // an advert click.
  if (!mgr || !mgr->CanShowTreasure()) return;  // decided now, for good
  eng::ui::WhenClicked(btn.get(), this, [] {
    if (ADMgr* m = ADMgr::Instance()) m->ShowReward(fw::EventAction<>());
  });
}

// The dialog button ------------------------------------------------------------------------------

void HUDShowBtn::Start() {
  btn = GetComponent<eng::ui::Button>();
  if (!btn) return;
  // `OnClick` is public and also registered by name, so it can be called without a click. This
  // flag keeps it from showing the dialog before `Start` has run or when the object has no button.
  prepared_ = true;
  eng::ui::WhenClicked(btn.get(), this, [this] { OnClick(); });
}

void HUDShowBtn::OnClick() {
  if (!prepared_) return;
  ui::HUDMessage msg(kTitle, kContent);
  msg.BtnShow = true;
  msg.CloseBtnEnable = false;
  msg.CloseEnable = true;
  msg.ConfirmText = "观看";
  msg.CancelText = "取消";
  msg.Scale = ui::Scale::Middle;
  msg.confirmVideo = true;
  // The callbacks below can run after this component has been destroyed, so they capture a handle
  // and check it each time they run.
  const eng::Ref<HUDShowBtn> self(this);
  msg.ConfirmAction = [self] {
    HUDShowBtn* b = self.get();
    // With neither calls nor listeners in `rewardEvent` there is nothing to grant, so confirming
    // plays no video.
    if (!b || (b->rewardEvent.calls.empty() && b->rewardEvent.listenerCount() == 0)) return;
    if (ADMgr* mgr = ADMgr::Instance())
      mgr->ShowReward(fw::EventAction<>::Bind(b, [self] {
        // Checked a second time because the component may disappear while the video plays.
        if (HUDShowBtn* owner = self.get()) owner->rewardEvent.Invoke();
      }));
  };
  msg.CancelAction = [self] {
    // Reads `hudwnd` when cancel is pressed, not when the callback is built: the field is assigned
    // only after `ShowHUD` returns. The cancel text is logged even if the component or window has
    // gone.
    if (HUDShowBtn* b = self.get())
      if (ui::HUDWnd* wnd = b->hudwnd.get()) wnd->CloseWnd();
    eng::log::Info(kCancelled);
  };
  hudwnd = ui::HUDMgr::ShowHUD(msg);
}

// Panels -----------------------------------------------------------------------------------------

void NativeOnEnable::OnEnable() {
  // Keeps no flag, so hiding and showing the panel three times makes three requests.
  ShowNativeOf(nativeType);
}

// The manager is asked for first: it forgets the loop flags of a run that has gone.
void LoopBannerOnEnable::OnEnable() {
  ADMgr* mgr = ADMgr::Instance();
  if (mgr && !ADMgr::HasLoopBanner) mgr->LoopBanner();
}

// Uses the native loop's own flag, so a running banner loop doesn't hold this one back.
void LoopNativeOnEnable::OnEnable() {
  ADMgr* mgr = ADMgr::Instance();
  if (mgr && !ADMgr::HasLoopNative) mgr->LoopNative();
}

void LimitObject::Start() {
  const ADLimit* strategy = ADMgr::CurLimit.get();
  // A check that isn't chosen is never asked, and the first one that applies ends the evaluation.
  // With only `useLocationLimit` set, a missing strategy has no effect; with only `useTimeLimit`
  // set, it hides the object. With all four off, the object stays as it is.
  const bool limited = (useLocationLimit && ADLimit::IsLimitLocation()) ||
                       (useWorkingTimeLimit && ADLimit::IsWorkingTime()) ||
                       (useTimeLimit && (!strategy || strategy->IsLimitTime())) ||
                       (useTreasureLimit && (!strategy || strategy->IsLimitOver_treasure()));
  if (limited) gameObject()->SetActive(false);
}

}  // namespace QVN::ADFrame

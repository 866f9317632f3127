/*
 * Creates and initialises the advert manager of a World and passes advert requests through the
 * limit strategy to the SDK adapter. Instance and Awake both lead to OnInit, which records the
 * manager before loading anything and sets hasInit as its last step, so an attempt that stops
 * halfway can be repeated. Adapter, strategy and loop flags are static per-World state and can
 * outlast the manager object, which is why OnInit clears them when the recorded manager is gone.
 * The loops work by having each call schedule the next.
 */
#include "ads/ad_mgr.h"

#include "ads/switch_limits.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/routines/delayed_calls.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(ADMgr, "QVN.ADFrame.ADMgr")

namespace {
constexpr const char* kDatesResource = "特殊屏蔽SO";
}  // namespace

void ADMgr::Reflect(eng::TypeBuilder<ADMgr>& t) {
  t.Field("Platform", &ADMgr::Platform)
      .Field("adParamSO", &ADMgr::adParamSO)
      .Field("selectedDatesSO", &ADMgr::selectedDatesSO)
      .Method("OnInit", &ADMgr::OnInit)
      .Method("GetDevices", &ADMgr::GetDevices)
      .Method("ShowBanner", &ADMgr::ShowBanner)
      .Method("LoopBanner", &ADMgr::LoopBanner)
      .Method("CancelLoopBanner", &ADMgr::CancelLoopBanner)
      .Method("LoopNative", &ADMgr::LoopNative)
      .Method("CancelLoopNative", &ADMgr::CancelLoopNative);
}

// Events -----------------------------------------------------------------------------------------

void ADEvent::Add(fw::EventAction<> action) {
  // Empty actions are kept out, so Invoke can call each entry without testing it.
  if (!action) return;
  std::shared_ptr<const List> current = list_.load();
  for (;;) {
    // A published list may be in use by a running Invoke, so the change is made to a copy.
    auto next = std::make_shared<List>(*current);
    next->push_back(action);
    // When another thread got in first, the failed exchange loads its list into current and the
    // next round copies that one, so no subscription is lost. The weak form may also fail without
    // cause, which just costs another round.
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
  }
}

void ADEvent::Remove(const fw::EventAction<>& action) {
  std::shared_ptr<const List> current = list_.load();
  for (;;) {
    auto next = std::make_shared<List>(*current);
    bool found = false;
    for (auto it = next->rbegin(); it != next->rend(); ++it)
      if (*it == action) {
        // A reverse iterator's base() points one element further on, hence the std::next. From a,
        // b, a this takes out the last a and leaves a, b. The erase invalidates the iterators, so
        // the loop must end here.
        next->erase(std::next(it).base());
        found = true;
        break;
      }
    if (!found) return;
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
  }
}

void ADEvent::Invoke() const {
  // The snapshot keeps the old list alive while actions subscribe or unsubscribe. Such changes
  // count from the next raise; an action removed during this one is still called.
  const std::shared_ptr<const List> snapshot = list_.load();
  for (const fw::EventAction<>& a : *snapshot) a();
}

// Instance and initialisation --------------------------------------------------------------------

ADMgr* ADMgr::Instance() {
  eng::World* world = eng::World::Current();
  if (!world) return nullptr;
  // A manager already placed in a scene is adopted before a new one is made.
  if (!instance)
    if (ADMgr* found = world->FindObjectOfType<ADMgr>()) instance = found;
  if (!instance) {
    if (world->tearingDown()) {
      if (!refusedLogged)
        eng::log::Warning("ADMgr::Instance: the World is ending, nothing is made in it");
      refusedLogged = true;
      return nullptr;
    }
    // Attaching initialises it at once (Awake), which records it.
    ADMgr* made = world->CreateObject("ADMgr")->AddComponent<ADMgr>();
    if (!instance) instance = made;
  }
  ADMgr* mgr = instance.get();
  if (!mgr) return nullptr;
  mgr->world().DontDestroyOnLoad(mgr->gameObject());
  mgr->OnInit();
  return mgr;
}

void ADMgr::Awake() {
  if (ADMgr* other = instance.get(); other && other != this) {
    // This destroys the whole object, with any other components on it, and returns before OnInit
    // can touch the shared state.
    eng::Destroy(gameObject());
    return;
  }
  OnInit();
}

// hasInit has to fall back to false, or OnInit would return at once and leave the new manager
// without an adapter. Loop intervals and event subscriptions are kept.
void ADMgr::ForgetGoneManager() {
  CurSDK.reset();
  CurLimit.reset();
  ADLimitType = ::QVN::ADFrame::ADLimitType::正常屏蔽;
  HasLoopBanner = false;
  HasLoopNative = false;
  hasInit = false;
}

void ADMgr::OnInit() {
  // The manager this World initialised was destroyed, and its adapter, strategy and loops with
  // it: this one starts over.
  if (!instance) ForgetGoneManager();
  if (hasInit) return;
  // Reached only while the first manager has not finished initialising; after that the hasInit
  // test returns earlier, and Awake is what removes a duplicate.
  if (ADMgr* other = instance.get(); other && other != this) {
    eng::Destroy(gameObject());
    return;
  }
  // Recorded before the steps that can fail, so a retry uses this same object and does not make
  // another manager.
  instance = this;
  world().DontDestroyOnLoad(gameObject());

  eng::AssetStore& assets = world().assets();
  // An asset already set on the component wins; loading is only the fallback.
  if (!adParamSO) {
    eng::log::Warning("广告参数为空，请检查ADSDK");
    std::string error;
    adParamSO = LoadAdParamAsset(assets, error);
    if (!adParamSO) {
      if (!error.empty()) eng::log::Error(error);
      eng::log::Error(kNoParams);
      return;
    }
  }
  // The special dates are optional: a missing or unreadable asset does not stop the
  // initialisation.
  if (!selectedDatesSO && assets.Exists(kDatesResource)) {
    std::string error;
    selectedDatesSO = dynamic_cast<SelectedDatesScriptObject*>(
        assets.LoadData(kDatesResource, &SelectedDatesScriptObject::StaticType(), error));
    if (!selectedDatesSO) eng::log::Error(error);
  }

  const AdParam* p = adParamSO->GetAdParam(0);
  if (!p) return;
  eng::log::Info("获取广告参数，当前广告参数为：" + p->adName.value_or("") + "，当前平台为：" +
                 eng::EnumName(p->platform));
  Platform = p->platform;
  ADLimitType = p->ADLimitType;

  // Both references survive a failed attempt, so a retry does not attach a second adapter or
  // strategy.
  if (!CurSDK) CurSDK = AttachAdapter(Platform);
  if (!CurLimit) {
    // The strategy of this run starts from the settings before its OnInit.
    CurLimit = AttachStrategy(ADLimitType);
    CurLimit->ResetRunState();
  }
  // The strategy is attached by now but gets its OnInit only once there is an adapter. The flag
  // limits the warning to one per manager, however often the attempt is repeated.
  if (!CurSDK) {
    if (!warnedNoAdapter_)
      eng::log::Warning("QVN_AD_Frame 平台" + eng::EnumName(Platform) +
                        "没有广告适配器，广告不会展示");
    warnedNoAdapter_ = true;
    return;
  }
  CurSDK->OnInit(adParamSO.get());
  CurLimit->OnInit(adParamSO.get(), selectedDatesSO.get());
  eng::log::Info(CurLimit->typeInfo().qualifiedName);
  // Set last, so each early return above leaves the initialisation open for another try.
  hasInit = true;
}

ADSDK* ADMgr::AttachAdapter(::QVN::ADFrame::Platform p) {
  using P = ::QVN::ADFrame::Platform;
  eng::GameObject* o = gameObject();
  switch (p) {
    case P::VivoRpk:
      return o->AddComponent<VivoRpkSDK>();
    case P::VivoApk:
    case P::OppoApk:
    case P::HuaweiApk:
    case P::XiaomiApk:
      return o->AddComponent<AndroidApkSDK>();
    case P::OppoRpk:
      return o->AddComponent<OppoRpkSDK>();
    case P::HuaweiRpk:
    case P::HuaweiRpkTest:
      return o->AddComponent<HuaweiRpkSDK>();
    case P::Kuaishou:
      return o->AddComponent<KwaiSDK>();
    default:
      return nullptr;
  }
}

ADLimit* ADMgr::AttachStrategy(::QVN::ADFrame::ADLimitType type) {
  using L = ::QVN::ADFrame::ADLimitType;
  eng::GameObject* o = gameObject();
  switch (type) {
    case L::Brask开关屏蔽:
      return o->AddComponent<BraskADLimit>();
    case L::Dorsa开关屏蔽:
      return o->AddComponent<DorsaAdLimit>();
    case L::Kenmu开关屏蔽:
      return o->AddComponent<KenmuAdLimit>();
    // OnInit uses the result without a null test, so an unknown type must still give a strategy.
    default:
      return o->AddComponent<NomalADLimit>();
  }
}

void ADMgr::GetDevices() {
  eng::log::Info("现在是ANDROID");
}

// Requests ---------------------------------------------------------------------------------------

void ADMgr::ShowBanner() {
  ADLimit* limit = CurLimit.get();
  ADSDK* sdk = CurSDK.get();
  // Before a successful initialisation the request is dropped silently.
  if (!limit || !sdk) return;
  if (!limit->CanShowBanner()) return;
  sdk->ShowBannerAd();
}

void ADMgr::LoopBanner() {
  ShowBanner();
  HasLoopBanner = true;
  // The text must stay equal to the method name in Reflect and in CancelLoopBanner. The interval
  // is read at each arming: with 30, banners are tried at 0, 30 and 60 seconds, and a changed
  // value counts from the next arming.
  eng::CallLater(this, "LoopBanner", LoopBannerTime);
}

void ADMgr::CancelLoopBanner() {
  HasLoopBanner = false;
  eng::log::Info("CancelLoopBanner");
  eng::CancelCalls(this, "LoopBanner");
}

void ADMgr::ShowNative(NativeType _nativeType, bool) {
  eng::log::Info("QVN_AD_Frame " + eng::EnumName(_nativeType) + " Native ");
  ADSDK* sdk = CurSDK.get();
  if (_nativeType != NativeType::Other) {
    if (sdk) sdk->ShowNativeAd(_nativeType);
    return;
  }
  // Tested before the strategy is asked, so no blocking reason is logged for this platform.
  if (Platform == ::QVN::ADFrame::Platform::HuaweiRpkTest) return;
  ADLimit* limit = CurLimit.get();
  if (!limit || !limit->CanShowOtherNative()) return;
  if (sdk) sdk->ShowNativeAd(NativeType::Other);
}

void ADMgr::LoopNative() {
  ShowNative(NativeType::Other, false);
  HasLoopNative = true;
  eng::CallLater(this, "LoopNative", LoopNativeTime);
}

void ADMgr::CancelLoopNative() {
  HasLoopNative = false;
  eng::log::Info("CancelLoopNative");
  eng::CancelCalls(this, "LoopNative");
}

void ADMgr::ShowReward(fw::EventAction<> _rewardSuccess) {
  // Without an adapter the action is dropped and never runs, so a caller must not wait for it.
  if (ADSDK* sdk = CurSDK.get()) sdk->Reward(std::move(_rewardSuccess));
}

bool ADMgr::CanShowTreasure() const {
  const ADLimit* limit = CurLimit.get();
  return limit ? limit->CanShowTreasure() : false;
}

}  // namespace QVN::ADFrame

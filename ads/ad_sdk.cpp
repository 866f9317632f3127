/*
 * Picks the advert unit for each request and, on the Android package adapter, hands it to the
 * bridge. `OnInit` has to run before the first request, since it copies the identifier lists that
 * the rotation reads. A request then advances the index kept for its kind, stores the chosen
 * identifier in the current-unit field and logs it; the Android overrides run that same step first
 * and forward only if it found an entry.
 */
#include "ads/ad_sdk.h"

#include "ads/admanager.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(ADSDK, "QVN.ADFrame.ADSDK")
ENGINE_REGISTER_QUALIFIED(AndroidApkSDK, "QVN.ADFrame.AndroidApkSDK")
ENGINE_REGISTER_QUALIFIED(HuaweiRpkSDK, "QVN.ADFrame.HuaweiRpkSDK")
ENGINE_REGISTER_QUALIFIED(OppoRpkSDK, "QVN.ADFrame.OppoRpkSDK")
ENGINE_REGISTER_QUALIFIED(VivoRpkSDK, "QVN.ADFrame.VivoRpkSDK")
ENGINE_REGISTER_QUALIFIED(KwaiSDK, "QVN.ADFrame.KwaiSDK")

void ADSDK::Reflect(eng::TypeBuilder<ADSDK>& t) {
  // The two methods are registered as pointers to virtual members, so a call through them on an
  // `AndroidApkSDK` runs its override.
  t.Field("lastBannerIndex", &ADSDK::lastBannerIndex)
      .Field("lastOtherNativeIndex", &ADSDK::lastOtherNativeIndex)
      .Field("lastPauseNativeIndex", &ADSDK::lastPauseNativeIndex)
      .Field("lastResultNativeIndex", &ADSDK::lastResultNativeIndex)
      .Field("lastRewardIndex", &ADSDK::lastRewardIndex)
      .Method("ShowBannerAd", &ADSDK::ShowBannerAd)
      .Method("CreateVideoAD", &ADSDK::CreateVideoAD);
}
void AndroidApkSDK::Reflect(eng::TypeBuilder<AndroidApkSDK>&) {}
void HuaweiRpkSDK::Reflect(eng::TypeBuilder<HuaweiRpkSDK>&) {}
void OppoRpkSDK::Reflect(eng::TypeBuilder<OppoRpkSDK>&) {}
void VivoRpkSDK::Reflect(eng::TypeBuilder<VivoRpkSDK>&) {}
void KwaiSDK::Reflect(eng::TypeBuilder<KwaiSDK>&) {}

// ADSDK ------------------------------------------------------------------------------------------

const OptText* ADSDK::Rotate(const std::vector<OptText>& list, int& lastIndex) {
  // Leaves `lastIndex` untouched, so a dropped request doesn't disturb the rotation.
  if (list.empty()) return nullptr;
  int next = lastIndex + 1;
  // With three entries, -1 gives 0, and 2 gives 3, which wraps to 0. The range test also covers an
  // index left over from a longer list.
  if (next < 0 || next >= static_cast<int>(list.size())) next = 0;
  lastIndex = next;
  // Points into `list`, so it is valid only until that list is changed; callers use or copy it at
  // once.
  return &list[static_cast<size_t>(next)];
}

void ADSDK::OnInit(const AdParamScriptObject* _param) {
  const AdParam* p = _param ? _param->GetAdParam(0) : nullptr;
  // Without a record the lists and indexes keep what they held before.
  if (!p) return;
  adParam = *p;
  BannerIDS = adParam.BannerIDS;
  OtherNativeIDS = adParam.OtherNativeIDS;
  PauseNativeIDS = adParam.PauseNativeIDS;
  ResultNativeIDS = adParam.ResultNativeIDS;
  RewardVideoIDS = adParam.RewardVideoIDS;
  // Must follow the list copies, or it would step through the old list. With two identifiers the
  // index goes from -1 to 0 here, and the first reward request moves it to 1.
  CreateVideoAD();
}

void ADSDK::CreateVideoAD() {
  Rotate(RewardVideoIDS, lastRewardIndex);
}

void ADSDK::Reward(fw::EventAction<>) {
  CreateVideoAD();
}

const OptText* ADSDK::NextReward() {
  return Rotate(RewardVideoIDS, lastRewardIndex);
}

bool ADSDK::NextBanner() {
  const OptText* id = Rotate(BannerIDS, lastBannerIndex);
  if (!id) return false;
  curBannerId = *id;
  eng::log::Info("请求调用Banner - 当前BannerID===" + id->value_or(""));
  return true;
}

bool ADSDK::NextNative(NativeType kind) {
  // Each kind has its own index, so a pause advert doesn't advance the result or other lists.
  const OptText* id = kind == NativeType::Result  ? Rotate(ResultNativeIDS, lastResultNativeIndex)
                      : kind == NativeType::Pause ? Rotate(PauseNativeIDS, lastPauseNativeIndex)
                                                  : Rotate(OtherNativeIDS, lastOtherNativeIndex);
  if (!id) return false;
  curNativeId = *id;
  eng::log::Info("请求调用" + eng::EnumName(kind) + "原生 - 当前NativeID===" + id->value_or(""));
  return true;
}

void ADSDK::ShowBannerAd() {
  NextBanner();
}

void ADSDK::ShowNativeAd(NativeType _nativeType) {
  NextNative(_nativeType);
}

// AndroidApkSDK ----------------------------------------------------------------------------------

Admanager* AndroidApkSDK::AndroidApkMono() {
  if (!androidApkMono) androidApkMono = gameObject()->AddComponent<Admanager>();
  return androidApkMono.get();
}

void AndroidApkSDK::OnInit(const AdParamScriptObject* _param) {
  ADSDK::OnInit(_param);
  eng::log::Info("Android Sdk OnInit");
  // Runs even when the base found no record; the bridge then gets `adParam` as it stands.
  if (Admanager* bridge = AndroidApkMono()) bridge->OnInit(adParam);
}

void AndroidApkSDK::CreateVideoAD() {
  ADSDK::CreateVideoAD();
}

void AndroidApkSDK::Reward(fw::EventAction<> _rewardSuccess) {
  // Takes the single rotation step itself instead of calling the base, which would discard the
  // action.
  const OptText* id = NextReward();
  if (!id) return;
  if (Admanager* bridge = AndroidApkMono()) bridge->WatchVideo(std::move(_rewardSuccess), *id);
}

void AndroidApkSDK::ShowBannerAd() {
  if (!NextBanner()) return;
  if (Admanager* bridge = AndroidApkMono()) bridge->showBannerAD(curBannerId);
}

void AndroidApkSDK::ShowNativeAd(NativeType _nativeType) {
  if (!NextNative(_nativeType)) return;
  if (Admanager* bridge = AndroidApkMono()) bridge->showNativeAD(curNativeId);
}

// ADSDKFactory -----------------------------------------------------------------------------------

ADSDK* ADSDKFactory::CreateADSDK(eng::GameObject* host, Platform) {
  return host ? host->AddComponent<AndroidApkSDK>() : nullptr;
}

}  // namespace QVN::ADFrame

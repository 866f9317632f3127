// The ad manager: the single instance and its initialisation from the parameter asset, the
// choice of adapter and strategy, the banner and native loops, native kinds and the limit
// check, and the class-wide events.

#include <gtest/gtest.h>

#include "ads/switch_limits.h"
#include "ads_world.h"
#include "engine/core/type_builder.h"

using namespace adstest;
using desktop::ReplyFault;

namespace {

WorldOptions Quiet(int channel = PlatformMessage::PLATFORM_HUAWEI) {
  WorldOptions o;
  o.channel = channel;
  o.standIn->anyFault = ReplyFault::Silent;
  return o;
}

/// Index of the first log line containing `text`, or -1.
int LineOf(const eng::LogCapture& log, std::string_view text) {
  // The index is a position in time as well: comparing two results tells which line was logged
  // first.
  for (size_t i = 0; i < log.lines().size(); ++i)
    if (log.lines()[i].text.find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// No manager is set up beforehand, so Instance() itself has to create the object, load the asset
// and choose the adapter. The second half checks that a manager arriving with another scene does
// not replace it.
TEST(ADMgrInstance, TheFirstAccessMakesTheManagerFromTheShippedParameters) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  ADMgr* mgr = ADMgr::Instance();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->gameObject()->name(), "ADMgr");
  EXPECT_TRUE(ADMgr::hasInit);
  EXPECT_EQ(mgr->Platform, Platform::HuaweiApk);
  const int warning = LineOf(quiet.log, "广告参数为空，请检查ADSDK");
  const int loaded = LineOf(
      quiet.log, "获取广告参数，当前广告参数为：ScopeShot 桌面测试包，当前平台为：HuaweiApk");
  // Needed before the order check: a missing warning gives -1, and any line that was found would
  // then count as coming after it.
  ASSERT_GE(warning, 0) << quiet.log.Text();
  EXPECT_GT(loaded, warning);
  EXPECT_TRUE(quiet.log.Contains("QVN.ADFrame.NomalADLimit"));
  EXPECT_NE(dynamic_cast<AndroidApkSDK*>(ADMgr::CurSDK.get()), nullptr);
  // Comparing the whole list also shows that initialisation sent nothing besides this one message.
  EXPECT_EQ(w.SentIds(), std::vector<int>{395});
  w.Frame();
  EXPECT_TRUE(quiet.log.Contains("现在是ANDROID"));

  // The same manager on every access, across scene changes; a second one removes itself.
  EXPECT_EQ(ADMgr::Instance(), mgr);
  w.world.SetSceneList(
      {{"Start", "Fixtures/Scenes/Start"}, {"Other", "Fixtures/Scenes/WithManager"}});
  // Scene indices start at 0, so 1 is "Other". The frame after it runs before the checks that
  // SecondManager is gone.
  ASSERT_TRUE(w.world.LoadSceneNow(1));
  w.Frame();
  EXPECT_EQ(ADMgr::Instance(), mgr);
  EXPECT_EQ(w.world.FindObjectsOfType<ADMgr>().size(), 1u);
  EXPECT_EQ(w.world.Find("SecondManager"), nullptr);
  // Still one: the second manager went away without loading the parameters again.
  EXPECT_EQ(quiet.log.Count("获取广告参数"), 1);
}

TEST(ADMgrInstance, WithoutParametersNothingShowsAndEveryAccessRetries) {
  QuietLog quiet;
  {
    WorldOptions o = Quiet();
    o.assetsRoot = SCOPESHOT_FIXTURES;  // no parameter asset here
    o.scenesFolder = "Scenes/";
    AdsWorld w(o);
    ADMgr* mgr = ADMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    EXPECT_FALSE(ADMgr::hasInit);
    EXPECT_TRUE(quiet.log.Contains(ADMgr::kNoParams, eng::LogLevel::Error));
    // Taken as a baseline because the first access may log the line more than once; what matters
    // is that the next access adds exactly one.
    const int errors = quiet.log.Count(ADMgr::kNoParams);
    // None of these calls has an adapter to work with. They must return without sending anything,
    // and the treasure query must answer false.
    mgr->ShowBanner();
    mgr->ShowNative(NativeType::Pause, false);
    mgr->LoopBanner();
    mgr->CancelLoopBanner();
    EXPECT_FALSE(mgr->CanShowTreasure());
    EXPECT_TRUE(w.SentIds().empty());
    EXPECT_EQ(ADMgr::Instance(), mgr);
    EXPECT_EQ(quiet.log.Count(ADMgr::kNoParams), errors + 1);

    // An asset that turns up is taken at the next access.
    auto asset = std::make_unique<AdParamScriptObject>();
    asset->adParams = {ApkParams()};
    // The world's asset store takes over ownership, and the manager keeps only a plain pointer to
    // the asset.
    mgr->adParamSO = static_cast<AdParamScriptObject*>(w.world.assets().Adopt(std::move(asset)));
    // Called for its effect alone: the access repeats the initialisation, which now finds
    // parameters.
    ADMgr::Instance();
    EXPECT_TRUE(ADMgr::hasInit);
    mgr->ShowBanner();
    // Exactly one, so the ShowBanner call made before the parameters arrived was dropped and not
    // queued.
    EXPECT_EQ(w.CountSent(303), 1);
  }
  // An asset without records fails the same way, without that line.
  AdsWorld empty(Quiet());
  // The first half logged kNoParams, which would make the final check fail if the lines were kept.
  quiet.log.Clear();
  auto none = std::make_unique<AdParamScriptObject>();
  none->adParams.clear();
  eng::GameObject* host = empty.world.CreateObject("ADMgr");
  // The object stays inactive while the component is added, so that the empty asset is in place
  // before SetActive(true) starts the manager. Otherwise it would start without the asset this
  // case is about.
  host->SetActive(false);
  ADMgr* m2 = host->AddComponent<ADMgr>();
  m2->adParamSO = static_cast<AdParamScriptObject*>(empty.world.assets().Adopt(std::move(none)));
  host->SetActive(true);
  EXPECT_FALSE(ADMgr::hasInit);
  EXPECT_FALSE(quiet.log.Contains(ADMgr::kNoParams));
}

TEST(ADMgrInit, TheAdapterFollowsThePlatformAndTheStrategyTheLimitType) {
  struct Case {
    Platform platform;
    const char* adapter;  // "" for none
  };
  const Case adapters[] = {
      {Platform::VivoRpk, "VivoRpkSDK"},
      {Platform::VivoApk, "AndroidApkSDK"},
      {Platform::OppoRpk, "OppoRpkSDK"},
      {Platform::OppoApk, "AndroidApkSDK"},
      {Platform::HuaweiRpk, "HuaweiRpkSDK"},
      {Platform::HuaweiRpkTest, "HuaweiRpkSDK"},
      {Platform::HuaweiApk, "AndroidApkSDK"},
      {Platform::XiaomiRpk, ""},
      {Platform::XiaomiApk, "AndroidApkSDK"},
      {Platform::Kuaishou, "KwaiSDK"},
      {Platform::Android, ""},
      {static_cast<Platform>(12), ""},
  };
  for (const Case& c : adapters) {
    QuietLog quiet;
    // CurSDK and hasInit belong to the class, so each row gets its own world and manager. The rows
    // that expect no adapter would otherwise be at risk of seeing the one from the row before.
    AdsWorld w(Quiet());
    ADMgr* mgr = w.MakeManager(ApkParams(c.platform));
    const std::string name = eng::EnumName(c.platform);
    EXPECT_EQ(mgr->Platform, c.platform);
    // Tests the first character, which is the terminator for "", the mark for a platform without
    // an adapter.
    if (*c.adapter) {
      ASSERT_TRUE(ADMgr::CurSDK) << name;
      EXPECT_EQ(ADMgr::CurSDK->typeInfo().name, c.adapter) << name;
      EXPECT_TRUE(ADMgr::hasInit);
    } else {
      EXPECT_FALSE(ADMgr::CurSDK) << name;
      EXPECT_FALSE(ADMgr::hasInit) << name;
      ASSERT_TRUE(ADMgr::CurLimit) << name;  // attached, never initialised
      EXPECT_FALSE(quiet.log.Contains("QVN.ADFrame.NomalADLimit"));
      // Retried on later accesses, without a second strategy.
      ADMgr::Instance();
      // The failed initialisation had already attached a strategy, so the retry must reuse it and
      // not add another component.
      EXPECT_EQ(mgr->gameObject()->GetComponents<ADLimit>().size(), 1u);
    }
  }

  struct Limit {
    int type;
    const char* strategy;
  };
  // Type 7 has no strategy of its own here and is expected to fall back to the one for type 0.
  const Limit limits[] = {{0, "QVN.ADFrame.NomalADLimit"},
                          {1, "BraskADLimit"},
                          {2, "DorsaAdLimit"},
                          {3, "KenmuAdLimit"},
                          {7, "QVN.ADFrame.NomalADLimit"}};
  for (const Limit& l : limits) {
    QuietLog quiet;
    AdParam p = ApkParams();
    p.ADLimitType = static_cast<ADLimitType>(l.type);
    WorldOptions o = Quiet();
    // Both hosts are this machine, so a strategy that looks up its switches sends no request to an
    // outside server.
    o.settings = {"ads.switch_url=http://127.0.0.1:9", "ads.params_host=http://127.0.0.1",
                  "ads.params_port=9"};
    AdsWorld w(o);
    w.MakeManager(p);
    ASSERT_TRUE(ADMgr::CurLimit);
    EXPECT_EQ(ADMgr::CurLimit->typeInfo().qualifiedName, l.strategy);
    EXPECT_TRUE(quiet.log.Contains(l.strategy));
    // The configured number survives the fallback: type 7 runs the strategy of type 0 but still
    // reads as 7.
    EXPECT_EQ(static_cast<int>(*ADMgr::ADLimitType), l.type);
  }
}

TEST(ADMgrLoops, TwoBannerLoopsShowTwoBannersEvery30SecondsAndOneCancelStopsBoth) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  ADMgr* mgr = w.MakeManager(ApkParams());
  // Each call shows a banner at once and starts a timer of its own, so the count goes 2, 4, 6 at
  // 0, 30 and 60 seconds. A single flag stands for both loops.
  mgr->LoopBanner();
  mgr->LoopBanner();
  EXPECT_TRUE(ADMgr::HasLoopBanner);
  EXPECT_EQ(w.CountSent(303), 2);
  // The steps stop at 29.5 and 30.5 seconds, on either side of the mark, so the check does not
  // depend on which frame reaches 30 exactly.
  w.RunSeconds(29.5);
  EXPECT_EQ(w.CountSent(303), 2);
  w.RunSeconds(1);
  EXPECT_EQ(w.CountSent(303), 4);
  w.RunSeconds(30);
  EXPECT_EQ(w.CountSent(303), 6);
  mgr->CancelLoopBanner();
  EXPECT_FALSE(ADMgr::HasLoopBanner);
  EXPECT_TRUE(quiet.log.Contains("CancelLoopBanner"));
  // Long enough to cross the marks at 90, 120 and 150 seconds; even one surviving loop would add
  // three banners.
  w.RunSeconds(95);
  EXPECT_EQ(w.CountSent(303), 6);

  // The loop runs on game time: at half speed 30 s take 60.
  w.world.time().SetTimeScale(0.5f);
  mgr->LoopNative();
  EXPECT_EQ(w.CountSent(304), 1);
  w.RunSeconds(29);  // game seconds: 29 of them are about 58 real ones
  EXPECT_EQ(w.CountSent(304), 1);
  w.RunSeconds(1.5);
  EXPECT_EQ(w.CountSent(304), 2);
  mgr->CancelLoopNative();
  EXPECT_FALSE(ADMgr::HasLoopNative);
  // Two more periods would end within this time, so a native loop that was still running would
  // show up in the count.
  w.RunSeconds(61);
  EXPECT_EQ(w.CountSent(304), 2);
}

// Showing is blocked until 12:00:45 on a wall clock fixed at 12:00:00. Game time passes without
// moving that clock, so the tries at 0 and 30 seconds are both refused, and the loop has to
// survive them.
TEST(ADMgrLoops, ABlockedBannerLoopKeepsReArmingAndShowsOnceAllowed) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  w.world.wallClock().Fix(LocalTime(2024, 5, 15, 12, 0));
  AdParam p = ApkParams();
  p.AdLimitPara.limitTime = SerializableDateTime(LocalDateTime{2024, 5, 15, 12, 0, 45});
  ADMgr* mgr = w.MakeManager(p);
  mgr->LoopBanner();
  w.RunSeconds(30.5);
  EXPECT_EQ(w.CountSent(303), 0);
  // Moves the clock to 12:00:50, past the limit, but shows nothing by itself. The banner comes
  // with the loop's next try, at 60 seconds of game time.
  w.world.wallClock().Advance(std::chrono::seconds(50));
  w.RunSeconds(30);
  // One banner only: the two refused tries are not made up for.
  EXPECT_EQ(w.CountSent(303), 1);
  mgr->CancelLoopBanner();
}

TEST(ADMgrNative, PauseAndResultPassABlockingStrategyWhileOtherDoesNot) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  w.world.wallClock().Fix(LocalTime(2024, 5, 15, 12, 0));
  AdParam p = ApkParams();
  // Years after the fixed clock, so the strategy refuses for the whole test.
  p.AdLimitPara.limitTime = SerializableDateTime(2030, 1, 1);
  ADMgr* mgr = w.MakeManager(p);
  mgr->ShowBanner();
  mgr->ShowNative(NativeType::Other, false);
  EXPECT_TRUE(w.Payloads(304).empty());
  mgr->ShowNative(NativeType::Pause, false);
  mgr->ShowNative(NativeType::Result, true);
  // All native kinds go out under message 304, so the payload is what tells them apart. Comparing
  // the full list checks the order too, and that Other added nothing.
  EXPECT_EQ(w.Payloads(304), (std::vector<OptText>{"pause-1", "result-1"}));
  EXPECT_EQ(w.CountSent(303), 0);
}

TEST(ADMgrNative, OnHuaweiRpkTestOtherNativesNeverShow) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  ADMgr* mgr = w.MakeManager(ApkParams(Platform::HuaweiRpkTest));
  mgr->ShowNative(NativeType::Other, false);
  mgr->LoopNative();
  w.RunSeconds(61);
  mgr->CancelLoopNative();
  EXPECT_FALSE(quiet.log.Contains("请求调用Other原生"));
  // One attempt comes from the direct call and three from the loop, at 0, 30 and 60 seconds. Each
  // is logged, yet none gets as far as the request line checked above.
  EXPECT_EQ(quiet.log.Count("QVN_AD_Frame Other Native "), 4);
  mgr->ShowNative(NativeType::Pause, false);
  mgr->ShowNative(NativeType::Result, false);
  EXPECT_TRUE(quiet.log.Contains("请求调用Pause原生 - 当前NativeID===pause-1"));
  EXPECT_TRUE(quiet.log.Contains("请求调用Result原生 - 当前NativeID===result-1"));
}

/// Records which handlers ran.
class EventProbe : public eng::Component {
  ENGINE_COMPONENT(EventProbe, eng::Component)

 public:
  // Points to a list owned by the test and starts as null, so it must be set before an event
  // reaches either handler.
  std::vector<std::string>* out = nullptr;
  void First() { out->push_back(name() + " first"); }
  void Second() { out->push_back(name() + " second"); }
};

ENGINE_REGISTER(EventProbe)
void EventProbe::Reflect(eng::TypeBuilder<EventProbe>&) {}

TEST(ADMgrEvents, RaisersCallTheSubscribersInOrderAndUnsubscribeRemovesOne) {
  AdsWorld w(Quiet());
  std::vector<std::string> ran;
  auto* a = w.world.CreateObject("a")->AddComponent<EventProbe>();
  auto* b = w.world.CreateObject("b")->AddComponent<EventProbe>();
  a->out = b->out = &ran;
  ADMgr::InvokeOnRewardFinish();  // nothing subscribed: nothing happens
  // A subscription is a pair of object and method, so `a` can be in the list twice. Handlers run
  // in the order they were added, not grouped by object: a, b, a.
  ADMgr::OnRewardFinish += fw::EventAction<>(a, &EventProbe::First);
  ADMgr::OnRewardFinish += fw::EventAction<>(b, &EventProbe::Second);
  ADMgr::OnRewardFinish += fw::EventAction<>(a, &EventProbe::Second);
  ADMgr::OnNativeShow += fw::EventAction<>(b, &EventProbe::First);
  ADMgr::InvokeOnRewardFinish();
  EXPECT_EQ(ran, (std::vector<std::string>{"a first", "b second", "a second"}));
  ran.clear();
  ADMgr::OnRewardFinish -= fw::EventAction<>(b, &EventProbe::Second);
  // Both object and method must match for a removal. `b` has First subscribed to OnNativeShow
  // only, and that entry must survive this line.
  ADMgr::OnRewardFinish -= fw::EventAction<>(b, &EventProbe::First);  // never added: no change
  ADMgr::InvokeOnRewardFinish();
  ADMgr::InvokeOnNativeShow();
  ADMgr::InvokeOnBannerShow();
  // The first two entries come from the reward event and the last from the native one; the banner
  // event has no subscriber and adds nothing.
  EXPECT_EQ(ran, (std::vector<std::string>{"a first", "a second", "b first"}));
  // The events belong to the class and outlast this world, so the remaining handlers are removed
  // before their components are destroyed.
  ADMgr::OnRewardFinish -= fw::EventAction<>(a, &EventProbe::First);
  ADMgr::OnRewardFinish -= fw::EventAction<>(a, &EventProbe::Second);
  ADMgr::OnNativeShow -= fw::EventAction<>(b, &EventProbe::First);
  EXPECT_EQ(ADMgr::OnRewardFinish->count(), 0);
  EXPECT_EQ(ADMgr::OnNativeShow->count(), 0);
}

/// Asks for the manager from its OnDestroy, which runs during the teardown of its World.
class AsksWhenDestroyed : public eng::Component {
  ENGINE_COMPONENT(AsksWhenDestroyed, eng::Component)

 public:
  void OnDestroy() override { answers.push_back(ADMgr::Instance()); }
  // Static because the components die with the world, while the test reads their answers
  // afterwards.
  static inline std::vector<ADMgr*> answers;
};

ENGINE_REGISTER(AsksWhenDestroyed)
void AsksWhenDestroyed::Reflect(eng::TypeBuilder<AsksWhenDestroyed>&) {}

TEST(ADMgrInstance, AManagerMadeAfterTheFirstWasDestroyedStartsOver) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  ADMgr* first = ADMgr::Instance();
  ASSERT_NE(first, nullptr);
  first->LoopBanner();
  ASSERT_TRUE(ADMgr::HasLoopBanner);
  // Takes effect within the call, with no frame in between, so the next line can already expect
  // the adapter to be gone.
  eng::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(ADMgr::CurSDK) << "the adapter went with its manager";
  ADMgr* second = ADMgr::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(ADMgr::hasInit);
  ASSERT_TRUE(ADMgr::CurSDK);
  // CurSDK is class-wide, so this makes sure that the new adapter is bound to the live world.
  EXPECT_EQ(&ADMgr::CurSDK->world(), &w.world);
  EXPECT_FALSE(ADMgr::HasLoopBanner) << "the loop went with its manager";
  // One load for each manager: the second read the parameters afresh.
  EXPECT_EQ(quiet.log.Count("获取广告参数"), 2);
}

TEST(ADMgrInstance, AnEndingWorldGetsNoNewManagerAndSaysSoOnce) {
  QuietLog quiet;
  // The list is static and would still hold the answers of an earlier run in the same process.
  AsksWhenDestroyed::answers.clear();
  {
    // The inner block ends the world, and so runs both OnDestroy calls, before the checks. The log
    // capture is declared outside it to record what the teardown says.
    AdsWorld w(Quiet());
    for (const char* name : {"first", "second"})
      w.world.CreateObject(name)->AddComponent<AsksWhenDestroyed>();
  }
  EXPECT_EQ(AsksWhenDestroyed::answers, (std::vector<ADMgr*>{nullptr, nullptr}));
  // Two components asked and both got null, but the message is logged only for the first.
  EXPECT_EQ(quiet.log.Count("ADMgr::Instance: the World is ending, nothing is made in it"), 1);
  EXPECT_FALSE(quiet.log.Contains("获取广告参数")) << "no manager was made and initialised";
}

}  // namespace

// SDK adapters: rotation through the unit identifiers, the Android package bridge's channel
// messages, the parameters handed over with event 95, and rewarded videos that pay out once.

#include <gtest/gtest.h>

#include "ads/admanager.h"
#include "ads_world.h"
#include "engine/core/reflect.h"
#include "engine/core/type_builder.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"

using namespace adstest;
using desktop::ReplyFault;

namespace {

/// A stand-in that answers nothing, so that the tests post the replies themselves.
WorldOptions Quiet(int channel = PlatformMessage::PLATFORM_HUAWEI) {
  WorldOptions o;
  o.channel = channel;
  o.standIn->anyFault = ReplyFault::Silent;
  return o;
}

/// Counts the reward actions that reach it.
class RewardCounter : public eng::Component {
  ENGINE_COMPONENT(RewardCounter, eng::Component)

 public:
  int runs = 0;
  void Run() { ++runs; }
};

ENGINE_REGISTER(RewardCounter)
void RewardCounter::Reflect(eng::TypeBuilder<RewardCounter>& t) {
  t.Method("Run", &RewardCounter::Run);
}

// Posts the JSON text the receiver reads: the message id and a result code, under keys spelled
// exactly as here. A post is not checked straight away; the tests run a few frames first, so that
// the reply can be handled.
void PostReply(AdsWorld& w, int id, int code) {
  w.native->Post(CommonSDKComponent::kReceiverObjectName, CommonSDKComponent::kReceiverEntry,
                 nlohmann::json{{"iMsgId", id}, {"iPararm1", code}}.dump());
}

TEST(Rotation, UnitsAreUsedInTurnAndWrapAround) {
  QuietLog quiet;
  {
    // The block ends this world before the second one is built, because ADMgr keeps its current
    // adapter in the static CurSDK.
    AdsWorld w(Quiet());
    AdParam p = ApkParams();
    p.BannerIDS = {"A", "B", "C"};
    p.RewardVideoIDS = {"A", "B"};
    ADMgr* mgr = w.MakeManager(p);
    // Four requests over three units, so the fourth wraps round to A.
    for (int i = 0; i < 4; ++i) mgr->ShowBanner();
    EXPECT_EQ(w.Payloads(303), (std::vector<OptText>{"A", "B", "C", "A"}));
    EXPECT_TRUE(quiet.log.Contains("请求调用Banner - 当前BannerID===C"));
    // Unlike banners, videos begin with the second unit, because the index moves on before the
    // unit is taken: position 1 gives B, then 0 gives A, then 1 gives B. With a single unit the
    // step wraps straight back to it, as the second world below shows.
    for (int i = 0; i < 3; ++i) mgr->ShowReward({});
    EXPECT_EQ(w.Payloads(305), (std::vector<OptText>{"B", "A", "B"}));
  }
  // One unit: every video uses it.
  AdsWorld single(Quiet());
  ADMgr* one = single.MakeManager(ApkParams());
  one->ShowReward({});
  one->ShowReward({});
  EXPECT_EQ(single.Payloads(305), (std::vector<OptText>{"reward-1", "reward-1"}));
}

TEST(Rotation, EachNativeKindRotatesItsOwnListButAllSetTheCurrentUnit) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  AdParam p = ApkParams();
  p.OtherNativeIDS = {"O1", "O2"};
  p.PauseNativeIDS = {"P1", "P2"};
  p.ResultNativeIDS = {"R1"};
  ADMgr* mgr = w.MakeManager(p);
  ADSDK& sdk = *ADMgr::CurSDK.get();
  mgr->ShowNative(NativeType::Other, false);
  mgr->ShowNative(NativeType::Pause, false);
  EXPECT_EQ(sdk.curNativeId, "P1");
  mgr->ShowNative(NativeType::Result, false);
  EXPECT_EQ(sdk.curNativeId, "R1");
  mgr->ShowNative(NativeType::Pause, false);
  mgr->ShowNative(NativeType::Other, false);
  EXPECT_EQ(w.Payloads(304), (std::vector<OptText>{"O1", "P1", "R1", "P2", "O2"}));
  EXPECT_EQ(sdk.lastOtherNativeIndex, 1);
  EXPECT_TRUE(quiet.log.Contains("请求调用Pause原生 - 当前NativeID===P2"));
  EXPECT_TRUE(quiet.log.Contains("QVN_AD_Frame Result Native "));
}

TEST(Rotation, AnEmptyListDropsTheRequestSilently) {
  QuietLog quiet;
  {
    AdsWorld w(Quiet());
    AdParam p = ApkParams();
    p.BannerIDS.clear();
    p.RewardVideoIDS.clear();
    ADMgr* mgr = w.MakeManager(p);
    auto* counter = w.world.CreateObject("Counter")->AddComponent<RewardCounter>();
    // Drops the lines logged during set-up, so that the log checks below speak for these two
    // requests alone.
    quiet.log.Clear();
    mgr->ShowBanner();
    mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
    EXPECT_EQ(w.CountSent(303) + w.CountSent(305), 0);
    EXPECT_FALSE(quiet.log.Contains("请求调用Banner"));
    EXPECT_FALSE(quiet.log.Contains("观看视频"));
  }
  // An unset unit is sent as an absent payload, not as the empty text.
  AdsWorld u(Quiet());
  AdParam q = ApkParams();
  // Both entries count as units and take their turn. OptText keeps the unset one apart from the
  // empty one in the comparison.
  q.BannerIDS = {std::nullopt, ""};
  ADMgr* m2 = u.MakeManager(q);
  m2->ShowBanner();
  m2->ShowBanner();
  EXPECT_EQ(u.Payloads(303), (std::vector<OptText>{std::nullopt, ""}));
}

TEST(AndroidBridge, MessagesFollowTheReportedChannel) {
  struct Case {
    int channel;
    int banner, native, video;  // 0: nothing is sent
  };
  const Case cases[] = {
      {PlatformMessage::PLATFORM_OPPO, 103, 104, 105},
      {PlatformMessage::PLATFORM_VIVO, 203, 210, 205},
      {PlatformMessage::PLATFORM_HUAWEI, 303, 304, 305},
      {PlatformMessage::PLATFORM_XiaoMi, 503, 504, 505},
      {PlatformMessage::PLATFORM_Ohayoo, 0, 0, 0},
      {PlatformMessage::PLATFORM_HONOR, 0, 0, 0},
      {PlatformMessage::PLATFORM_EDITOR, 0, 0, 0},
  };
  for (const Case& c : cases) {
    QuietLog quiet;
    AdsWorld w(Quiet(c.channel));
    ADMgr* mgr = w.MakeManager(ApkParams());
    auto* counter = w.world.CreateObject("Counter")->AddComponent<RewardCounter>();
    const size_t before = w.SentIds().size();  // the parameters
    mgr->ShowBanner();
    mgr->ShowNative(NativeType::Other, false);
    mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
    const std::vector<int> all = w.SentIds();
    const std::vector<int> sent(all.begin() + static_cast<long>(before), all.end());
    if (c.banner == 0) {
      EXPECT_TRUE(sent.empty()) << "channel " << c.channel;
      // Whatever the native part would answer, nothing waits for it.
      for (int id : {c.channel * 100 + 5, 305}) PostReply(w, id, 1);
      w.Frames(3);
      EXPECT_EQ(counter->runs, 0);
    } else {
      EXPECT_EQ(sent, (std::vector<int>{c.banner, c.native, c.video})) << "channel " << c.channel;
      EXPECT_EQ(w.Payloads(c.video), (std::vector<OptText>{"reward-1"}));
    }
  }
}

TEST(AndroidBridge, TheParametersGoWithEvent95ToThePlatformsChannel) {
  struct Case {
    Platform platform;
    int id;  // 0: none
  };
  const Case cases[] = {{Platform::VivoApk, 295},   {Platform::OppoApk, 195},
                        {Platform::HuaweiApk, 395}, {Platform::XiaomiApk, 595},
                        {Platform::OppoRpk, 0},     {Platform::Kuaishou, 0}};
  for (const Case& c : cases) {
    QuietLog quiet;
    AdsWorld w(Quiet(PlatformMessage::PLATFORM_HUAWEI));  // the reported channel plays no part here
    AdParam p = ApkParams(c.platform);
    w.MakeManager(p);
    if (c.id == 0) {
      EXPECT_TRUE(w.SentIds().empty()) << eng::EnumName(c.platform);
      continue;
    }
    ASSERT_EQ(w.SentIds(), std::vector<int>{c.id}) << eng::EnumName(c.platform);
    EXPECT_EQ(w.Payloads(c.id)[0], ToJson(p));
    EXPECT_TRUE(quiet.log.Contains("Android Sdk OnInit"));
  }
}

// Every row of the channel table through the Android package bridge: a record of the row's
// package hands its parameters to the row's channel; on the reported channel the banner, native
// and rewarded requests go out on the row's events through its registry property, and the
// native part's answers to the native and rewarded requests come back to the bridge. A row
// added to the table is checked here without a case of its own.
TEST(ChannelTable, EveryRowsAdvertsGoOutOnItsEventsAndTheirAnswersComeBack) {
  for (const Channel& row : Channel::All()) {
    SCOPED_TRACE(row.word);
    QuietLog quiet;
    AdsWorld w(Quiet(row.number));
    // A row without a package takes the record of another channel's package.
    Platform platform = Platform::HuaweiApk;
    if (row.adverts.package) {
      ASSERT_TRUE(eng::EnumFromName(row.adverts.package, platform)) << row.adverts.package;
    }
    const AdParam p = ApkParams(platform);
    ADMgr* mgr = w.MakeManager(p);
    if (row.adverts.package) {
      ASSERT_EQ(w.SentIds(), std::vector<int>{row.MessageId(row.adverts.parameters)});
      EXPECT_EQ(w.Payloads(row.MessageId(row.adverts.parameters))[0], ToJson(p));
    }
    auto* rewarded = w.world.CreateObject("Rewarded")->AddComponent<RewardCounter>();
    auto* shown = w.world.CreateObject("Shown")->AddComponent<RewardCounter>();
    const fw::EventAction<> onShown(shown, &RewardCounter::Run);
    ADMgr::OnNativeShow += onShown;

    const size_t before = w.SentIds().size();
    mgr->ShowBanner();
    mgr->ShowNative(NativeType::Other, false);
    mgr->ShowReward(fw::EventAction<>(rewarded, &RewardCounter::Run));
    std::vector<int> expected;
    if (row.adverts.banner) expected.push_back(row.MessageId(row.adverts.banner));
    if (row.adverts.native) expected.push_back(row.MessageId(row.adverts.native));
    if (row.adverts.video) expected.push_back(row.MessageId(5));
    const std::vector<int> all = w.SentIds();
    EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(before), all.end()), expected);

    // Answered whether or not they were asked: only what went out is paid or reported.
    PostReply(w, row.MessageId(row.adverts.native ? row.adverts.native : 4), 1);
    PostReply(w, row.MessageId(5), 1);
    w.Frames(3);
    EXPECT_EQ(shown->runs, row.adverts.native ? 1 : 0);
    EXPECT_EQ(rewarded->runs, row.adverts.video ? 1 : 0);
    ADMgr::OnNativeShow -= onShown;
  }
}

TEST(AndroidBridge, ARewardRunsForCodeOneOnlyAndOncePerRequest) {
  QuietLog quiet;
  AdsWorld w(Quiet());
  ADMgr* mgr = w.MakeManager(ApkParams());
  auto* counter = w.world.CreateObject("Counter")->AddComponent<RewardCounter>();
  mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
  EXPECT_TRUE(quiet.log.Contains("观看视频"));
  // Code 0 pays nothing and logs no success, but it does not use up the request either: the code 1
  // posted next still pays for the same ShowReward.
  PostReply(w, 305, 0);
  w.Frames(2);
  EXPECT_EQ(counter->runs, 0);
  EXPECT_EQ(quiet.log.Count("激励视频"), 0);
  PostReply(w, 305, 1);
  w.Frames(2);
  EXPECT_EQ(counter->runs, 1);
  // Counted before the duplicates are posted, because their log line contains this text as well
  // and would raise the number.
  EXPECT_EQ(quiet.log.Count("激励视频"), 1);
  // Further success replies to the same request only log.
  PostReply(w, 305, 1);
  // Two duplicates are queued before any frame runs, and each must log its own line without
  // paying.
  PostReply(w, 305, 1);
  w.Frames(2);
  EXPECT_EQ(counter->runs, 1);
  EXPECT_EQ(quiet.log.Count(Admanager::kRewardAlreadyPaid), 2);
  // A new request pays out again.
  mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
  PostReply(w, 305, 1);
  w.Frames(2);
  EXPECT_EQ(counter->runs, 2);
}

TEST(AndroidBridge, TheStandInsDuplicateReplyPaysOnce) {
  QuietLog quiet;
  WorldOptions o;
  o.standIn->videoSeconds = 1;
  o.standIn->faults[305] = ReplyFault::Twice;
  AdsWorld w(o);
  ADMgr* mgr = w.MakeManager(ApkParams());
  auto* counter = w.world.CreateObject("Counter")->AddComponent<RewardCounter>();
  mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
  EXPECT_TRUE(w.standIn->videoShowing());
  // Waits for the duplicate's log line and not for the first payout, so both replies have been
  // handled when the runs are counted.
  ASSERT_TRUE(w.RunUntil([&] { return quiet.log.Contains(Admanager::kRewardAlreadyPaid); }, 300))
      << quiet.log.Text();
  EXPECT_EQ(counter->runs, 1);
  EXPECT_EQ(quiet.log.Count("激励视频"), 2);  // the success step and the duplicate's line
}

TEST(RpkAdapters, OnlyRotateAndLogAndNeverPayOut) {
  for (Platform platform :
       {Platform::Kuaishou, Platform::VivoRpk, Platform::OppoRpk, Platform::HuaweiRpk}) {
    QuietLog quiet;
    AdsWorld w(Quiet());
    AdParam p = ApkParams(platform);
    p.BannerIDS = {"K1", "K2"};
    ADMgr* mgr = w.MakeManager(p);
    auto* counter = w.world.CreateObject("Counter")->AddComponent<RewardCounter>();
    mgr->ShowBanner();
    mgr->ShowBanner();
    mgr->ShowNative(NativeType::Result, false);
    mgr->ShowReward(fw::EventAction<>(counter, &RewardCounter::Run));
    PostReply(w, 305, 1);
    w.Frames(3);
    EXPECT_TRUE(w.SentIds().empty()) << eng::EnumName(platform);
    EXPECT_EQ(counter->runs, 0);
    EXPECT_TRUE(quiet.log.Contains("请求调用Banner - 当前BannerID===K2"));
    EXPECT_TRUE(quiet.log.Contains("请求调用Result原生 - 当前NativeID===result-1"));
    EXPECT_EQ(ADMgr::CurSDK->lastRewardIndex, 0);
  }
}

TEST(Factory, AlwaysMakesTheAndroidPackageAdapter) {
  AdsWorld w(Quiet());
  eng::GameObject* host = w.world.CreateObject("Host");
  // The cast gives null for an adapter of another type, so even the two Rpk platforms must yield
  // the Android package one.
  for (Platform platform : {Platform::VivoRpk, Platform::Kuaishou, Platform::Android})
    EXPECT_NE(dynamic_cast<AndroidApkSDK*>(ADSDKFactory::CreateADSDK(host, platform)), nullptr);
}

}  // namespace

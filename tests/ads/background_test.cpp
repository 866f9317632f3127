// Adverts with the app in the background: the loops' 30-second clocks stop while away, and a
// rewarded video whose success reply comes in meanwhile pays once, on the return.

#include "tests/support/background.h"

#include <gtest/gtest.h>

#include "ads_world.h"
#include "engine/core/type_builder.h"
#include "platform/common_sdk.h"

using namespace adstest;
using testsupport::AwayBy;

namespace {

WorldOptions Quiet() {
  WorldOptions o;
  o.standIn->anyFault = desktop::ReplyFault::Silent;
  return o;
}

class BackgroundReward : public eng::Component {
  ENGINE_COMPONENT(BackgroundReward, eng::Component)

 public:
  int runs = 0;
  void Run() { ++runs; }
};

ENGINE_REGISTER(BackgroundReward)
void BackgroundReward::Reflect(eng::TypeBuilder<BackgroundReward>& t) {
  t.Method("Run", &BackgroundReward::Run);
}

TEST(AdvertsInTheBackground, TheLoopsThirtySecondClocksDoNotRunWhileAway) {
  for (const AwayBy by : testsupport::kEveryWayAway) {
    SCOPED_TRACE(testsupport::Name(by));
    QuietLog quiet;
    AdsWorld w(Quiet());
    testsupport::Away away(w.world, *w.input, w.script, by);
    ADMgr* mgr = w.MakeManager(ApkParams());
    mgr->LoopBanner();
    mgr->LoopNative();
    ASSERT_EQ(w.CountSent(303), 1);
    ASSERT_EQ(w.CountSent(304), 1);
    w.RunSeconds(20);
    away.Run(60 * 45);  // three quarters of a minute away
    EXPECT_EQ(w.CountSent(303), 1);
    EXPECT_EQ(w.CountSent(304), 1);
    // The ten seconds each loop had left.
    w.RunSeconds(9.5);
    EXPECT_EQ(w.CountSent(303), 1);
    EXPECT_EQ(w.CountSent(304), 1);
    w.RunSeconds(1);
    EXPECT_EQ(w.CountSent(303), 2);
    EXPECT_EQ(w.CountSent(304), 2);
    mgr->CancelLoopBanner();
    mgr->CancelLoopNative();
  }
}

TEST(AdvertsInTheBackground, AVideoThatPaidWhileAwayPaysOnceOnTheReturn) {
  for (const AwayBy by : testsupport::kEveryWayAway) {
    SCOPED_TRACE(testsupport::Name(by));
    QuietLog quiet;
    AdsWorld w(Quiet());
    testsupport::Away away(w.world, *w.input, w.script, by);
    ADMgr* mgr = w.MakeManager(ApkParams());
    auto* reward = w.world.CreateObject("Reward")->AddComponent<BackgroundReward>();
    mgr->ShowReward(fw::EventAction<>(reward, &BackgroundReward::Run));
    ASSERT_EQ(w.CountSent(305), 1);
    w.Frames(2);
    bool posted = false;
    away.Run(120, [&] {
      // The video plays in the native part while the game is away, and pays there.
      if (!posted) {
        w.native->Post(CommonSDKComponent::kReceiverObjectName, CommonSDKComponent::kReceiverEntry,
                       nlohmann::json{{"iMsgId", 305}, {"iPararm1", 1}}.dump());
        posted = true;
      }
      ASSERT_EQ(reward->runs, 0) << "nothing pays while away";
    });
    ASSERT_TRUE(posted);
    EXPECT_EQ(reward->runs, 0);
    w.Frames(3);
    EXPECT_EQ(reward->runs, 1);
    w.Frames(120);
    EXPECT_EQ(reward->runs, 1);
  }
}

}  // namespace

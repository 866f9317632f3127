// Advert outcomes reaching behaviour reporting end to end: the ad manager's events raised from
// the native stand-in's replies, and the reports the local service server receives for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/admanager.h"
#include "ads/game_behavior.h"
#include "ads_world.h"
#include "engine/core/type_builder.h"
#include "tests/support/local_server.h"

using namespace adstest;
using desktop::ReplyFault;
using httptest::LocalServer;

namespace {

/// Counts the ad manager's outcome events and the reward actions that reach it.
class OutcomeCounter : public eng::Component {
  ENGINE_COMPONENT(OutcomeCounter, eng::Component)

 public:
  // Separate counters tell a reward action that ran (rewards) from the manager's own finish event
  // (finished): a video watched without an action raises only the second.
  int rewards = 0, finished = 0, shown = 0, clicked = 0;
  void Reward() { ++rewards; }
  void Finished() { ++finished; }
  void Shown() { ++shown; }
  void Clicked() { ++clicked; }
};

ENGINE_REGISTER(OutcomeCounter)
void OutcomeCounter::Reflect(eng::TypeBuilder<OutcomeCounter>&) {}

/// A returning paid-acquisition player (activation reported before) on `channel`, with the
/// shipped kind of ad manager and the behaviour reporter, reporting to `server`.
struct ReportingGame {
  // The order matters. The preferences are seeded before the reporter exists, so it finds the paid
  // decision and the earlier activation and sends neither the package check nor "active". The ad
  // manager is made before the reporter, which takes its parameters from it.
  ReportingGame(LocalServer& server, desktop::NativeStandInConfig standIn,
                int channel = PlatformMessage::PLATFORM_HUAWEI)
      : w(Options(server, standIn, channel)) {
    w.prefs->SetInt("ismailiang", 1);
    w.prefs->SetInt("is_active", 1);
    ads = w.MakeManager(ApkParams());
    reporter = w.world.CreateObject("GameBehaviorMgr")->AddComponent<GameBehaviorMgr>();
    counter = w.world.CreateObject("Counter")->AddComponent<OutcomeCounter>();
    // The events are static members of ADMgr and outlast one game, so each += here needs its -= in
    // the destructor; otherwise a later case would call a counter whose world is gone.
    ADMgr::OnRewardFinish += Finished();
    ADMgr::OnNativeShow += Shown();
    ADMgr::OnNativeClick += Clicked();
  }
  // Runs before the members are destroyed, so counter, which lives in w, still exists while the
  // actions naming it are built.
  ~ReportingGame() {
    ADMgr::OnRewardFinish -= Finished();
    ADMgr::OnNativeShow -= Shown();
    ADMgr::OnNativeClick -= Clicked();
  }
  static WorldOptions Options(LocalServer& server, desktop::NativeStandInConfig standIn,
                              int channel) {
    WorldOptions o;
    o.channel = channel;
    o.settings = {"ads.behavior_url=" + server.Url("")};
    o.standIn = standIn;
    return o;
  }
  // Each call builds a fresh but equal pair of target and method, so -= can name the entry that +=
  // added.
  fw::EventAction<> Finished() const { return {counter, &OutcomeCounter::Finished}; }
  fw::EventAction<> Shown() const { return {counter, &OutcomeCounter::Shown}; }
  fw::EventAction<> Clicked() const { return {counter, &OutcomeCounter::Clicked}; }

  /// Runs frames until no report waits for its reply.
  bool Settle() {
    // Returns at once when no request is active, so callers first run a few frames in which an
    // event can start its report.
    return w.RunUntilAnswered([this] { return w.http->activeCount() == 0; });
  }
  /// The actions of the reports the service received, in arrival order.
  static std::vector<std::string> Reported(LocalServer& server) {
    std::vector<std::string> out;
    for (const auto& r : server.Requests()) {
      if (r["path"] != "/api/index/huawei") continue;
      const std::string query = r["query"];
      // The 8 is the length of "&action=". From "&action=show1&APPID=..." the text up to the next
      // "&" is "show1".
      const size_t from = query.find("&action=") + 8;
      out.push_back(query.substr(from, query.find('&', from) - from));
    }
    return out;
  }

  // Declared before w, so the log is muted and recorded from the world's start until it has been
  // torn down.
  QuietLog quiet;
  AdsWorld w;
  ADMgr* ads = nullptr;
  GameBehaviorMgr* reporter = nullptr;
  OutcomeCounter* counter = nullptr;
};

// A video without a reward action (the settings' 看视频支持我们, the treasure box) watched to
// the end is still a video watched.
TEST(AdvertReports, OnlyAVideoWatchedToTheEndRaisesRewardFinishOnceAndIsReported) {
  enum class End { Watched, ClosedEarly };
  struct Case {
    const char* name;
    End end;
    ReplyFault fault;
    bool withAction;
    int watched;
  };
  const Case cases[] = {
      {"watched to the end", End::Watched, ReplyFault::None, true, 1},
      {"watched, without a reward action", End::Watched, ReplyFault::None, false, 1},
      {"watched, the success reply comes twice", End::Watched, ReplyFault::Twice, true, 1},
      {"closed early", End::ClosedEarly, ReplyFault::None, true, 0},
      {"the channel reports a failure", End::Watched, ReplyFault::Fail, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer server;
    ASSERT_TRUE(server.ok());
    desktop::NativeStandInConfig standIn;
    standIn.videoSeconds = 1;
    // 305 is the message ShowReward sends on this channel, so the fault falls on the reply that
    // pays.
    standIn.faults[305] = c.fault;
    ReportingGame g(server, standIn);
    g.ads->ShowReward(c.withAction ? fw::EventAction<>(g.counter, &OutcomeCounter::Reward)
                                   : fw::EventAction<>());
    ASSERT_TRUE(g.w.standIn->videoShowing());
    if (c.end == End::ClosedEarly) {
      // Ten frames are a sixth of a second, so the one-second video is closed well before its end.
      g.w.Frames(10);
      g.w.Tap(desktop::NativeStandIn::VideoCloseButton(AdsWorld::screen()));
    }
    // Both conditions are needed: the video can be gone while its reply, or the repeat of it, is
    // still waiting. The 200 frames are about 3.3 seconds of game time.
    ASSERT_TRUE(g.w.RunUntil(
        [&] { return !g.w.standIn->videoShowing() && g.w.standIn->pendingReplies() == 0; }, 200));
    g.w.Frames(5);
    ASSERT_TRUE(g.Settle());
    EXPECT_EQ(g.counter->rewards, c.withAction ? c.watched : 0);
    EXPECT_EQ(g.counter->finished, c.watched);
    EXPECT_EQ(g.reporter->behaviorData.video_num, c.watched);
    // The number in the action is the counter after the event, so a success reply counted twice
    // would add "show2".
    EXPECT_EQ(ReportingGame::Reported(server),
              c.watched ? std::vector<std::string>{"show1"} : std::vector<std::string>{})
        << g.quiet.log.Text();
    EXPECT_EQ(g.counter->shown + g.counter->clicked, 0);
  }
}

TEST(AdvertReports, ANativeAdvertTheNativePartReportsShownRaisesNativeShowOnce) {
  struct Case {
    const char* name;
    int channel;
    int id;
    ReplyFault fault;
    int shown;            // of four requests
    double interval = 0;  // of the stand-in's native adverts
  };
  const Case cases[] = {
      {"OPPO", PlatformMessage::PLATFORM_OPPO, 104, ReplyFault::None, 4},
      {"VIVO", PlatformMessage::PLATFORM_VIVO, 210, ReplyFault::None, 4},
      {"Huawei", PlatformMessage::PLATFORM_HUAWEI, 304, ReplyFault::None, 4},
      {"XiaoMi", PlatformMessage::PLATFORM_XiaoMi, 504, ReplyFault::None, 4},
      {"the report of each comes twice", PlatformMessage::PLATFORM_HUAWEI, 304, ReplyFault::Twice,
       4},
      {"the native part reports a failure", PlatformMessage::PLATFORM_HUAWEI, 304, ReplyFault::Fail,
       0},
      {"the native part reports nothing", PlatformMessage::PLATFORM_HUAWEI, 304, ReplyFault::Silent,
       0},
      {"the channel fills one in 45 s", PlatformMessage::PLATFORM_HUAWEI, 304, ReplyFault::None, 1,
       45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer server;
    ASSERT_TRUE(server.ok());
    desktop::NativeStandInConfig standIn;
    standIn.faults[c.id] = c.fault;
    standIn.nativeIntervalSeconds = c.interval;
    ReportingGame g(server, standIn, c.channel);
    for (int i = 0; i < 4; ++i) {
      g.ads->ShowNative(i % 2 ? NativeType::Result : NativeType::Pause, false);
      EXPECT_EQ(g.w.standIn->nativeShowing(), c.interval == 0 || i == 0);
      g.w.Frames(3);
      if (g.w.standIn->nativeShowing())
        g.w.Tap(desktop::NativeStandIn::NativeCloseButton(AdsWorld::screen()));
      EXPECT_FALSE(g.w.standIn->nativeShowing());
    }
    g.w.Frames(3);
    ASSERT_TRUE(g.Settle());
    // A request goes out whether or not it is filled, so four are expected in every case.
    EXPECT_EQ(g.w.CountSent(c.id), 4);
    EXPECT_EQ(g.counter->shown, c.shown);
    EXPECT_EQ(g.reporter->behaviorData.screen_num, c.shown);
    // The first display count that is reported is 4, so four displays give "screen4" and a single
    // one gives nothing. Replies counted twice would reach 8 and add "screen6" and "screen8".
    EXPECT_EQ(ReportingGame::Reported(server),
              c.shown == 4 ? std::vector<std::string>{"screen4"} : std::vector<std::string>{})
        << g.quiet.log.Text();
    EXPECT_FALSE(g.quiet.log.Contains("No EventId")) << g.quiet.log.Text();
    // Nothing in the reply says the player tapped the advert.
    EXPECT_EQ(g.counter->clicked + g.counter->finished, 0);
  }
}

}  // namespace

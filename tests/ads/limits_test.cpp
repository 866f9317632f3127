// Limit strategies: the blocking moment, the working-time window, the city lookup through the
// IP-location service, the three remote switches and the special dates.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/switch_limits.h"
#include "ads_world.h"
#include "tests/support/local_server.h"

using namespace adstest;
using httptest::LocalServer;

namespace {

// The day decides the result in the working-time tests, where the same hour blocks on Wednesday
// and passes at the weekend; kSaturday + 1 is used there as the Sunday.
constexpr int kWednesday = 15;  // 2024-05-15
constexpr int kSaturday = 18;   // 2024-05-18

/// A strategy from `params`, with the wall clock fixed at `now` first.
struct Strategy {
  explicit Strategy(const AdParam& params,
                    std::chrono::system_clock::time_point now = LocalTime(2024, 5, kWednesday, 12,
                                                                          0),
                    WorldOptions o = {})
      : w(std::move(o)) {
    // The order matters: a strategy's answers depend on the clock, so the moment is set before the
    // manager and its strategy exist.
    w.world.wallClock().Fix(now);
    mgr = w.MakeManager(params);
  }
  // Reads the static ADMgr::CurLimit rather than anything kept in this struct, so it is only
  // meaningful while this world's manager is the current one. It dereferences without a check and
  // therefore needs MakeManager to have run.
  ADLimit& limit() const { return *ADMgr::CurLimit.get(); }
  // Declared before the world on purpose: members are built in this order and destroyed in
  // reverse, so the log is there for everything the world writes while it is set up and torn down.
  QuietLog quiet;
  AdsWorld w;
  ADMgr* mgr = nullptr;
};

// The base carries no path. The advert code adds its own, such as /getIp, which the recorded
// requests confirm.
std::string ServiceBase(const LocalServer& s) {
  return s.Url("");
}

TEST(NomalADLimit, ALimitTimeAMinuteAheadBlocksBannersAndOtherNativesUntilItPasses) {
  AdParam p = ApkParams();
  // The clock starts at 12:00:00, so this moment is 60 seconds ahead. Advancing by exactly 60
  // seconds later lands on 12:01:00, which shows that the limit moment itself is already allowed.
  p.AdLimitPara.limitTime = SerializableDateTime(LocalDateTime{2024, 5, kWednesday, 12, 1, 0});
  Strategy s(p);
  EXPECT_EQ(s.limit().typeInfo().qualifiedName, "QVN.ADFrame.NomalADLimit");
  EXPECT_FALSE(s.limit().CanShowBanner());
  EXPECT_FALSE(s.limit().CanShowOtherNative());
  EXPECT_FALSE(s.limit().CanShowTreasure());
  // Three refusals above, one log line for each. The same count drops to 0 once the moment has
  // passed, so an allowed answer writes no such line.
  EXPECT_EQ(s.quiet.log.Count("QVN_AD_Frame - NormalDate"), 3);
  // Nothing reaches the native part while it blocks.
  s.mgr->ShowBanner();
  s.mgr->ShowNative(NativeType::Other, false);
  // Both counts are zero or more, so a sum of 0 means that neither the banner nor the native
  // request got through.
  EXPECT_EQ(s.w.CountSent(303) + s.w.CountSent(304), 0);

  s.w.world.wallClock().Advance(std::chrono::seconds(60));
  s.quiet.log.Clear();
  EXPECT_TRUE(s.limit().CanShowBanner());
  EXPECT_TRUE(s.limit().CanShowOtherNative());
  EXPECT_TRUE(s.limit().CanShowTreasure());
  EXPECT_EQ(s.quiet.log.Count("QVN_AD_Frame - NormalDate"), 0);
  s.mgr->ShowBanner();
  // Exactly one: the banner asked for while blocked was dropped, not kept and sent later.
  EXPECT_EQ(s.w.CountSent(303), 1);
}

// The run's settings are copied once, at OnInit: strategy components made later (a stray one in
// a scene, a copy of it) change nothing.
TEST(NomalADLimit, StrategiesMadeAfterTheRunsOneLeaveItsSettingsAlone) {
  AdParam p = ApkParams();
  p.AdLimitPara.limitTime = SerializableDateTime(LocalDateTime{2024, 5, kWednesday, 13, 0, 0});
  p.AdLimitPara.HasTreasure = true;
  Strategy s(p);
  ASSERT_FALSE(s.limit().CanShowOtherNative());
  eng::GameObject* stray = s.w.world.CreateObject("Stray");
  // The component and its copy carry settings of their own. The limits are reached through static
  // members such as ADLimit::HasTreasure, so a component that wrote its values there would change
  // the running strategy too.
  stray->AddComponent<NomalADLimit>();
  s.w.world.Instantiate(stray);
  // Lets frames run before the checks, so that any per-frame or start-up work of the new
  // components has had its turn.
  s.w.Frames(2);
  EXPECT_FALSE(s.limit().CanShowBanner());
  EXPECT_FALSE(s.limit().CanShowOtherNative());
  EXPECT_TRUE(ADLimit::HasTreasure);
  s.mgr->ShowNative(NativeType::Other, false);
  s.mgr->ShowNative(NativeType::Other, false);
  EXPECT_EQ(s.w.CountSent(304), 0) << "the blocking moment still holds";
}

TEST(NomalADLimit, TheTreasureGateAndHasTreasure) {
  AdParam p = ApkParams();
  p.AdLimitPara.HasTreasure = false;
  p.AdLimitPara.limitTime_treasure =
      SerializableDateTime(LocalDateTime{2024, 5, kWednesday, 13, 0, 0});
  Strategy s(p);
  EXPECT_FALSE(s.mgr->CanShowTreasure());
  EXPECT_TRUE(s.limit().CanShowBanner());
  // The result reads the other way round from the name: true while the treasure moment is still
  // ahead (12:00 against 13:00), false once it is reached. At 13:00 exactly it is already false.
  EXPECT_TRUE(s.limit().IsLimitOver_treasure());
  s.w.world.wallClock().Advance(std::chrono::hours(1));
  EXPECT_FALSE(s.limit().IsLimitOver_treasure());
}

TEST(NomalADLimit, TheWorkingTimeWindowBlocksOnWeekdaysOnly) {
  struct Case {
    int day, hour, minute;
    bool blocked;
  };
  // Both ends of the window block, to the minute: 6:59 passes and 7:00 blocks, 19:00 blocks and
  // 19:01 passes. The weekend rows use hours that block on the Wednesday, so only the day can
  // explain their result.
  const Case cases[] = {
      {kWednesday, 6, 59, false}, {kWednesday, 7, 0, true},   {kWednesday, 12, 30, true},
      {kWednesday, 19, 0, true},  {kWednesday, 19, 1, false}, {kWednesday, 23, 0, false},
      {kSaturday, 12, 0, false},  {kSaturday, 7, 0, false},   {kSaturday + 1, 12, 0, false},
  };
  AdParam p = ApkParams();
  p.AdLimitPara.LimitWorkingTimeOpen = true;
  Strategy s(p);
  for (const Case& c : cases) {
    // One strategy serves all the cases while the clock jumps, so the window has to be worked out
    // at each call and not remembered from an earlier one.
    s.w.world.wallClock().Fix(LocalTime(2024, 5, c.day, c.hour, c.minute));
    s.quiet.log.Clear();
    EXPECT_EQ(s.limit().CanShowBanner(), !c.blocked)
        << "day " << c.day << " " << c.hour << ":" << c.minute;
    EXPECT_EQ(s.limit().CanShowOtherNative(), !c.blocked);
    EXPECT_EQ(s.quiet.log.Contains("QVN_AD_Frame - Time"), c.blocked);
  }
}

TEST(NomalADLimit, TheStartMinuteOfTheWindowIsNotUsedAndTheCheckCanBeOff) {
  AdParam p = ApkParams();
  p.AdLimitPara.LimitWorkingTimeOpen = true;
  // Only the hour of the start counts: with 7:30 set, 7:10 is already blocked. The end keeps its
  // minutes, so 19:15 still blocks and 19:16 passes.
  p.AdLimitPara.limitStrategy.start = time_h_m(7, 30);
  p.AdLimitPara.limitStrategy.end = time_h_m(19, 15);
  {
    // The inner block destroys this world before the next strategy is made, since both would
    // otherwise share the static state of ADMgr and ADLimit.
    Strategy s(p, LocalTime(2024, 5, kWednesday, 7, 10));
    EXPECT_FALSE(s.limit().CanShowBanner());
    s.w.world.wallClock().Fix(LocalTime(2024, 5, kWednesday, 19, 15));
    EXPECT_FALSE(s.limit().CanShowBanner());
    s.w.world.wallClock().Fix(LocalTime(2024, 5, kWednesday, 19, 16));
    EXPECT_TRUE(s.limit().CanShowBanner());
  }
  AdParam off = ApkParams();
  // Wednesday noon lies inside the window, so only the switch left out of these parameters can let
  // the banner through.
  Strategy t(off, LocalTime(2024, 5, kWednesday, 12, 0));
  EXPECT_TRUE(t.limit().CanShowBanner());
}

// One server is shared by the tests of a suite, and a reply set by one test stays for the next, so
// each test sets the replies it depends on. Derived fixtures inherit the set-up and get a server
// of their own, because googletest runs it once per suite.
class CityLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static AdParam CityParams(ADLocalEnum list) {
    AdParam p = ApkParams();
    p.AdLimitPara.LimitLocationOpen = true;
    p.AdLimitPara.LimitLocationType = list;
    return p;
  }
  // Dereferences the server, so it may only be called after SetUpTestSuite, from inside a test.
  static WorldOptions WithServer() {
    WorldOptions o;
    o.settings = {"ads.ip_location_url=" + ServiceBase(*server)};
    return o;
  }
  static inline LocalServer* server = nullptr;
};

TEST_F(CityLookup, ABodyNamingABlockedCityBlocksUnderTheListsThatHoldIt) {
  ASSERT_TRUE(server->ok());
  struct Case {
    ADLocalEnum list;
    const char* body;
    bool blocked;
  };
  // The body is matched as text: JSON and a bare city name both work. A list may hit on the
  // province or on the city, so the same Shenzhen reply blocks under two lists for different
  // reasons, while Wuhan blocks under the third list and passes under the first.
  const Case cases[] = {
      {ADLocalEnum::少量地区屏蔽, R"({"addr": "广东省深圳市 电信"})", true},  // 深圳市
      {ADLocalEnum::大量地区屏蔽, R"({"addr": "广东省深圳市 电信"})", true},  // 广东省
      {ADLocalEnum::少量地区屏蔽加部分屏蔽, "湖北省武汉市", true},
      {ADLocalEnum::少量地区屏蔽, "湖北省武汉市", false},
      {ADLocalEnum::大量地区屏蔽, "河北省石家庄", true},
      {ADLocalEnum::少量地区屏蔽, "江苏省苏州市", false},
  };
  for (const Case& c : cases) {
    // Set before the strategy is made, so that the lookup it starts receives this case's body.
    ASSERT_TRUE(server->SetReply({{"path", "/getIp"}, {"body", c.body}}));
    Strategy s(CityParams(c.list), LocalTime(2024, 5, kWednesday, 12, 0), WithServer());
    // Before the reply adverts are blocked.
    EXPECT_FALSE(s.limit().CanShowBanner());
    EXPECT_TRUE(s.quiet.log.Contains("广告初始化失败"));
    // isAdInit turns true once the reply is in. From then on the city decides, and the refusal
    // logged for a missing reply no longer appears.
    ASSERT_TRUE(s.w.RunUntilAnswered([] { return *ADLimit::isAdInit; })) << s.quiet.log.Text();
    s.quiet.log.Clear();
    EXPECT_EQ(s.limit().CanShowBanner(), !c.blocked) << c.body;
    EXPECT_EQ(s.limit().CanShowOtherNative(), !c.blocked) << c.body;
    EXPECT_EQ(s.quiet.log.Contains("QVN_AD_Frame - Pos"), c.blocked) << c.body;
    EXPECT_FALSE(s.quiet.log.Contains("广告初始化失败"));
  }
  const nlohmann::json seen = server->Requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back()["path"], "/getIp");
  EXPECT_EQ(seen.back()["query"], "");
}

TEST_F(CityLookup, AnUnreachableServiceBlocksForTheWholeRun) {
  WorldOptions o;
  o.settings = {"ads.ip_location_url=http://127.0.0.1:" + std::to_string(httptest::UnusedPort())};
  Strategy s(CityParams(ADLocalEnum::少量地区屏蔽), LocalTime(2024, 5, kWednesday, 12, 0), o);
  // Waits for the error that names the address, so the checks below run after the request has
  // really failed and not while it is pending. The extra frames then show that nothing sets
  // isAdInit afterwards.
  ASSERT_TRUE(s.w.RunUntilAnswered(
      [&] { return s.quiet.log.Contains("127.0.0.1", eng::LogLevel::Error); }));
  s.w.Frames(120);
  EXPECT_FALSE(ADLimit::isAdInit);
  s.quiet.log.Clear();
  EXPECT_FALSE(s.limit().CanShowBanner());
  EXPECT_FALSE(s.limit().CanShowTreasure());
  EXPECT_TRUE(s.quiet.log.Contains("广告初始化失败"));
  s.mgr->ShowBanner();
  EXPECT_EQ(s.w.CountSent(303), 0);
}

// Remote switches ----------------------------------------------------------------------------------

TEST(SwitchReply, ParsesTheSegmentTheIndexNames) {
  struct Case {
    const char* body;
    int level, gd;  // from a start of 7 and 8
  };
  // Segments are split by '#', and the number after the first '&' picks one, counted from 0.
  // "GG3GD1#GG0GD0&1" picks the second segment, giving 0 and 0. In "#GG4&1&0" segment 0 is empty
  // and the index is 1, so the level is 4 and the last "&0" is ignored. Without '&' the first
  // segment is used.
  const Case cases[] = {
      {"GG3GD1#GG0GD0&1", 0, 0},
      {"GG2", 2, 8},
      {"GG3GD1", 3, 1},
      {"GGxGD4", 7, 4},  // a letter after GG leaves the level
      {"GD1GG", 7, 8},   // GG at the end stops before GD is read
      {"GG2GD", 2, 8},
      {"GG1#GG2&5", 7, 8},  // no segment 5
      {"GG1#GG2&-1", 7, 8},
      {"GG1#GG2&x", 1, 8},  // an index that is not a number reads as 0
      {"GG1#GG2&", 1, 8},
      {"#GG4&1&0", 4, 8},
      {"", 7, 8},
      {"gg3", 7, 8},
  };
  for (const Case& c : cases) {
    // No body holds a 7 or an 8, so these values in the result prove that the field was left
    // untouched.
    SwitchReply v{7, 8};
    ParseSwitchReply(c.body, v);
    EXPECT_EQ(v.getGGType, c.level) << c.body;
    EXPECT_EQ(v.GD, c.gd) << c.body;
  }
}

TEST(SwitchReply, FiftyMegabytesOfHashesAreReadInPlace) {
  const size_t kHashes = 50u << 20;
  std::string body(kHashes, '#');
  body += "GG3GD1&";
  QuietLog quiet;
  struct Case {
    size_t index;
    int level, gd;  // from a start of 7 and 8
  };
  // Each '#' closes one empty segment, so the text after 52,428,800 of them has exactly that
  // index. One higher does not exist and half of it is an empty segment; both leave the start
  // values.
  for (const Case c : {Case{kHashes, 3, 1}, Case{kHashes + 1, 7, 8}, Case{kHashes / 2, 7, 8}}) {
    const std::string reply = body + std::to_string(c.index);
    // Starts after the reply has been built, so the body's own memory is not counted.
    httptest::PeakMemory memory;
    SwitchReply v{7, 8};
    ParseSwitchReply(reply, v);
    // Nothing in proportion to the body: a quarter of it is far above what reading in place
    // takes and far below one string per segment (over 1.5 GB here).
    EXPECT_LT(memory.grownBytes(), static_cast<long long>(reply.size() / 4)) << c.index;
    EXPECT_EQ(v.getGGType, c.level) << c.index;
    EXPECT_EQ(v.GD, c.gd) << c.index;
  }
}

class RemoteSwitch : public CityLookup {
 protected:
  static WorldOptions Services() {
    WorldOptions o;
    // The two switch services are addressed differently, one by a base URL and one by host and
    // port. The location service points at the same server, so that an unwanted lookup would show
    // up among its requests.
    o.settings = {"ads.switch_url=" + ServiceBase(*server), "ads.params_host=http://127.0.0.1",
                  "ads.params_port=" + std::to_string(server->port()),
                  "ads.ip_location_url=" + ServiceBase(*server)};
    return o;
  }
  static AdParam SwitchParams(ADLimitType type) {
    AdParam p = ApkParams();
    p.ADLimitType = type;
    // The space here and the '&' below need escaping in a query; a raw '&' would cut the value
    // short and begin another key.
    p.QDZ_PKG = "com.scope shot";
    p.Changle = "hw&x";
    p.AdLimitPara.LimitLocationOpen = true;  // not consulted by the remote switches
    return p;
  }
  struct Answers {
    bool banner, other, treasure;
    bool operator==(const Answers&) const = default;
  };
  // Asks all three gates in one go, so a fully blocked strategy logs three refusals for each call.
  static Answers Ask(const ADLimit& l) {
    return {l.CanShowBanner(), l.CanShowOtherNative(), l.CanShowTreasure()};
  }
};

TEST_F(RemoteSwitch, EachStrategyComparesTheReplyWithItsThresholds) {
  ASSERT_TRUE(server->ok());
  struct Case {
    ADLimitType type;
    const char* path;
    const char* body;
    Answers before, after;
  };
  // The same level means different things to each strategy: 1 opens all three for Dorsa but only
  // the treasure for Kenmu, and Brask needs 2 for banner and native. In "GGaGD2" no level can be
  // read, so Brask's start level stays and everything is still refused.
  const Case cases[] = {
      {ADLimitType::Brask开关屏蔽,
       "/tools/BraskSwitch",
       "GG2",
       {false, false, false},
       {true, true, false}},
      {ADLimitType::Brask开关屏蔽,
       "/tools/BraskSwitch",
       "GG3GD1",
       {false, false, false},
       {true, true, true}},
      {ADLimitType::Kenmu开关屏蔽,
       "/api/index/params",
       "GG1",
       {false, false, false},
       {false, false, true}},
      {ADLimitType::Dorsa开关屏蔽,
       "/tools/BraskSwitch",
       "GG1",
       {false, false, false},
       {true, true, true}},
      {ADLimitType::Brask开关屏蔽,
       "/tools/BraskSwitch",
       "GGaGD2",
       {false, false, false},
       {false, false, false}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server->SetReply({{"path", c.path}, {"body", c.body}}));
    Strategy s(SwitchParams(c.type), LocalTime(2024, 5, kWednesday, 12, 0), Services());
    // Asked before waiting for the answer, so the start values decide.
    EXPECT_EQ(Ask(s.limit()), c.before) << c.body;
    ASSERT_TRUE(s.w.RunUntilAnswered([&] { return s.quiet.log.Contains("请求返回: "); }))
        << s.quiet.log.Text();
    EXPECT_EQ(Ask(s.limit()), c.after) << c.body;
    const nlohmann::json seen = server->Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back()["path"], c.path);
  }
}

TEST_F(RemoteSwitch, TheRepliedLevelOutlivesStrategiesMadeAfterIt) {
  ASSERT_TRUE(server->SetReply({{"path", "/tools/BraskSwitch"}, {"body", "GG3GD1"}}));
  Strategy s(SwitchParams(ADLimitType::Brask开关屏蔽), LocalTime(2024, 5, kWednesday, 12, 0),
             Services());
  ASSERT_TRUE(s.w.RunUntilAnswered([&] { return s.quiet.log.Contains("请求返回: "); }))
      << s.quiet.log.Text();
  // Must hold before the stray components are added, otherwise an unchanged value below would
  // prove nothing.
  ASSERT_EQ(BraskADLimit::getGGType, 3);
  eng::GameObject* stray = s.w.world.CreateObject("Stray");
  // The level, GD and package are static members, so a component that set them up again would pull
  // the level from 3 back to the start value of 1.
  stray->AddComponent<BraskADLimit>();
  stray->AddComponent<KenmuAdLimit>();
  s.w.world.Instantiate(stray);
  s.w.Frames(2);
  EXPECT_EQ(BraskADLimit::getGGType, 3);
  EXPECT_EQ(BraskADLimit::GD, 1);
  EXPECT_EQ(BraskADLimit::QDZ_PKG, "com.scope shot");
  EXPECT_EQ(Ask(s.limit()), (Answers{true, true, true}));
}

TEST_F(RemoteSwitch, TheAddressesCarryTheKeysPercentEncoded) {
  ASSERT_TRUE(server->ok());
  // Replies of its own: the server keeps what earlier tests set (a body past the cap, say).
  for (const char* path : {"/tools/BraskSwitch", "/api/index/params"})
    ASSERT_TRUE(server->SetReply({{"path", path}, {"body", "GG1"}}));
  for (ADLimitType type : {ADLimitType::Brask开关屏蔽, ADLimitType::Kenmu开关屏蔽}) {
    Strategy s(SwitchParams(type), LocalTime(2024, 5, kWednesday, 12, 0), Services());
    ASSERT_TRUE(s.w.RunUntilAnswered([&] { return s.quiet.log.Contains("请求返回: "); }));
    const nlohmann::json seen = server->Requests();
    ASSERT_FALSE(seen.empty());
    // The services take the same two values under different key names, and Kenmu's adds two fixed
    // ones. "target" holds the address as sent, so it shows the escaping itself: %20 for the
    // space, %26 for '&'.
    if (type == ADLimitType::Brask开关屏蔽)
      EXPECT_EQ(seen.back()["target"],
                "/tools/BraskSwitch?QDZ_PKG=com.scope%20shot&Changle=hw%26x");
    else
      EXPECT_EQ(seen.back()["target"],
                "/api/index/params?pkm=com.scope%20shot&canshu=hw%26x&url=new&yys=yd");
    // No location lookup for a remote switch, so the location check stays blocked.
    for (const auto& r : seen) EXPECT_NE(r["path"], "/getIp");
    s.quiet.log.Clear();
    EXPECT_TRUE(ADLimit::IsLimitLocation());
    EXPECT_TRUE(s.quiet.log.Contains("广告初始化失败"));
  }
  EXPECT_EQ(EncodeQueryValue("com.qpn.wrtzk_x-1~"), "com.qpn.wrtzk_x-1~");
  // Escaping works on UTF-8 bytes: each of these two characters takes three, giving six escapes.
  EXPECT_EQ(EncodeQueryValue("华为"), "%E5%8D%8E%E4%B8%BA");
}

TEST_F(RemoteSwitch, WithoutAReplyTheStartLevelDecidesAndEveryRefusalIsLogged) {
  WorldOptions o;
  o.settings = {"ads.switch_url=http://127.0.0.1:" + std::to_string(httptest::UnusedPort())};
  {
    Strategy s(SwitchParams(ADLimitType::Dorsa开关屏蔽), LocalTime(2024, 5, kWednesday, 12, 0), o);
    ASSERT_TRUE(s.w.RunUntilAnswered(
        [&] { return s.quiet.log.Contains("请求错误: ", eng::LogLevel::Error); }));
    s.w.Frames(60);
    // Cleared so that the refusals found below come from this one Ask and not from earlier calls.
    s.quiet.log.Clear();
    EXPECT_EQ(Ask(s.limit()), (Answers{false, false, false}));
    EXPECT_TRUE(s.quiet.log.Contains("QVN_AD_Frame Block + Banner 0"));
    EXPECT_TRUE(s.quiet.log.Contains("QVN_AD_Frame Block + OtherNative 0"));
    EXPECT_TRUE(s.quiet.log.Contains("QVN_AD_Frame Block +  Treasure 0"));
    EXPECT_EQ(DorsaAdLimit::getGGType, 0);
  }

  // A Brask strategy of a later run starts from its own start level.
  Strategy t(SwitchParams(ADLimitType::Brask开关屏蔽), LocalTime(2024, 5, kWednesday, 12, 0), o);
  // Nothing answers on that port, so the 1 can only be Brask's start level. Dorsa's level of 0
  // lives in its own class and does not carry over.
  EXPECT_EQ(BraskADLimit::getGGType, 1);
  EXPECT_EQ(t.limit().typeInfo().qualifiedName, "BraskADLimit");
}

TEST_F(RemoteSwitch, FiftyMegabytesOfHashesEndAtTheBodyCapOrAreReadInBoundedMemory) {
  // The server repeats a 1024-byte block 51,200 times to reach 52,428,800 bytes.
  const long long kBody = 50LL << 20;
  ASSERT_TRUE(server->SetReply({{"path", "/tools/BraskSwitch"},
                                {"body", std::string(1024, '#')},
                                {"repeat", kBody / 1024}}));
  struct Case {
    const char* cap;  // a setting, or none for the default
    std::string line;
  };
  // The default cap of 1,048,576 bytes is below the body, so the request ends in an error. The
  // raised cap of 67,108,864 is above it, so the reply is read, and its log line keeps 199 hashes
  // and the ellipsis, 200 characters in all.
  const Case cases[] = {
      {nullptr, "请求错误: Response body exceeds the limit of 1048576 bytes"},
      {"http.max_body_bytes=67108864", "请求返回: " + std::string(199, '#') + "…"},
  };
  for (const Case& c : cases) {
    WorldOptions o = Services();
    if (c.cap) o.settings.push_back(c.cap);
    Strategy s(SwitchParams(ADLimitType::Brask开关屏蔽), LocalTime(2024, 5, kWednesday, 12, 0), o);
    httptest::PeakMemory memory;
    ASSERT_TRUE(s.w.RunUntilAnswered(
        [&] { return s.quiet.log.Contains("请求返回: ") || s.quiet.log.Contains("请求错误: "); },
        60))
        << s.quiet.log.Text().substr(0, 2000);
    // The body arrives once into the request (growing string included) and is neither
    // copied per segment nor logged whole: three times the body bounds it.
    EXPECT_LT(memory.grownBytes(), 3 * kBody) << c.line;
    // Compares whole lines, because a search for part of the text would also accept a longer
    // excerpt.
    const bool found = std::any_of(s.quiet.log.lines().begin(), s.quiet.log.lines().end(),
                                   [&](const eng::LogLine& l) { return l.text == c.line; });
    EXPECT_TRUE(found) << s.quiet.log.Text().substr(0, 2000);
    // No "GG" in the reply: the start level stays.
    EXPECT_EQ(BraskADLimit::getGGType, 1);
  }
}

TEST_F(RemoteSwitch, AReplyCannotForgeALogLine) {
  ASSERT_TRUE(server->SetReply(
      {{"path", "/tools/BraskSwitch"},
       {"body", "GG3GD1\nE QVN_AD_Frame forged\x1b[2K\r" + std::string(300, 'x')}}));
  Strategy s(SwitchParams(ADLimitType::Brask开关屏蔽), LocalTime(2024, 5, kWednesday, 12, 0),
             Services());
  ASSERT_TRUE(s.w.RunUntilAnswered([&] { return s.quiet.log.Contains("请求返回: "); }))
      << s.quiet.log.Text();
  EXPECT_EQ(BraskADLimit::getGGType, 3);
  ASSERT_EQ(s.quiet.log.Count("forged"), 1) << s.quiet.log.Text();
  for (const eng::LogLine& l : s.quiet.log.lines()) {
    if (l.text.find("forged") == std::string::npos) continue;
    // rfind with position 0 tests for a prefix. The line break, escape character and carriage
    // return must appear as visible text, while the level above was still read from the reply.
    EXPECT_EQ(l.text.rfind("请求返回: GG3GD1\\nE QVN_AD_Frame forged\\x1b[2K\\r", 0), 0u) << l.text;
    EXPECT_EQ(l.text.find_first_of("\n\r\x1b"), std::string::npos) << l.text;
    const std::string excerpt = l.text.substr(l.text.find(": ") + 2);
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // skipped, so the three-byte ellipsis counts once. The excerpt is measured after escaping,
    // where a line break takes two characters.
    const auto characters = std::count_if(excerpt.begin(), excerpt.end(), [](char ch) {
      return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    EXPECT_EQ(characters, 200) << excerpt;
    EXPECT_TRUE(excerpt.ends_with("…")) << excerpt;
  }
}

// Special dates ------------------------------------------------------------------------------------

TEST(SpecialDates, TodaysFirstEntryWithATypeIsEnforced) {
  QuietLog quiet;
  AdsWorld w;
  w.world.wallClock().Fix(LocalTime(2024, 10, 1, 9, 30));
  SelectedDatesScriptObject dates;
  // Yesterday's entry is passed over although it has a type, and so is today's first one because
  // its type is 0. The next entry gives 2, and the 3 after it is not reached. The clock says 9:30
  // while the entries name only a day, so the time of day plays no part.
  dates.AddDate(SerializableDateTime(2024, 9, 30), 4);
  dates.AddDate(SerializableDateTime(2024, 10, 1), 0);
  dates.AddDate(SerializableDateTime(2024, 10, 1), 2);
  dates.AddDate(SerializableDateTime(2024, 10, 1), 3);
  w.MakeManager(ApkParams(), dates.selectedDates);
  EXPECT_EQ(ADLimit::TodayEnforceAdType(), 2);
  EXPECT_TRUE(quiet.log.Contains(" AD - Special Date2"));
  w.world.wallClock().Fix(LocalTime(2024, 10, 2, 9, 30));
  // No entry matches the next day, and 0 then means that no type is enforced. The date is looked
  // up at each call.
  EXPECT_EQ(ADLimit::TodayEnforceAdType(), 0);
}

}  // namespace

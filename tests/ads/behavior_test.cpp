// Behaviour reporting against the local service server: the user id, the package check and
// its stored decision across starts, activation and play-time reports, the advert and level
// counters with their caps, the exact queries the service receives, and damaged or missing
// pieces (a stored record, the preferences store, HTTP).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/game_behavior.h"
#include "ads_world.h"
#include "gameplay/ingamemanager.h"
#include "tests/support/local_server.h"

using namespace adstest;
using httptest::LocalServer;

namespace {

// The package name and app id the reporter sends when no ad manager supplies others; ReportQuery
// uses them as defaults.
constexpr const char* kPkg = "com.qpn.wrtzk.xyx.huawei";
constexpr const char* kAppId = "C583716246";
// The stored record is compared as text, so the key order and the absence of spaces are part of
// what the tests check.
constexpr const char* kZeros = R"({"level_num":0,"video_num":0,"screen_num":0,"click_num":0})";

/// A folder of one test for the installation's preferences file.
struct TempDir {
  // mkdtemp replaces the X's in place, which is why it gets the string's own writable buffer. If
  // it fails, path stays empty and the destructor removes nothing.
  TempDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "scopeshot-behavior-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    // The overload with an error code does not throw for a file system error, which a destructor
    // must not let out.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string prefs() const { return path + "/prefs.db"; }
  std::string path;
};

/// One recorded request: path and raw query.
using Request = std::pair<std::string, std::string>;

// Holds everything the server has received so far, not just what is new; tests that share one
// server between cases remember the earlier size and look beyond it.
std::vector<Request> Seen(LocalServer& server) {
  std::vector<Request> out;
  for (const auto& r : server.Requests()) out.emplace_back(r["path"], r["query"]);
  return out;
}

/// The actions of the reports among `requests`, sorted.
std::vector<std::string> Actions(const std::vector<Request>& requests) {
  // Package checks go to "/api/" and are skipped here. A report without an action becomes "?", so
  // it spoils a comparison instead of vanishing. Sorting makes the result independent of arrival
  // order, so expected lists must be in string order too, with "screen10" before "screen4".
  std::vector<std::string> out;
  for (const auto& [path, query] : requests) {
    if (path != "/api/index/huawei") continue;
    const size_t at = query.find("&action=");
    const size_t from = at + 8;
    out.push_back(at == std::string::npos ? "?" : query.substr(from, query.find('&', from) - from));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The comparison is with the raw query, so the order of the fields counts and a package name with
// special characters must be passed already percent-encoded. The same id fills both imei and oaid.
std::string ReportQuery(const std::string& id, const std::string& action,
                        const std::string& pkg = kPkg, const std::string& appId = kAppId) {
  return "pkg=" + pkg + "&imei=" + id + "&oaid=" + id + "&action=" + action + "&APPID=" + appId;
}

/// One start of the game on an installation's preferences file, with the reporting service at
/// `host`: the reporter is made as the start-up scene makes it, after `before` has run.
struct Start {
  // `before` has to run ahead of the reporter, which reads its stored decision, record and ad
  // parameters as it comes up. Anything seeded afterwards would miss that. An empty prefsPath
  // keeps the preferences in memory, so nothing carries over to another Start.
  explicit Start(const std::string& host, const std::string& prefsPath = {},
                 const std::function<void(AdsWorld&)>& before = {})
      : w(Options(host, prefsPath)) {
    if (before) before(w);
    mgr = w.world.CreateObject("GameBehaviorMgr")->AddComponent<GameBehaviorMgr>();
  }
  static WorldOptions Options(const std::string& host, const std::string& prefsPath) {
    WorldOptions o;
    o.settings = {"ads.behavior_url=" + host};
    o.prefsPath = prefsPath;
    // AdsWorld puts the start-up scene at index 0, so "Menu" is 1 and level i is i + 1:
    // LoadSceneNow(2) opens Level1 and LoadSceneNow(4) opens Level3.
    o.scenes.push_back({"Menu", "Menu"});
    for (int i = 1; i <= 10; ++i) o.scenes.push_back({"Level" + std::to_string(i), "Level"});
    return o;
  }

  // The default of -1 keeps a key that was never written apart from a stored 0, 1 or 2.
  int Int(const char* key, int def = -1) const { return w.prefs->GetInt(key, def); }
  std::string Text(const char* key) const { return w.prefs->GetString(key, ""); }
  // Counts the reporter's running routines of that name; 0 means that it has ended or was never
  // started.
  int Running(const char* routine) const {
    return w.world.service<eng::Routines>()->CountOf(mgr, routine);
  }
  /// Runs frames until no request is waiting for its reply.
  bool Settle() {
    // Checks before running a frame, so with no active request it returns true without moving game
    // time.
    return w.RunUntilAnswered([this] { return w.http->activeCount() == 0; });
  }
  /// Runs frames until "game_time" reaches `total`.
  bool RunUntilGameTime(int total) {
    // The limit is 3600 frames per counted second, sixty times what a second takes at 60 frames
    // per second. Only a counter that has stopped gets there; otherwise the loop ends in the frame
    // that reaches the total.
    return w.RunUntil([&] { return Int("game_time", 0) >= total; }, 60 * 60 * (total + 2));
  }

  // First member, so it is made before the world and destroyed after it: the reporter's start-up
  // lines are recorded and the shutdown stays muted.
  QuietLog quiet;
  AdsWorld w;
  GameBehaviorMgr* mgr = nullptr;
};

/// A returning paid-acquisition player (activation already reported) with `extra` stored.
std::function<void(AdsWorld&)> PaidPlayer(std::function<void(eng::Prefs&)> extra = {}) {
  // `extra` is captured by copy because the returned function runs after this call has ended. It
  // runs last and can therefore overwrite the two seeded values.
  return [extra](AdsWorld& w) {
    w.prefs->SetInt("ismailiang", 1);
    w.prefs->SetInt("is_active", 1);
    if (extra) extra(*w.prefs);
  };
}

TEST(GameBehavior, AFreshPaidInstallReportsActiveAtOnceAndTime1AtTheSixtiethCountedSecond) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  TempDir dir;
  const std::string host = server.Url("");
  std::string id;
  {
    // The inner scope ends the first start, closing its world and its store before the second
    // start opens the same file.
    Start s(host, dir.prefs());
    const double started = s.w.world.time().timeAsDouble();
    id = s.mgr->userUUID;
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of(GameBehaviorMgr::CHARS), std::string::npos) << id;
    EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Generated new UUID: " + id));
    EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Checking package config: " + host +
                                     "/api/?pkg=" + kPkg));
    // The id and the counters are on disk before the first frame ends.
    {
      // A second store opened on the same file sees only what has really been written, so the
      // values cannot be waiting for a later save.
      eng::Prefs disk(dir.prefs());
      EXPECT_EQ(disk.GetString("user_uuid"), id);
      EXPECT_EQ(disk.GetString("behavior_data"), kZeros);
    }
    ASSERT_TRUE(s.Settle()) << s.quiet.log.Text();
    EXPECT_TRUE(s.mgr->isBuyUser);
    EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] IsBuyUser: True"));
    EXPECT_EQ(s.Int("ismailiang"), 1);
    EXPECT_EQ(s.Int("is_active"), 1);
    // The order is fixed: the check's reply has to mark the player as paid before the activation
    // can be reported.
    EXPECT_EQ(Seen(server),
              (std::vector<Request>{{"/api/", std::string("pkg=") + kPkg},
                                    {"/api/index/huawei", ReportQuery(id, "active")}}));
    EXPECT_TRUE(s.quiet.log.Contains(
        "[GameBehavior] Request Success:\nURL: " + host + "/api/index/huawei?" +
        ReportQuery(id, "active") + "\nAction: active\nResponse: " + R"({"code": 1, "status": 1})"))
        << s.quiet.log.Text();

    // One second is counted at once, then one per second of game time.
    ASSERT_TRUE(s.RunUntilGameTime(59));
    // Lets any report started by the 59th second arrive, so the count of two below is not merely
    // early.
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Seen(server).size(), 2u) << "nothing at 59 counted seconds";
    ASSERT_TRUE(s.RunUntilGameTime(60));
    // The first second counts at once, so a total of 60 takes 59 further seconds. The half second
    // of slack, 30 frames, covers the frames spent waiting for the check's reply before counting
    // begins.
    EXPECT_NEAR(s.w.world.time().timeAsDouble() - started, 59.0, 0.5) << "seconds of game time";
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Seen(server).back(), Request("/api/index/huawei", ReportQuery(id, "time1")));
    EXPECT_EQ(Seen(server).size(), 3u);
  }
  // The next start: the same id, no check, no second activation; play time goes on.
  Start s(host, dir.prefs());
  // The stored total goes on from 60 to 63. It has already passed the "time1" mark, so the
  // server's three requests stay three.
  EXPECT_EQ(s.mgr->userUUID, id);
  EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Loaded existing UUID: " + id));
  EXPECT_TRUE(s.mgr->isBuyUser);
  EXPECT_EQ(s.Running("CheckPackageConfig"), 0);
  ASSERT_TRUE(s.RunUntilGameTime(63));
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(Seen(server).size(), 3u);
}

TEST(GameBehavior, ACheckAnsweredWithCode0AnHttpErrorOrNoNetworkMarksTheInstallNotPaidForGood) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool noNetwork;
    bool failed;
  };
  // `failed` marks the cases that must log an error. Code 0 is a proper answer and logs none, yet
  // all three end in the same stored decision.
  const Case cases[] = {
      {"code 0", 200, R"({"code":0,"status":1})", false, false},
      {"HTTP error", 500, "internal error", false, true},
      {"no network", 200, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.SetReply({{"path", "/api/"}, {"status", c.status}, {"body", c.body}}));
    TempDir dir;
    // The address without a listener stands for a lost network. The server still runs beside it,
    // to show that nothing arrived there.
    const std::string host =
        c.noNetwork ? "http://127.0.0.1:" + std::to_string(httptest::UnusedPort()) : server.Url("");
    {
      Start s(host, dir.prefs());
      ASSERT_TRUE(s.Settle()) << s.quiet.log.Text();
      // 2 is the stored form of "not paid" and 1 of "paid"; a missing key means undecided.
      EXPECT_EQ(s.Int("ismailiang"), 2);
      EXPECT_FALSE(s.mgr->isBuyUser);
      EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] IsBuyUser: False"));
      EXPECT_EQ(s.quiet.log.Contains("[GameBehavior] Package config check failed: ",
                                     eng::LogLevel::Error),
                c.failed);
      // Events are counted, never reported.
      ADMgr::InvokeOnRewardFinish();
      EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Not a buy user, skip reporting"));
      EXPECT_EQ(s.Text("behavior_data"),
                R"({"level_num":0,"video_num":1,"screen_num":0,"click_num":0})");
      ASSERT_TRUE(s.Settle());
      // The one request is the package check. The video above raised video_num but sent nothing.
      EXPECT_EQ(Seen(server).size(), c.noNetwork ? 0u : 1u);
    }
    // Later starts ask nothing, even with the service up, and count no play time.
    Start s(server.Url(""), dir.prefs());
    // This start uses the live server even after the case without a network, so a repeated check
    // would show up in the count below.
    EXPECT_FALSE(s.mgr->isBuyUser);
    s.w.RunSeconds(2);
    ADMgr::InvokeOnNativeClick();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Seen(server).size(), c.noNetwork ? 0u : 1u);
    // The key is absent, not zero: the play-time counter has never written for this player.
    EXPECT_FALSE(s.w.prefs->HasKey("game_time"));
    // The video comes from the first start and the click from this one, so the counters carry over
    // although nothing is reported.
    EXPECT_EQ(s.Text("behavior_data"),
              R"({"level_num":0,"video_num":1,"screen_num":0,"click_num":1})");
  }
}

TEST(GameBehavior, ACheckReplyWithoutAnIntegerCodeDecidesNothingAndTheNextStartAsksAgain) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  // Each body fails differently: no JSON, no code, a code that is a string, an array, nothing at
  // all. The reporter logs the same error for all of them and stores no decision.
  for (const char* body : {"<html>busy</html>", R"({"status":1})", R"({"code":"1"})", "[1]", ""}) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(server.SetReply({{"path", "/api/"}, {"body", body}}));
    TempDir dir;
    // The server is shared by all bodies, so each round counts from what was there before.
    const size_t before = Seen(server).size();
    {
      Start s(server.Url(""), dir.prefs());
      ASSERT_TRUE(s.Settle());
      EXPECT_FALSE(s.w.prefs->HasKey("ismailiang"));
      EXPECT_FALSE(s.mgr->isBuyUser);
      EXPECT_TRUE(
          s.quiet.log.Contains("[GameBehavior] Package config response: " + std::string(body)));
      EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Package config response is not JSON",
                                       eng::LogLevel::Error));
      EXPECT_EQ(Seen(server).size(), before + 1);
    }
    // Replaces the reply for the same path, so the next start on the same preferences gets a valid
    // answer.
    ASSERT_TRUE(server.SetReply({{"path", "/api/"}, {"body", R"({"code":1,"status":1})"}}));
    Start s(server.Url(""), dir.prefs());
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Int("ismailiang"), 1);
    const std::vector<Request> seen = Seen(server);
    // Three more than before: the check that decided nothing, the repeated check, and the
    // activation that follows the paid answer.
    ASSERT_EQ(seen.size(), before + 3);
    EXPECT_EQ(seen[before + 1].first, "/api/");
    EXPECT_EQ(Actions({seen[before + 2]}), std::vector<std::string>{"active"});
  }
}

TEST(GameBehavior, AReplyReachesTheLogAsOneEscapedLineOfAtMost200Characters) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  // Written raw, the line break would start a new log line that looks like the reporter's own
  // verdict, and the escape sequence would reach the terminal.
  const std::string forged =
      "busy\nE [GameBehavior] IsBuyUser: True\x1b[2K" + std::string(300, 'x');
  ASSERT_TRUE(server.SetReply({{"path", "/api/"}, {"body", forged}}));
  Start s(server.Url(""));
  ASSERT_TRUE(s.Settle());
  EXPECT_FALSE(s.mgr->isBuyUser);
  const std::string prefix = "[GameBehavior] Package config response: ";
  // The escaped text before the x's is 45 characters long, since the line break takes two and the
  // escape byte four. With the ellipsis as one character, 200 - 45 - 1 = 154 x's remain of the
  // 300.
  const std::string expected = prefix + "busy\\nE [GameBehavior] IsBuyUser: True\\x1b[2K" +
                               std::string(200 - 45 - 1, 'x') + "…";
  // Whole lines are compared, because a search for part of the text would also accept a reply that
  // was cut too late.
  EXPECT_TRUE(std::any_of(s.quiet.log.lines().begin(), s.quiet.log.lines().end(),
                          [&](const eng::LogLine& l) { return l.text == expected; }))
      << s.quiet.log.Text();
  EXPECT_FALSE(s.quiet.log.Contains("IsBuyUser: True\x1b")) << s.quiet.log.Text();
}

TEST(GameBehavior, AdvertEventsReportUpToTheirCapsAndThenChangeNothing) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  Start s(server.Url(""), {}, PaidPlayer());
  ASSERT_TRUE(s.Settle());
  // The seeded player has nothing left to report at the start, so every request below comes from
  // an advert event.
  ASSERT_TRUE(Seen(server).empty());

  // One advert after the other, as the player sees them.
  auto raise = [&](void (*invoke)(), int times) {
    // Settling after each event completes its report before the next counter changes.
    for (int i = 0; i < times; ++i) {
      invoke();
      ASSERT_TRUE(s.Settle());
    }
  };
  raise(&ADMgr::InvokeOnRewardFinish, 5);
  raise(&ADMgr::InvokeOnNativeClick, 5);
  raise(&ADMgr::InvokeOnNativeShow, 22);
  // Videos and clicks are reported each time, displays only at 4, 6, 8, 10, 14, 18 and 22. The 32
  // events therefore give 5 + 5 + 7 = 17 reports.
  std::vector<std::string> expected = {"show1",    "show2",   "show3",   "show4",    "show5",
                                       "click1",   "click2",  "click3",  "click4",   "click5",
                                       "screen4",  "screen6", "screen8", "screen10", "screen14",
                                       "screen18", "screen22"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Actions(Seen(server)), expected);
  const std::string capped = R"({"level_num":0,"video_num":5,"screen_num":22,"click_num":5})";
  EXPECT_EQ(s.Text("behavior_data"), capped);

  // The sixth video, the sixth click and the 23rd display.
  s.quiet.log.Clear();
  ADMgr::InvokeOnRewardFinish();
  ADMgr::InvokeOnNativeClick();
  ADMgr::InvokeOnNativeShow();
  // Checked before any frame runs: a capped event must not even start the reporting routine. The
  // frames further down would let a stray request reach the server.
  EXPECT_EQ(s.Running("ReportAction"), 0);
  EXPECT_EQ(s.Text("behavior_data"), capped);
  EXPECT_FALSE(s.quiet.log.Contains("[GameBehavior]")) << s.quiet.log.Text();
  s.w.Frames(3);
  EXPECT_EQ(Seen(server).size(), expected.size());
}

TEST(GameBehavior, ClearedLevelsReachItFromTheLevelManagerAndOnlyMilestoneLevelsAreReported) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  Start s(server.Url(""), {}, PaidPlayer());
  auto complete = [&](int scene) {
    // Loading replaces the level scene, so the level manager is looked up anew each time, while
    // the reporter has to survive the change.
    ASSERT_TRUE(s.w.world.LoadSceneNow(scene));
    auto* level = s.w.world.FindObjectOfType<gameplay::Ingamemanager>();
    ASSERT_NE(level, nullptr);
    level->levelcompleted();
  };
  complete(2);  // the first level: L1
  complete(4);  // the third: counted, not reported
  ASSERT_EQ(GameBehaviorMgr::Instance.get(), s.mgr) << "kept across scene loads";
  // Both cleared levels raise the counter, though only the first is a milestone.
  EXPECT_EQ(s.mgr->behaviorData.level_num, 2);
  s.mgr->LevelComplete(10);
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(Actions(Seen(server)), (std::vector<std::string>{"L1", "L10"}));

  // Ten levels counted: even L10 changes nothing.
  for (int level : {3, 5, 7, 9, 3, 5, 7}) s.mgr->LevelComplete(level);
  // Two levels through scenes, one direct call and seven in the loop make 2 + 1 + 7 = 10. Levels
  // 3, 5 and 7 come twice and count both times.
  EXPECT_EQ(s.Text("behavior_data"),
            R"({"level_num":10,"video_num":0,"screen_num":0,"click_num":0})");
  // Level 10 was reported above, when the counter went to 3. Now the cap of ten stops it before
  // the milestone is considered.
  s.mgr->LevelComplete(10);
  EXPECT_EQ(s.Running("ReportAction"), 0);
  EXPECT_EQ(s.mgr->behaviorData.level_num, 10);
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(Seen(server).size(), 2u);
}

TEST(GameBehavior, PlayTimeEndsOnceTheStoredTotalPasses1810AndATotalBeyondCountsAs1810) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  struct Case {
    int stored;
    int end;
    std::vector<std::string> reports;
  };
  // A stored total of 1810 counts once more, to 1811, and ends. Larger and wrapped negative totals
  // are taken as 1810 and end the same way. From 1799 the next second is 1800, which reports
  // "time30", and counting goes on to 1811.
  const Case cases[] = {
      {1810, 1811, {}},         {5000, 1811, {}},
      {2147483647, 1811, {}},   // no wrap to a negative count that never ends
      {-2147483648, 1811, {}},  // what such a wrap left stored
      {1799, 1811, {"time30"}},
  };
  size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Start s(server.Url(""), {},
            PaidPlayer([&](eng::Prefs& p) { p.SetInt("game_time", c.stored); }));
    // The limit is 20 seconds of game time. The longest case, from 1799 to 1811, makes twelve
    // counts, the first at once, and so needs about 11 seconds.
    ASSERT_TRUE(s.w.RunUntil([&] { return s.Running("GameTimeCounter") == 0; }, 60 * 20));
    EXPECT_EQ(s.Int("game_time"), c.end);
    s.w.RunSeconds(2);
    EXPECT_EQ(s.Int("game_time"), c.end);
    ASSERT_TRUE(s.Settle());
    const std::vector<Request> seen = Seen(server);
    // Only the requests since the previous case are compared, as the server is shared.
    EXPECT_EQ(Actions({seen.begin() + static_cast<long>(before), seen.end()}), c.reports);
    before = seen.size();
  }
}

TEST(GameBehavior, QueryValuesArePercentEncodedAndComeFromTheAdManagersParameters) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  const std::string host = server.Url("");
  AdParam params = ApkParams();
  // Unencoded, the "&" would end the pkg value and "action=L10" would read as a field of its own.
  params.PuryingPackName = "com.scope shot&action=L10";
  params.PuryingAppID = "";  // keeps the app id the reporter has
  ADMgr* ads = nullptr;
  // The manager is made in `before`, so it is already there when the reporter looks for its
  // parameters.
  Start s(host, {}, [&](AdsWorld& w) { ads = w.MakeManager(params); });
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(s.mgr->adParamScriptObject.get(), ads->adParamSO.get());
  // The reporter keeps the name as given; encoding happens only when a query is built: the space
  // becomes %20, "&" %26 and "=" %3D.
  EXPECT_EQ(s.mgr->packageName, "com.scope shot&action=L10");
  EXPECT_EQ(s.mgr->appId, kAppId);
  ASSERT_TRUE(s.Settle());
  const std::string pkg = "com.scope%20shot%26action%3DL10";
  const std::string id = s.mgr->userUUID;
  EXPECT_EQ(Seen(server),
            (std::vector<Request>{{"/api/", "pkg=" + pkg},
                                  {"/api/index/huawei", ReportQuery(id, "active", pkg)}}));
  EXPECT_TRUE(
      s.quiet.log.Contains("[GameBehavior] Checking package config: " + host + "/api/?pkg=" + pkg));
  EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Request URL: " + host + "/api/index/huawei?" +
                                   ReportQuery(id, "active", pkg)));
}

TEST(GameBehavior, AFailedReportIsLoggedWithItsAddressAndDropped) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  // Only the report path fails. The player is already decided as paid, so no package check is
  // involved.
  ASSERT_TRUE(server.SetReply({{"path", "/api/index/huawei"}, {"status", 404}, {"body", "gone"}}));
  Start s(server.Url(""), {}, PaidPlayer());
  ADMgr::InvokeOnNativeClick();
  ASSERT_TRUE(s.Settle());
  const std::string url = server.Url("/api/index/huawei?") + ReportQuery(s.mgr->userUUID, "click1");
  EXPECT_TRUE(s.quiet.log.Contains("[GameBehavior] Request Failed:\nURL: " + url +
                                       "\nAction: click1\nError: HTTP/1.1 404 Not Found",
                                   eng::LogLevel::Error))
      << s.quiet.log.Text();
  s.w.Frames(3);
  EXPECT_EQ(Seen(server).size(), 1u) << "not retried";
  // The counter keeps the click although its report was lost, so "click1" is not sent again.
  EXPECT_EQ(s.mgr->behaviorData.click_num, 1);
}

TEST(GameBehavior, ADamagedStoredRecordStartsTheCountersAgain) {
  struct Case {
    const char* stored;
    const char* loaded;
    bool damaged;
    int videosAfterOne;
  };
  // One field of the wrong type discards the whole record, including the valid video_num of 2.
  // Absent fields are no damage and read as zero, so a stored 3 becomes 4 after one video.
  const Case cases[] = {
      {"[1,2]", kZeros, true, 1},
      {"not json", kZeros, true, 1},
      {R"({"level_num":"3","video_num":2})", kZeros, true, 1},
      {R"({"video_num":3})", R"({"level_num":0,"video_num":3,"screen_num":0,"click_num":0})", false,
       4},
      {R"({ "click_num" : 4, "level_num": 1 })",
       R"({"level_num":1,"video_num":0,"screen_num":0,"click_num":4})", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A stored decision of 2 keeps the reporter from sending anything, so the address is never
    // contacted.
    Start s("http://127.0.0.1:1", {}, [&](AdsWorld& w) {
      w.prefs->SetInt("ismailiang", 2);
      w.prefs->SetString("behavior_data", c.stored);
    });
    // Read before any event, so the reporter has written the record back while starting: in fixed
    // key order, without spaces, and with zeros for absent fields.
    EXPECT_EQ(s.Text("behavior_data"), c.loaded);
    EXPECT_EQ(s.quiet.log.Contains("behavior_data is damaged", eng::LogLevel::Error), c.damaged);
    ADMgr::InvokeOnRewardFinish();
    s.w.Frames(2);
    EXPECT_EQ(s.mgr->behaviorData.video_num, c.videosAfterOne);
  }
}

TEST(GameBehavior, ASecondReporterRemovesItselfAndAGoneOneIsNeverCalled) {
  Start s("http://127.0.0.1:1", {}, [](AdsWorld& w) { w.prefs->SetInt("ismailiang", 2); });
  // Taken as a baseline, so the checks hold whatever else has subscribed to the event.
  const int subscribed = ADMgr::OnRewardFinish->count();
  eng::GameObject* second = s.w.world.CreateObject("Second");
  second->AddComponent<GameBehaviorMgr>();
  // Destruction takes effect with the frame, so the object is looked up only afterwards.
  s.w.Frame();
  EXPECT_EQ(s.w.world.Find("Second"), nullptr);
  EXPECT_EQ(GameBehaviorMgr::Instance.get(), s.mgr);
  // The second reporter must leave no subscription behind, or each video would be counted twice.
  EXPECT_EQ(ADMgr::OnRewardFinish->count(), subscribed);

  eng::Destroy(s.mgr->gameObject());
  s.w.Frame();
  EXPECT_FALSE(GameBehaviorMgr::Instance);
  EXPECT_EQ(ADMgr::OnRewardFinish->count(), subscribed - 1);
  ADMgr::InvokeOnRewardFinish();
  ADMgr::InvokeOnNativeShow();
  // The two events above reach nobody, so the stored record keeps the zeros it had at the start.
  EXPECT_EQ(s.Text("behavior_data"), kZeros);
}

// Without HTTP the check decides nothing; without a preferences store nothing is counted.
TEST(GameBehavior, MissingServicesAreLoggedAndNothingBreaks) {
  QuietLog quiet;
  for (const bool withPrefs : {true, false}) {
    SCOPED_TRACE(withPrefs ? "no HTTP" : "no preferences");
    // Built by hand because AdsWorld installs both HTTP and preferences, while each pass here
    // leaves out one of them.
    eng::World world({AssetsRoot(), 1});
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::None();
    recipe.services.routines = true;
    recipe.services.prefs = withPrefs;
    recipe.services.http = !withPrefs;
    recipe.memoryPrefs = true;
    ASSERT_TRUE(runtime::Install(world, recipe));
    // Drops the lines of the installation and of the previous pass, since one log serves both.
    quiet.log.Clear();
    auto* mgr = world.CreateObject("GameBehaviorMgr")->AddComponent<GameBehaviorMgr>();
    world.RunFrames(3, 1.0 / 60.0);
    mgr->LevelComplete(1);
    ADMgr::InvokeOnRewardFinish();
    world.RunFrames(3, 1.0 / 60.0);
    if (withPrefs) {
      auto* prefs = world.service<eng::Prefs>();
      EXPECT_TRUE(quiet.log.Contains("[GameBehavior] no HTTP service", eng::LogLevel::Error));
      // With no answer there is no decision, so the key stays absent and is not set to "not paid".
      // The id is still made and levels still count.
      EXPECT_FALSE(prefs->HasKey("ismailiang"));
      EXPECT_EQ(prefs->GetString("user_uuid").size(), 16u);
      EXPECT_EQ(mgr->behaviorData.level_num, 1);
    } else {
      EXPECT_TRUE(
          quiet.log.Contains("[GameBehavior] no preferences store", eng::LogLevel::Warning));
      // With nowhere to store them, the level and the video above leave the counters at their
      // defaults.
      EXPECT_EQ(mgr->behaviorData, BehaviorData{});
    }
  }
}

}  // namespace

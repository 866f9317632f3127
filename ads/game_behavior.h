#pragma once
/// Behaviour reporting: the play behaviour of players who came through paid user acquisition,
/// sent to a reporting service as HTTP GETs.
///
/// One `GameBehaviorMgr` lives for the whole run (placed in the start-up scene; its object
/// survives scene loads). At creation it initialises, in this order:
///
/// | step               | what it does                                                        |
/// |--------------------|---------------------------------------------------------------------|
/// | InitUUID           | "user_uuid": made once (16 characters of `CHARS`), then kept        |
/// | LoadBehaviorData   | "behavior_data" read into `behaviorData` and written back           |
/// | OnInit             | `packageName` and `appId` from the first ad-parameter record        |
/// | CheckIsBuyUser     | "ismailiang" 2: nothing more; 1: `IndexRes`; absent: package check  |
/// | subscriptions      | `VideoComplete`, `AdShow`, `AdClick` to the ad manager's            |
/// |                    | `OnRewardFinish`, `OnNativeShow`, `OnNativeClick`                   |
///
/// The package check asks `baseUrl` + "?pkg=<package>" once per installation; a reply with
/// "code" 1 marks a paid-acquisition player ("ismailiang" 1), any other code, an HTTP error or
/// no network marks the installation as not paid for good ("ismailiang" 2). A reply that is not
/// JSON (or has no integer "code") decides nothing: the next start asks again.
///
/// Only for a paid-acquisition player are reports sent ("active" once, play-time and advert
/// milestones, level milestones) to `actionUrl` +
/// "?pkg=<package>&imei=<id>&oaid=<id>&action=<action>&APPID=<app id>", every value
/// percent-encoded (plain values are sent as they are). Counters are kept either way:
///
/// | operation       | counter    | counts while | reports                                        |
/// |-----------------|------------|--------------|------------------------------------------------|
/// | LevelComplete   | level_num  | ≤ 9          | "L<level>" for levels 1, 2, 4, 6, 8, 10         |
/// | VideoComplete   | video_num  | ≤ 4          | "show1" .. "show5"                             |
/// | AdShow          | screen_num | ≤ 21         | "screen<n>" for n 4, 6, 8, 10, 14, 18, 22      |
/// | AdClick         | click_num  | ≤ 4          | "click1" .. "click5"                           |
///
/// Play time: one second of game time is added to "game_time" per second while the routine
/// runs; at 60, 300, 600, ... 1800 counted seconds it reports "time1", "time5", ... "time30";
/// it ends once the total passes 1810. A stored total beyond 1810 (or below 0) counts as 1810,
/// so that count ends at once with 1811 stored.
///
/// Every write to the preferences store is committed at once (Prefs::Save). The reporting
/// service's host is the setting "ads.behavior_url" (default the local server,
/// "http://127.0.0.1:18080"). Failed reports are logged and dropped, never retried.
///
/// Everything runs on the main thread; the check, the play time and every report are waiting
/// routines on the component, so they end with it. Without a preferences store the component
/// only warns: nothing is counted or reported.

#include <string>
#include <string_view>

#include "ads/ad_param.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"
#include "framework/per_world.h"

namespace eng {
class Prefs;
}

/// The persistent counters of the reports.
struct BehaviorData {
  int level_num = 0;
  int video_num = 0;
  int screen_num = 0;
  int click_num = 0;

  /// One compact JSON object with the four members in declaration order, e.g.
  /// {"level_num":0,"video_num":0,"screen_num":0,"click_num":0}.
  std::string ToJson() const;
  /// Reads a JSON object; members it lacks are 0. False (and `out` untouched) when the text is
  /// not a JSON object or a member is not an integer that fits an int.
  static bool FromJson(std::string_view text, BehaviorData& out);

  friend bool operator==(const BehaviorData&, const BehaviorData&) = default;
};

/// The reply of the package check. Only `code` is used.
struct JsonResponse {
  int code = 0;
  int status = 0;

  /// False when `body` is not a JSON object with an integer "code" ("status" is optional).
  static bool FromJson(std::string_view body, JsonResponse& out);
};

class GameBehaviorMgr : public eng::Component {
  ENGINE_COMPONENT(GameBehaviorMgr, eng::Component)

 public:
  static constexpr const char* UUID_KEY = "user_uuid";
  static constexpr const char* BEHAVIOR_DATA_KEY = "behavior_data";
  static constexpr const char* GAME_TIME_KEY = "game_time";
  static constexpr const char* ACTIVE_KEY = "is_active";
  static constexpr const char* IS_MAILAING_KEY = "ismailiang";
  static constexpr std::string_view CHARS =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr int UUID_LENGTH = 16;
  /// The last play-time total (seconds) after which the counter still goes on.
  static constexpr int kGameTimeEnd = 1810;

  /// The one live instance of the current World; absent before the first is created and after
  /// it is destroyed.
  static inline fw::PerWorld<eng::Ref<GameBehaviorMgr>> Instance;

  // Fields -------------------------------------------------------------------------------------
  /// Package name sent as "pkg" (may be set in the scene; `OnInit` takes the parameters' one).
  std::string packageName = "com.qpn.wrtzk.xyx.huawei";
  /// Store app id sent as "APPID" (may be set in the scene; `OnInit` takes the parameters' one).
  std::string appId = "C583716246";
  BehaviorData behaviorData;
  /// The installation's user id (empty until `InitUUID`).
  std::string userUUID;
  /// This player came through paid acquisition.
  bool isBuyUser = false;
  /// Where `OnInit` read the package name and app id.
  eng::Ref<QVN::ADFrame::AdParamScriptObject> adParamScriptObject;

  /// The package check address: the service host + "/api/".
  std::string baseUrl() const;
  /// The report address: the service host + "/api/index/huawei".
  std::string actionUrl() const;

  // Events -------------------------------------------------------------------------------------
  /// A level (numbered as the player sees it, from 1) was completed.
  void LevelComplete(int level);
  /// A rewarded video was watched to the end.
  void VideoComplete();
  /// A native advert was shown.
  void AdShow();
  /// A native advert was clicked.
  void AdClick();

  /// Takes the ad manager's parameter asset (the one it loads, "广告参数SO", when no manager is
  /// live yet) and from its first record `PuryingPackName` and `PuryingAppID`; empty values
  /// keep the current ones.
  void OnInit();
  /// Sends one report (only for a paid-acquisition player).
  eng::Routine ReportAction(std::string action);

  // Steps --------------------------------------------------------------------------------------
  /// 16 characters of `CHARS` from a generator seeded from the clock.
  static std::string GenerateUUID();
  void InitUUID();
  void LoadBehaviorData();
  void SaveBehaviorData();
  void CheckIsBuyUser();
  eng::Routine CheckPackageConfig();
  void IndexRes();
  eng::Routine GameTimeCounter();
  void UserActiveReport();

  /// Becomes `Instance` and initialises; a second instance destroys its own object.
  void Awake() override;
  /// Unsubscribes from the ad manager's events (`Instance` reads as absent once it is doomed).
  void OnDestroy() override;

 private:
  eng::Prefs* prefs() const;
  /// The reporting service's scheme and host (the setting "ads.behavior_url").
  std::string serviceHost() const;
  /// Starts `ReportAction(action)` as a routine of its own.
  void Report(std::string action);

  bool subscribed_ = false;
};

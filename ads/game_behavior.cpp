#include "ads/game_behavior.h"

#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "ads/ad_limit.h"
#include "ads/ad_mgr.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/prefs/prefs.h"
#include "engine/settings/settings.h"

ENGINE_REGISTER(GameBehaviorMgr)

namespace {

using QVN::ADFrame::ADMgr;
using QVN::ADFrame::AdParamScriptObject;
using QVN::ADFrame::EncodeQueryValue;

const eng::Setting<std::string> kBehaviorUrl{
    "ads.behavior_url", "http://127.0.0.1:18080",
    "scheme and host of the behaviour reporting service (its paths /api/ and /api/index/huawei "
    "are added)"};

constexpr const char* kLog = "[GameBehavior] ";

/// Play-time totals before the increment that reach a milestone (59 → time1, ...).
constexpr std::array<int, 7> kTimeMilestones = {59, 299, 599, 899, 1199, 1499, 1799};
// Compared with the level number passed to LevelComplete, not with the level_num counter.
constexpr std::array<int, 6> kLevelMilestones = {1, 2, 4, 6, 8, 10};
// Compared with screen_num after its increment, unlike the play-time list.
constexpr std::array<int, 7> kScreenMilestones = {4, 6, 8, 10, 14, 18, 22};

template <size_t N>
bool OneOf(const std::array<int, N>& list, int v) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

/// Reads the member `key` into `out` when it is there (`present`). False when it is there but
/// not an integer that fits an int.
bool ReadInt(const nlohmann::json& o, const char* key, int& out, bool& present) {
  auto it = o.find(key);
  present = it != o.end();
  if (!present) return true;
  // A value such as 3.0, "3" or true is refused too, with `present` already set to true.
  if (!it->is_number_integer()) return false;
  // nlohmann keeps non-negative parsed integers as unsigned. Read as signed, 18446744073709551615
  // would become -1 and pass the range test below, so this case is checked separately.
  if (it->is_number_unsigned()) {
    const auto v = it->get<unsigned long long>();
    if (v > static_cast<unsigned long long>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  const auto v = it->get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// Records ----------------------------------------------------------------------------------------

std::string BehaviorData::ToJson() const {
  return "{\"level_num\":" + std::to_string(level_num) +
         ",\"video_num\":" + std::to_string(video_num) +
         ",\"screen_num\":" + std::to_string(screen_num) +
         ",\"click_num\":" + std::to_string(click_num) + "}";
}

bool BehaviorData::FromJson(std::string_view text, BehaviorData& out) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  BehaviorData d;
  bool present = false;
  if (!ReadInt(j, "level_num", d.level_num, present) ||
      !ReadInt(j, "video_num", d.video_num, present) ||
      !ReadInt(j, "screen_num", d.screen_num, present) ||
      !ReadInt(j, "click_num", d.click_num, present))
    return false;
  out = d;
  return true;
}

bool JsonResponse::FromJson(std::string_view body, JsonResponse& out) {
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  JsonResponse r;
  bool hasCode = false, hasStatus = false;
  // ReadInt also returns true for a missing member, so hasCode has to be tested as well.
  if (!ReadInt(j, "code", r.code, hasCode) || !hasCode) return false;
  // A malformed status does not reject the reply: {"code":1,"status":"ok"} gives code 1 and status
  // 0.
  if (!ReadInt(j, "status", r.status, hasStatus)) r.status = 0;
  out = r;
  return true;
}

// Component --------------------------------------------------------------------------------------

void GameBehaviorMgr::Reflect(eng::TypeBuilder<GameBehaviorMgr>& t) {
  t.Field("packageName", &GameBehaviorMgr::packageName)
      .Field("appId", &GameBehaviorMgr::appId)
      .Field("adParamScriptObject", &GameBehaviorMgr::adParamScriptObject)
      .Method("LevelComplete", &GameBehaviorMgr::LevelComplete)
      .Method("VideoComplete", &GameBehaviorMgr::VideoComplete)
      .Method("AdShow", &GameBehaviorMgr::AdShow)
      .Method("AdClick", &GameBehaviorMgr::AdClick)
      .Method("OnInit", &GameBehaviorMgr::OnInit);
  // ReportAction returns a Routine, so it is registered through RoutineOperation and not as a
  // plain Method.
  eng::RoutineOperation(t, "ReportAction", &GameBehaviorMgr::ReportAction);
}

eng::Prefs* GameBehaviorMgr::prefs() const {
  return world().service<eng::Prefs>();
}

std::string GameBehaviorMgr::serviceHost() const {
  const eng::Settings* s = world().service<eng::Settings>();
  // Without a settings service the declared default host is used.
  return s ? s->Get(kBehaviorUrl) : kBehaviorUrl.defaultValue();
}

std::string GameBehaviorMgr::baseUrl() const {
  return serviceHost() + "/api/";
}

std::string GameBehaviorMgr::actionUrl() const {
  return serviceHost() + "/api/index/huawei";
}

void GameBehaviorMgr::Awake() {
  // A duplicate leaves before it loads or subscribes to anything, so destroying it does not
  // disturb the first instance.
  if (Instance && Instance.get() != this) {
    eng::Destroy(gameObject());
    return;
  }
  Instance = this;
  world().DontDestroyOnLoad(gameObject());

  // Instance is already set here, so callers can still reach this object; the event handlers then
  // return at their own prefs() test.
  if (!prefs()) {
    eng::log::Warning(std::string(kLog) + "no preferences store: nothing is counted or reported");
    return;
  }
  // The id, counters and package name must be in place before CheckIsBuyUser, because a stored
  // decision of 1 starts the "active" report at once and its URL contains the id and the package
  // name.
  InitUUID();
  LoadBehaviorData();
  // The package name of the check comes from the ad parameters.
  OnInit();
  CheckIsBuyUser();
  ADMgr::OnRewardFinish += fw::EventAction<>(this, &GameBehaviorMgr::VideoComplete);
  ADMgr::OnNativeShow += fw::EventAction<>(this, &GameBehaviorMgr::AdShow);
  ADMgr::OnNativeClick += fw::EventAction<>(this, &GameBehaviorMgr::AdClick);
  subscribed_ = true;
}

void GameBehaviorMgr::OnDestroy() {
  // The flag is false for a duplicate or an instance without a store, which never subscribed. Each
  // removal passes an action built from the same object and method as the one added in Awake.
  if (subscribed_) {
    ADMgr::OnRewardFinish -= fw::EventAction<>(this, &GameBehaviorMgr::VideoComplete);
    ADMgr::OnNativeShow -= fw::EventAction<>(this, &GameBehaviorMgr::AdShow);
    ADMgr::OnNativeClick -= fw::EventAction<>(this, &GameBehaviorMgr::AdClick);
    subscribed_ = false;
  }
  // `Instance` reads as absent from the moment this one is doomed.
}

// Initialisation ---------------------------------------------------------------------------------

std::string GameBehaviorMgr::GenerateUUID() {
  eng::Random random(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::string id;
  id.reserve(UUID_LENGTH);
  for (int i = 0; i < UUID_LENGTH; ++i)
    id += CHARS[static_cast<size_t>(random.Range(0, static_cast<int>(CHARS.size())))];
  return id;
}

void GameBehaviorMgr::InitUUID() {
  eng::Prefs* store = prefs();
  if (!store) return;
  std::string id = store->GetString(UUID_KEY, "");
  // Empty stands for absent, so an empty stored id is replaced as well.
  if (id.empty()) {
    id = GenerateUUID();
    store->SetString(UUID_KEY, id);
    store->Save();
    eng::log::Info(std::string(kLog) + "Generated new UUID: " + id);
  } else {
    eng::log::Info(std::string(kLog) + "Loaded existing UUID: " + id);
  }
  userUUID = id;
}

void GameBehaviorMgr::LoadBehaviorData() {
  eng::Prefs* store = prefs();
  if (!store) return;
  const std::string text = store->GetString(BEHAVIOR_DATA_KEY, "");
  if (!text.empty() && !BehaviorData::FromJson(text, behaviorData)) {
    // A damaged record must not stop the game: the counters start again.
    eng::log::Error(std::string(kLog) +
                    "stored behavior_data is damaged, counters start from 0: " + text);
    behaviorData = BehaviorData{};
  }
  SaveBehaviorData();
}

void GameBehaviorMgr::SaveBehaviorData() {
  eng::Prefs* store = prefs();
  if (!store) return;
  store->SetString(BEHAVIOR_DATA_KEY, behaviorData.ToJson());
  store->Save();
}

void GameBehaviorMgr::OnInit() {
  AdParamScriptObject* asset = nullptr;
  if (ADMgr* mgr = world().FindObjectOfType<ADMgr>()) asset = mgr->adParamSO.get();
  if (!asset) {
    // The asset store keeps one copy per resource: this is the asset the manager will use.
    std::string error;
    asset = QVN::ADFrame::LoadAdParamAsset(world().assets(), error);
    if (!error.empty()) eng::log::Error(error);
  }
  adParamScriptObject = asset;
  const QVN::ADFrame::AdParam* p = asset ? asset->GetAdParam(0) : nullptr;
  if (!p) {
    eng::log::Warning(std::string(kLog) + "no ad parameters: package " + packageName + ", app id " +
                      appId + " are kept");
    return;
  }
  if (!p->PuryingPackName.empty()) packageName = p->PuryingPackName;
  if (!p->PuryingAppID.empty()) appId = p->PuryingAppID;
}

void GameBehaviorMgr::CheckIsBuyUser() {
  eng::Prefs* store = prefs();
  if (!store) return;
  // -1 stands for no decision. Any stored value other than 1 or 2 also leads to the package check.
  const int decision = store->GetInt(IS_MAILAING_KEY, -1);
  if (decision == 2) {
    isBuyUser = false;
    return;
  }
  if (decision == 1) {
    isBuyUser = true;
    IndexRes();
    return;
  }
  // Events that arrive while the check is waiting are counted, but their reports are skipped
  // because isBuyUser is still false.
  eng::StartRoutine(this, CheckPackageConfig(), "CheckPackageConfig");
}

eng::Routine GameBehaviorMgr::CheckPackageConfig() {
  const std::string url = baseUrl() + "?" + "pkg=" + EncodeQueryValue(packageName);
  eng::log::Info(std::string(kLog) + "Checking package config: " + url);
  eng::Http* http = world().service<eng::Http>();
  if (!http) {
    // No HTTP on this platform: nothing is decided, the next start asks again.
    eng::log::Error(std::string(kLog) + "no HTTP service, the package check cannot run");
    co_return;
  }
  std::shared_ptr<eng::HttpRequest> request = http->Get(url);
  co_await request;
  eng::Prefs* store = prefs();
  if (!store) co_return;
  if (request->result() != eng::HttpResult::Success) {
    eng::log::Error(std::string(kLog) +
                    "Package config check failed: " + eng::log::Excerpt(request->error()));
    store->SetInt(IS_MAILAING_KEY, 2);
    isBuyUser = false;
    store->Save();
  } else {
    const std::string& body = request->body();
    eng::log::Info(std::string(kLog) + "Package config response: " + eng::log::Excerpt(body));
    JsonResponse response;
    if (!JsonResponse::FromJson(body, response)) {
      // No decision: nothing is stored and the next start checks again.
      eng::log::Error(std::string(kLog) +
                      "Package config response is not JSON with an integer \"code\"");
      co_return;
    }
    isBuyUser = response.code == 1;
    store->SetInt(IS_MAILAING_KEY, isBuyUser ? 1 : 2);
    store->Save();
  }
  IndexRes();
}

// Must run at most once per run, since each call for a buy user starts another GameTimeCounter and
// two of them would count time twice as fast. The stored decision and the package check are
// alternative paths to it.
void GameBehaviorMgr::IndexRes() {
  LoadBehaviorData();
  eng::log::Info(std::string(kLog) + "IsBuyUser: " + (isBuyUser ? "True" : "False"));
  if (!isBuyUser) return;
  eng::StartRoutine(this, GameTimeCounter(), "GameTimeCounter");
  UserActiveReport();
}

void GameBehaviorMgr::UserActiveReport() {
  eng::Prefs* store = prefs();
  if (!store || store->GetInt(ACTIVE_KEY, 0) == 1) return;
  Report("active");
  // Set once the report has been started, without waiting for its outcome, so "active" is started
  // once per installation.
  store->SetInt(ACTIVE_KEY, 1);
  store->Save();
}

eng::Routine GameBehaviorMgr::GameTimeCounter() {
  for (;;) {
    eng::Prefs* store = prefs();
    if (!store) co_return;
    // A total beyond the end counts as the end, so the count can never run past it (and wrap);
    // a negative one is what an earlier wrap left behind, and counts as the end too.
    const int stored = store->GetInt(GAME_TIME_KEY, 0);
    const int t = stored < 0 || stored > kGameTimeEnd ? kGameTimeEnd : stored;
    store->SetInt(GAME_TIME_KEY, t + 1);
    store->Save();
    if (OneOf(kTimeMilestones, t))
      Report("time" + std::to_string((t + 1) / 60));
    else if (t + 1 > kGameTimeEnd)
      co_return;
    co_await eng::WaitSeconds(1);
  }
}

// Events -----------------------------------------------------------------------------------------

void GameBehaviorMgr::LevelComplete(int level) {
  // The limit looks at the count before the increment, so the tenth call is the last one counted
  // and later calls report nothing. The report depends on the argument: with level_num 3 and level
  // 8, the counter becomes 4 and "L8" is sent.
  if (!prefs() || behaviorData.level_num > 9) return;
  ++behaviorData.level_num;
  SaveBehaviorData();
  if (OneOf(kLevelMilestones, level)) Report("L" + std::to_string(level));
}

void GameBehaviorMgr::VideoComplete() {
  // A count of 4 still passes, becomes 5 and sends "show5"; after that the method returns here.
  if (!prefs() || behaviorData.video_num > 4) return;
  ++behaviorData.video_num;
  SaveBehaviorData();
  Report("show" + std::to_string(behaviorData.video_num));
}

void GameBehaviorMgr::AdShow() {
  if (!prefs() || behaviorData.screen_num > 21) return;
  ++behaviorData.screen_num;
  SaveBehaviorData();
  if (OneOf(kScreenMilestones, behaviorData.screen_num))
    Report("screen" + std::to_string(behaviorData.screen_num));
}

void GameBehaviorMgr::AdClick() {
  // Same limit as for videos: the fifth click is the last one counted and reported.
  if (!prefs() || behaviorData.click_num > 4) return;
  ++behaviorData.click_num;
  SaveBehaviorData();
  Report("click" + std::to_string(behaviorData.click_num));
}

// Reports ----------------------------------------------------------------------------------------

void GameBehaviorMgr::Report(std::string action) {
  // A separate routine per report lets the event handler return at once, and several reports may
  // be waiting together.
  eng::StartRoutine(this, ReportAction(std::move(action)), "ReportAction");
}

eng::Routine GameBehaviorMgr::ReportAction(std::string action) {
  if (!isBuyUser) {
    eng::log::Info(std::string(kLog) + "Not a buy user, skip reporting");
    co_return;
  }
  const std::string url =
      actionUrl() + "?" + "pkg=" + EncodeQueryValue(packageName) +
      "&imei=" + EncodeQueryValue(userUUID) + "&oaid=" + EncodeQueryValue(userUUID) +
      "&action=" + EncodeQueryValue(action) + "&APPID=" + EncodeQueryValue(appId);
  eng::log::Info(std::string(kLog) + "Request URL: " + url);
  eng::Http* http = world().service<eng::Http>();
  if (!http) {
    eng::log::Error(std::string(kLog) + "no HTTP service, the report " + action + " is dropped");
    co_return;
  }
  std::shared_ptr<eng::HttpRequest> request = http->Get(url);
  co_await request;
  if (request->result() != eng::HttpResult::Success)
    eng::log::Error(std::string(kLog) + "Request Failed:\nURL: " + url + "\nAction: " + action +
                    "\nError: " + eng::log::Excerpt(request->error()));
  else
    eng::log::Info(std::string(kLog) + "Request Success:\nURL: " + url + "\nAction: " + action +
                   "\nResponse: " + eng::log::Excerpt(request->body()));
}

#pragma once
// A running game for the advertising tests: a World from the game's recipe with the services
// the adverts use (settings, HTTP, routines, delayed calls, in-memory preferences, scripted
// input, a small headless renderer, the native part played by the desktop stand-in, the advert
// port behind the level manager), the start-up scene with the entry
// and its channel components kept across scene changes, and the reported channel. The assets
// folder holds the game's assets and, under "Fixtures/", the small scenes of these tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/ad_mgr.h"
#include "ads/ad_param.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/settings/settings.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/platform_message.h"
#include "runtime/recipe.h"
#include "tests/support/merged_assets.h"

namespace adstest {

using namespace QVN::ADFrame;

/// The game's assets plus "Fixtures/" as links, in a folder of this process.
inline std::string AssetsRoot() {
  return testsupport::MergedAssetsRoot("ads", SCOPESHOT_FIXTURES);
}

/// A local date-time as a wall-clock moment.
inline std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi,
                                                       int s = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

/// A parameter record for the Android package adapter with one unit of each kind.
inline AdParam ApkParams(Platform platform = Platform::HuaweiApk) {
  AdParam p;
  p.adName = "test";
  p.platform = platform;
  p.BannerIDS = {"banner-1"};
  p.RewardVideoIDS = {"reward-1"};
  p.OtherNativeIDS = {"other-1"};
  p.PauseNativeIDS = {"pause-1"};
  p.ResultNativeIDS = {"result-1"};
  // No blocking moment by default.
  p.AdLimitPara.limitTime = SerializableDateTime(2000, 1, 1);
  return p;
}

constexpr int kScreenW = 180;
constexpr int kScreenH = 320;

struct WorldOptions {
  /// The channel the native part reports (PlatformMessage::mChannel).
  int channel = PlatformMessage::PLATFORM_HUAWEI;
  /// Settings given as "key=value".
  std::vector<std::string> settings;
  /// The stand-in; absent: no native part.
  std::optional<desktop::NativeStandInConfig> standIn = desktop::NativeStandInConfig{};
  /// The scene list after the start-up scene: resource paths under Fixtures/Scenes.
  std::vector<std::pair<std::string, std::string>> scenes;
  std::string assetsRoot = AssetsRoot();
  /// Where the scene files are, in the assets folder.
  std::string scenesFolder = "Fixtures/Scenes/";
  /// The headless screen, pixels.
  int screenWidth = kScreenW;
  int screenHeight = kScreenH;
  /// The interface service (canvases, pointer events, window animators).
  bool ui = false;
  /// The preferences store's file; empty: in memory. The same file in a later World is the
  /// next start of the same installation.
  std::string prefsPath;
};

class AdsWorld {
 public:
  explicit AdsWorld(WorldOptions o = {}) : world({o.assetsRoot, 5}) {
    runtime::Recipe recipe;
    if (!o.prefsPath.empty())
      o.settings.push_back(std::string(eng::kPrefsPathKey) + "=" + o.prefsPath);
    for (const std::string& s : o.settings) {
      std::string error;
      EXPECT_TRUE(recipe.settings.SetAssignment(s, error)) << error;
    }
    recipe.services = runtime::ServiceSet::None();
    recipe.services.http = recipe.services.routines = recipe.services.delayedCalls = true;
    recipe.services.prefs = recipe.services.input = recipe.services.native = true;
    recipe.services.renderer = recipe.services.adverts = true;
    recipe.services.ui = o.ui;
    recipe.memoryPrefs = o.prefsPath.empty();
    recipe.scriptedInput = true;
    recipe.screenWidth = o.screenWidth;
    recipe.screenHeight = o.screenHeight;
    recipe.standIn = o.standIn ? runtime::StandIn::Given : runtime::StandIn::None;
    if (o.standIn) {
      recipe.standInConfig = *o.standIn;
      recipe.standInConfig.channel = o.channel;
    }
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    script = installed.script;
    standIn = installed.standIn;
    http = world.service<eng::Http>();
    prefs = world.service<eng::Prefs>();
    input = world.service<eng::Input>();
    native = world.service<eng::Native>();
    std::vector<eng::SceneInfo> list{{"Start", o.scenesFolder + "Start"}};
    for (auto& [name, file] : o.scenes) list.push_back({name, o.scenesFolder + file});
    world.SetSceneList(list);
    EXPECT_TRUE(world.LoadSceneNow(0));
    if (eng::GameObject* sdk = world.Find("SDK")) world.DontDestroyOnLoad(sdk);
    PlatformMessage::mChannel = o.channel;
  }
  ~AdsWorld() { PlatformMessage::mChannel = 0; }

  /// A manager with `params` (and `dates`) set before it initialises.
  ADMgr* MakeManager(const AdParam& params, std::vector<DateInfo> dates = {}) {
    auto asset = std::make_unique<AdParamScriptObject>();
    asset->adParams = {params};
    auto* adopted = static_cast<AdParamScriptObject*>(world.assets().Adopt(std::move(asset)));
    auto datesAsset = std::make_unique<SelectedDatesScriptObject>();
    datesAsset->selectedDates = std::move(dates);
    auto* adoptedDates =
        static_cast<SelectedDatesScriptObject*>(world.assets().Adopt(std::move(datesAsset)));
    eng::GameObject* o = world.CreateObject("ADMgr");
    o->SetActive(false);
    ADMgr* mgr = o->AddComponent<ADMgr>();
    mgr->adParamSO = adopted;
    mgr->selectedDatesSO = adoptedDates;
    o->SetActive(true);
    return mgr;
  }

  void Frame() { world.Frame(1.0 / 60.0); }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
  /// Runs frames for `seconds` of game time (at least one frame).
  void RunSeconds(double seconds) {
    const double end = world.time().timeAsDouble() + seconds;
    do Frame();
    while (world.time().timeAsDouble() < end - 1e-9);
  }
  /// Runs frames until `done` holds; false after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
    for (int n = 0; n < maxFrames; ++n) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  /// Runs frames until `done` holds, pausing a millisecond between frames so that a local
  /// server can answer; false after `seconds` of real time.
  bool RunUntilAnswered(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Taps the centre of `r` in the next two frames.
  void Tap(const desktop::ScreenRect& r) {
    script->Tap(world.time().frameCount() + 1, r.center());
    Frame();
    Frame();
  }
  static eng::Vec2 screen() { return {static_cast<float>(kScreenW), static_cast<float>(kScreenH)}; }

  /// Ids the native part received, in order, and the payloads of one id.
  std::vector<int> SentIds() const {
    std::vector<int> ids;
    if (standIn)
      for (const auto& r : standIn->received()) ids.push_back(r.id);
    return ids;
  }
  std::vector<std::optional<std::string>> Payloads(int id) const {
    std::vector<std::optional<std::string>> out;
    if (standIn)
      for (const auto& r : standIn->received())
        if (r.id == id) out.push_back(r.payload);
    return out;
  }
  int CountSent(int id) const { return static_cast<int>(Payloads(id).size()); }

  eng::World world;
  eng::Http* http = nullptr;
  eng::Prefs* prefs = nullptr;
  eng::Input* input = nullptr;
  eng::ScriptedInput* script = nullptr;
  eng::Native* native = nullptr;
  std::shared_ptr<desktop::NativeStandIn> standIn;
};

/// Mutes the log on stderr for one test and records it.
struct QuietLog {
  QuietLog() : previous(eng::log::SetEchoToStderr(false)) {}
  ~QuietLog() { eng::log::SetEchoToStderr(previous); }
  bool previous;
  eng::LogCapture log;
};

}  // namespace adstest

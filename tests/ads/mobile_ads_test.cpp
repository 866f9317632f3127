// The mobile-ads component against the desktop stand-in for the mobile ads SDK: one manager per
// run, loads and shows of the rewarded video, the interstitial and the banner, the hint that
// goes on to the next level, the debug panel under scripted taps, notifications from another
// thread, and the SDK service's guarantees (handlers of destroyed owners, objects that outlive
// their World).

#include "engine/mobile_ads/mobile_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ads/mobile_ad_manager.h"
#include "ads_world.h"
#include "engine/core/type_builder.h"
#include "engine/panels/panels.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "gameplay/ingamemanager.h"
#include "platform/desktop/mobile_ads_stand_in.h"

using namespace adstest;

namespace {

constexpr int kW = 540;
constexpr int kH = 960;
constexpr int kAdsScene = 0;
constexpr int kFirstLevel = 1;
constexpr int kSecondAdsScene = 4;

/// A World with the services the component uses (the SDK service with its stand-in, scripted
/// input, a headless screen of a phone's size with the interface and panels, in-memory
/// preferences) and the scenes: the component, three levels, a second component.
struct AdsGame {
  explicit AdsGame(std::vector<std::string> settings = {}) : world({AssetsRoot(), 5}) {
    runtime::Recipe recipe;
    settings.insert(settings.begin(), {"mobile_ads.load_delay=0.5", "mobile_ads.video_seconds=1"});
    for (const std::string& s : settings) {
      std::string error;
      EXPECT_TRUE(recipe.settings.SetAssignment(s, error)) << error;
    }
    recipe.services = runtime::ServiceSet::None();
    recipe.services.routines = recipe.services.delayedCalls = recipe.services.prefs = true;
    recipe.services.input = recipe.services.mobileAds = recipe.services.renderer = true;
    recipe.services.ui = recipe.services.panels = true;
    recipe.memoryPrefs = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = kW;
    recipe.screenHeight = kH;
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    script = installed.script;
    standIn = installed.mobileAds;
    world.SetSceneList({{"Ads", "Fixtures/Scenes/MobileAds"},
                        {"Level1", "Fixtures/Scenes/Level"},
                        {"Level2", "Fixtures/Scenes/Level"},
                        {"Level3", "Fixtures/Scenes/Level"},
                        {"SecondAds", "Fixtures/Scenes/MobileAdsSecond"}});
    EXPECT_TRUE(world.LoadSceneNow(kAdsScene));
  }

  AdManager* manager() const { return AdManager::instance.get(); }
  int scene() { return world.activeScene().buildIndex(); }
  void Frames(int n) { world.RunFrames(n); }
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) world.Frame(1.0 / 60.0);
    return done();
  }
  /// Runs frames until `done` holds, pausing a millisecond of real time between frames so that
  /// another thread can post; false after `seconds` of real time.
  bool RunUntilPaced(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool LoadsDone() {
    return RunUntil([&] { return standIn->pendingLoads() == 0; });
  }
  /// Runs the first frame and waits for the start's loads.
  void Start() {
    Frames(1);
    ASSERT_TRUE(LoadsDone());
  }
  int Calls(std::string_view prefix) const {
    return static_cast<int>(
        std::count_if(standIn->calls().begin(), standIn->calls().end(),
                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  /// A tap at (x, y) pixels from the top left, with the pointer moved there a frame before.
  void TapTopLeft(float x, float y) {
    const eng::Vec2 p{x, kH - 1 - y};
    const int64_t now = world.time().frameCount();
    script->PointerMove(now + 1, p).Tap(now + 2, p);
    Frames(4);
  }
  void Tap(const desktop::ScreenRect& r) {
    const int64_t now = world.time().frameCount();
    script->PointerMove(now + 1, r.center()).Tap(now + 2, r.center());
    Frames(4);
  }
  /// Shows the loaded video and waits for it to end by itself.
  void WatchVideo() {
    manager()->showRewardVideo();
    ASSERT_TRUE(standIn->videoShowing());
    ASSERT_TRUE(RunUntil([&] { return !standIn->videoShowing(); }));
    Frames(2);  // the notices, then the scene switch at the end of the frame
  }
  static eng::Vec2 screen() { return {static_cast<float>(kW), static_cast<float>(kH)}; }

  QuietLog quiet;
  eng::World world;
  eng::ScriptedInput* script = nullptr;
  std::shared_ptr<desktop::MobileAdsStandIn> standIn;
};

TEST(AdManager, AdManagerInASecondSceneIsDestroyedAtOnce) {
  AdsGame g;
  ASSERT_NE(g.standIn, nullptr);
  AdManager* first = g.manager();
  ASSERT_NE(first, nullptr);
  g.Start();
  EXPECT_EQ(first->gameObject()->name(), "AdManager");
  EXPECT_EQ(g.standIn->calls(),
            (std::vector<std::string>{"LoadRewardedVideo 1 video-unit",
                                      "CreateInterstitial 2 interstitial-unit", "Load 2",
                                      "CreateBanner 3 banner-unit 320x50 bottom", "Load 3"}));

  ASSERT_TRUE(g.world.LoadSceneNow(kSecondAdsScene));
  // Right after the load, before any frame: the second object, its other component and its
  // child are gone; the first manager is kept.
  EXPECT_EQ(g.world.Find("SecondAds"), nullptr);
  EXPECT_EQ(g.world.Find("SecondAds/Child"), nullptr);
  EXPECT_EQ(g.world.FindObjectOfType<eng::ui::Canvas>(), nullptr);
  EXPECT_EQ(g.world.FindObjectsOfType<AdManager>(), std::vector<AdManager*>{first});
  EXPECT_EQ(g.manager(), first);
  g.Frames(3);
  EXPECT_EQ(g.standIn->calls().size(), 5u) << "the second manager never started";
  EXPECT_EQ(g.world.FindObjectsOfType<AdManager>(), std::vector<AdManager*>{first});
}

TEST(AdManager,
     ShowRewardVideoWithNoVideoLoadedStartsALoadAndShowsNothingASecondCallAfterTheLoadShowsIt) {
  AdsGame g({"mobile_ads.fail_loads=video"});
  g.Start();
  ASSERT_FALSE(g.manager()->rewardBasedVideo->IsLoaded()) << "the start's load failed";
  g.standIn->config().failVideoLoads = false;

  g.manager()->showRewardVideo();
  EXPECT_EQ(g.Calls("LoadRewardedVideo 1 video-unit"), 2);
  EXPECT_EQ(g.Calls("Show"), 0);
  EXPECT_FALSE(g.standIn->videoShowing());
  g.Frames(10);  // half-way through the load
  g.manager()->showRewardVideo();
  EXPECT_FALSE(g.standIn->videoShowing());
  ASSERT_TRUE(g.LoadsDone());

  g.manager()->showRewardVideo();
  EXPECT_TRUE(g.standIn->videoShowing());
  EXPECT_EQ(g.Calls("Show 1"), 1);
  EXPECT_FALSE(g.manager()->rewardBasedVideo->IsLoaded()) << "a shown video is used up";
  EXPECT_EQ(g.Calls("LoadRewardedVideo"), 3);
}

TEST(AdManager, WithHintSetTheFirstRewardMovesToTheNextLevelLaterRewardsOnlyLog) {
  AdsGame g;
  g.manager()->Hint = true;
  g.Start();
  ASSERT_TRUE(g.world.LoadSceneNow(kFirstLevel));
  g.WatchVideo();
  EXPECT_EQ(g.quiet.log.Count("User rewarded with: 10 coins"), 1);
  EXPECT_FALSE(g.manager()->Hint);
  EXPECT_EQ(g.scene(), kFirstLevel + 1);
  EXPECT_NE(g.world.FindObjectOfType<gameplay::Ingamemanager>(), nullptr);

  for (int i = 0; i < 2; ++i) {
    g.manager()->showRewardVideo();  // loads again
    ASSERT_TRUE(g.LoadsDone());
    g.WatchVideo();
  }
  EXPECT_EQ(g.quiet.log.Count("User rewarded with: 10 coins"), 3);
  EXPECT_EQ(g.scene(), kFirstLevel + 1);
}

// Every way the video's first notification can clear the hint without moving on.
TEST(AdManager, AVideoClosedBeforeItsRewardClearsHint) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    bool closeEarly;
    int scene;  // where the video is watched
    int rewardLines;
  };
  const Case cases[] = {
      {"closed reported before the reward",
       {"mobile_ads.reward_order=closed_first"},
       false,
       kFirstLevel,
       1},
      {"closed before the end", {}, true, kFirstLevel, 0},
      {"rewarded with no level manager in the scene", {}, false, kAdsScene, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsGame g(c.settings);
    g.manager()->Hint = true;
    g.Start();
    if (c.scene != kAdsScene) {
      ASSERT_TRUE(g.world.LoadSceneNow(c.scene));
    }
    g.manager()->showRewardVideo();
    ASSERT_TRUE(g.standIn->videoShowing());
    if (c.closeEarly) {
      g.Frames(10);
      g.Tap(desktop::MobileAdsStandIn::VideoCloseButton(AdsGame::screen()));
      EXPECT_FALSE(g.standIn->videoShowing());
    }
    ASSERT_TRUE(g.RunUntil([&] { return !g.standIn->videoShowing(); }));
    g.Frames(3);
    EXPECT_FALSE(g.manager()->Hint);
    EXPECT_EQ(g.quiet.log.Count("User rewarded with: "), c.rewardLines);
    EXPECT_EQ(g.scene(), c.scene);
  }
}

TEST(AdManager, AShownInterstitialIsReplacedByTheNextCallAndShownByTheOneAfter) {
  AdsGame g;
  g.Start();
  g.manager()->showInterstitial();
  ASSERT_TRUE(g.standIn->interstitialShowing());
  g.Frames(1);
  EXPECT_EQ(g.quiet.log.Count("OnAdLoaded event received."), 1) << "opening";
  g.Tap(desktop::MobileAdsStandIn::InterstitialCloseButton(AdsGame::screen()));
  EXPECT_FALSE(g.standIn->interstitialShowing());
  EXPECT_EQ(g.quiet.log.Count("OnAdLoaded event received."), 2) << "closed";

  // Shown once: the next call makes and loads a new one (the old one is let go), the one
  // after the load shows it.
  g.manager()->showInterstitial();
  EXPECT_FALSE(g.standIn->interstitialShowing());
  EXPECT_EQ(g.Calls("CreateInterstitial 4 interstitial-unit"), 1);
  EXPECT_EQ(g.Calls("Release 2"), 1);
  ASSERT_TRUE(g.LoadsDone());
  g.manager()->showInterstitial();
  EXPECT_TRUE(g.standIn->interstitialShowing());
  EXPECT_EQ(g.Calls("Show 4"), 1);
}

TEST(AdManager, TheBannerShowsOnceLoadedAtItsSideAndOnlyTheLastOneStays) {
  for (bool top : {false, true}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    AdsGame g;
    g.manager()->isOnTop = top;
    g.Frames(1);
    EXPECT_TRUE(g.standIn->bannersShown().empty()) << "not before its load";
    ASSERT_TRUE(g.LoadsDone());
    const desktop::ScreenRect strip = desktop::MobileAdsStandIn::BannerStrip(
        AdsGame::screen(), eng::AdSize::Banner(),
        top ? eng::AdPosition::Top : eng::AdPosition::Bottom);
    ASSERT_EQ(g.standIn->bannersShown().size(), 1u);
    EXPECT_EQ(g.standIn->bannersShown()[0].min, strip.min);
    EXPECT_EQ(strip.min.y == 0.0f, !top);
    EXPECT_TRUE(g.world.service<eng::ui::UiSystem>()->IsPointerOverInterface(strip.center()));

    g.manager()->showBannerAd();
    ASSERT_TRUE(g.LoadsDone());
    EXPECT_EQ(g.standIn->bannersShown().size(), 1u) << "the first banner left with its object";
    g.manager()->hideBannerAd();
    EXPECT_TRUE(g.standIn->bannersShown().empty());
    EXPECT_FALSE(g.world.service<eng::ui::UiSystem>()->IsPointerOverInterface(strip.center()));
  }
}

// The debug panel's buttons ------------------------------------------------------------------------

struct ButtonCase {
  const char* label;
  float x, y;
  const char* call;  // what a press sends to the SDK; null: nothing
};
const ButtonCase kButtons[] = {
    {"Load Full", 20, 0, nullptr},
    {"Load Video", 20, 80, "LoadRewardedVideo 1 video-unit"},
    {"Show Banner", 20, 160, "CreateBanner"},
    {"Show Full", 200, 0, "Show 2"},
    {"Show Video", 200, 80, "Show 1"},
    {"Hide Banner", 200, 160, "Hide"},
};

TEST(AdManager, NoDebugButtonsWithoutIsDebug) {
  AdsGame g;
  g.Start();
  const size_t calls = g.standIn->calls().size();
  for (const ButtonCase& b : kButtons) g.TapTopLeft(b.x + 50, b.y + 30);
  EXPECT_EQ(g.world.service<eng::Panels>()->panelsRun(), 0);
  EXPECT_EQ(g.standIn->calls().size(), calls);
}

TEST(AdManager, EachDebugButtonCoversItsRectangleAndRunsItsAction) {
  // The setting turns the panel on over the scene's isDebug (false).
  AdsGame g({"mobile_ads.debug_panel=true"});
  EXPECT_TRUE(g.manager()->isDebug);
  g.Start();
  EXPECT_EQ(g.world.service<eng::Panels>()->panelsRun(), 1);
  for (const ButtonCase& b : kButtons) {
    SCOPED_TRACE(b.label);
    // Just inside two opposite corners (the first press sends the button's own call, the
    // second at least some call), then just outside the right and lower edges: the gaps
    // between the buttons, or beyond them.
    int matching = b.call ? g.Calls(b.call) : 0;
    size_t before = g.standIn->calls().size();
    g.TapTopLeft(b.x + 3, b.y + 3);
    if (b.call)
      EXPECT_EQ(g.Calls(b.call), matching + 1);
    else
      EXPECT_EQ(g.standIn->calls().size(), before);
    ASSERT_TRUE(g.LoadsDone());
    before = g.standIn->calls().size();
    g.TapTopLeft(b.x + 97, b.y + 57);
    EXPECT_EQ(g.standIn->calls().size() > before, b.call != nullptr);
    ASSERT_TRUE(g.LoadsDone());
    for (eng::Vec2 outside : {eng::Vec2{103, 30}, eng::Vec2{50, 63}}) {
      before = g.standIn->calls().size();
      g.TapTopLeft(b.x + outside.x, b.y + outside.y);
      EXPECT_EQ(g.standIn->calls().size(), before) << outside.x << "," << outside.y;
    }
  }
}

// Threads ----------------------------------------------------------------------------------------

TEST(AdManager, NotificationsFromAnotherThreadAreHandledOnTheMainThread) {
  AdsGame g({"mobile_ads.notify_thread=true"});
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::thread::id> seen;
  g.manager()->Hint = true;
  g.Frames(1);
  std::shared_ptr<eng::RewardBasedVideoAd> video = *AdManager::rewardBasedVideo;
  ASSERT_NE(video, nullptr);
  auto record = [&](eng::RewardBasedVideoAd&, const auto&...) {
    seen.push_back(std::this_thread::get_id());
  };
  eng::Connection loaded = video->OnAdLoaded.Subscribe(record);
  eng::Connection rewarded = video->OnAdRewarded.Subscribe(record);
  eng::Connection closed = video->OnAdClosed.Subscribe(record);
  ASSERT_TRUE(g.RunUntilPaced([&] { return seen.size() == 1; }));
  ASSERT_TRUE(g.world.LoadSceneNow(kFirstLevel));
  g.manager()->showRewardVideo();
  ASSERT_TRUE(g.RunUntilPaced([&] { return seen.size() == 3 && g.scene() == kFirstLevel + 1; }));
  EXPECT_EQ(seen, std::vector<std::thread::id>(3, main));
  EXPECT_EQ(g.quiet.log.Count("User rewarded with: 10 coins"), 1);
  const auto queue = g.world.service<eng::MobileAds>()->notices();
  EXPECT_EQ(queue->postedOffThread(), 6)
      << "three loads, the opening, the reward and the closing came from the stand-in's thread";
}

// The SDK service --------------------------------------------------------------------------------

class AdListener : public eng::Component {
  ENGINE_COMPONENT(AdListener, eng::Component)
 public:
  void OnClosed(eng::InterstitialAd&) { ++*closed; }
  int* closed = nullptr;
  eng::Connection connection;
};
ENGINE_REGISTER(AdListener)
void AdListener::Reflect(eng::TypeBuilder<AdListener>&) {}

TEST(MobileAds, AHandlerIsNotCalledOnceItsOwnerIsDestroyed) {
  AdsGame g;
  auto ad = g.world.service<eng::MobileAds>()->CreateInterstitial("unit");
  int keptCalls = 0, doomedCalls = 0;
  auto listen = [&](const char* name, int* counter) {
    auto* l = g.world.CreateObject(name)->AddComponent<AdListener>();
    l->closed = counter;
    l->connection = ad->OnAdClosed.Subscribe(l, &AdListener::OnClosed);
    return l;
  };
  listen("Kept", &keptCalls);
  AdListener* doomed = listen("Doomed", &doomedCalls);
  // Shows the interstitial and closes it with a tap; `beforeRelease` runs between the frame of
  // the press and the frame of the release, in which the closed notice is delivered.
  auto showAndClose = [&](const std::function<void()>& beforeRelease) {
    ad->LoadAd({});
    ASSERT_TRUE(g.LoadsDone());
    ad->Show();
    ASSERT_TRUE(g.standIn->interstitialShowing());
    const eng::Vec2 p =
        desktop::MobileAdsStandIn::InterstitialCloseButton(AdsGame::screen()).center();
    const int64_t now = g.world.time().frameCount();
    g.script->PointerMove(now + 1, p).Tap(now + 2, p);
    g.Frames(2);
    beforeRelease();
    g.Frames(1);
    ASSERT_FALSE(g.standIn->interstitialShowing());
  };
  showAndClose([] {});
  EXPECT_EQ(keptCalls, 1);
  EXPECT_EQ(doomedCalls, 1);
  // Doomed before the frame that delivers the notice: its memory and its connection are still
  // there until the end of that frame, but it is not called.
  showAndClose([&] { eng::Destroy(doomed->gameObject()); });
  EXPECT_EQ(keptCalls, 2);
  EXPECT_EQ(doomedCalls, 1);
  showAndClose([] {});
  EXPECT_EQ(keptCalls, 3);
  EXPECT_EQ(doomedCalls, 1);
}

TEST(MobileAds, AdObjectsThatOutliveTheirWorldDoNothing) {
  std::shared_ptr<eng::InterstitialAd> interstitial;
  std::shared_ptr<eng::RewardBasedVideoAd> video;
  {
    AdsGame g;
    interstitial = g.world.service<eng::MobileAds>()->CreateInterstitial("unit");
    interstitial->LoadAd({});
    ASSERT_TRUE(g.LoadsDone());
    video = g.world.service<eng::MobileAds>()->rewardBasedVideo();
    EXPECT_TRUE(interstitial->IsLoaded());
  }
  EXPECT_FALSE(interstitial->connected());
  EXPECT_FALSE(interstitial->IsLoaded());
  interstitial->Show();
  video->LoadAd({}, "unit");
  EXPECT_FALSE(video->IsLoaded());
  interstitial.reset();  // lets go of nothing that still exists
}

TEST(MobileAds, TheStandInsSettingsAreChecked) {
  struct Case {
    std::string text;
    bool ok, video, interstitial, banner;
  };
  for (const Case& c :
       {Case{"", true, false, false, false}, Case{"video", true, true, false, false},
        Case{"banner, interstitial", true, false, true, true}, Case{"all", true, true, true, true},
        Case{"videos", false, false, false, false}}) {
    SCOPED_TRACE(c.text);
    desktop::MobileAdsStandInConfig config;
    std::string error;
    EXPECT_EQ(config.ParseFailingLoads(c.text, error), c.ok) << error;
    if (!c.ok) continue;
    EXPECT_EQ(config.failVideoLoads, c.video);
    EXPECT_EQ(config.failInterstitialLoads, c.interstitial);
    EXPECT_EQ(config.failBannerLoads, c.banner);
  }
  // A kind the stand-in does not know stops the run as a bad setting.
  QuietLog quiet;
  eng::World world;
  runtime::Recipe recipe;
  recipe.services = runtime::ServiceSet::None();
  recipe.services.mobileAds = true;
  std::string error;
  ASSERT_TRUE(recipe.settings.SetAssignment("mobile_ads.fail_loads=videos", error)) << error;
  const runtime::Installed installed = runtime::Install(world, recipe);
  EXPECT_EQ(installed.exit, runtime::Exit::BadArguments);
  EXPECT_NE(installed.error.find("mobile_ads.fail_loads"), std::string::npos) << installed.error;
}

TEST(MobileAds, LoadsCompleteAfterTheDelayAndTheAmountIsWrittenShortest) {
  AdsGame g;
  g.Frames(1);
  std::shared_ptr<eng::RewardBasedVideoAd> video = *AdManager::rewardBasedVideo;
  g.world.RunFrames(27);  // 0.45 s of the 0.5 s
  EXPECT_FALSE(video->IsLoaded());
  EXPECT_EQ(g.standIn->pendingLoads(), 3);
  g.world.RunFrames(4);
  EXPECT_TRUE(video->IsLoaded());
  EXPECT_EQ(g.standIn->pendingLoads(), 0);
  EXPECT_EQ(AdManager::AmountText(10), "10");
  EXPECT_EQ(AdManager::AmountText(2.5), "2.5");
  EXPECT_EQ(AdManager::AmountText(0.1), "0.1");
}

}  // namespace

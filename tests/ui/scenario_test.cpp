// Switching scenes behind the loading window: the clock that keeps the window up, the label (and
// the progress values it ignores), the events and callbacks in order, the groups switched after
// any load, and the window reused.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "framework/event_mgr.h"
#include "tests/support/screen_boxes.h"
#include "ui/game_groups.h"
#include "ui/loading_wnd.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"
#include "windows_world.h"

namespace {

using ui::ScenarioEnum;
using ui::ScenarioMgr;
using uitest::WindowsWorld;

// Positions in the scene list. ScenarioEnum values are the same numbers, as the group test checks
// by comparing one with buildIndex; kBroken is cast to the enum and stands for an entry whose load
// fails.
constexpr int kStart = 0, kMenu = 1, kLevel = 2, kBroken = 4;

/// Notes the three scenario events (with the game time they came at) while it exists.
struct EventTrace {
  // Tests push their own callback notes here too, which puts events and callbacks into one order.
  std::vector<std::string> names;
  // -1 means the event has not come yet.
  double beforeLoadAt = -1, afterLoadAt = -1;
  eng::World& world;
  // Keeps the very actions that were added, because the destructor needs them to remove the
  // handlers.
  std::vector<std::pair<fw::EventIDEnum, fw::EventAction<>>> handlers;

  /// The loading window's label when AfterScenarioLoad came (the window closes right after).
  std::string labelAtAfterLoad;
  const ScenarioMgr* mgr = nullptr;

  explicit EventTrace(eng::World& w) : world(w) {
    Add(fw::EventIDEnum::TransportStart, "TransportStart", nullptr);
    Add(fw::EventIDEnum::BeforeScenarioLoad, "BeforeScenarioLoad", &beforeLoadAt);
    Add(fw::EventIDEnum::AfterScenarioLoad, "AfterScenarioLoad", &afterLoadAt);
  }
  ~EventTrace() {
    for (auto& [id, h] : handlers) fw::EventMgr::RemoveHandler(id, h);
  }
  void Add(fw::EventIDEnum id, std::string name, double* at) {
    auto h = fw::EventAction<>::Bind(nullptr, [this, name, at] {
      names.push_back(name);
      if (at) *at = world.time().timeAsDouble();
      if (at == &afterLoadAt && mgr && mgr->loadingWnd && mgr->loadingWnd->progressBar)
        labelAtAfterLoad = mgr->loadingWnd->progressBar->text;
    });
    fw::EventMgr::AddHandler(id, h);
    handlers.emplace_back(id, h);
  }
};

std::string Label(const ScenarioMgr* mgr) {
  const ui::LoadingWnd* wnd = mgr->loadingWnd.get();
  return wnd && wnd->progressBar ? wnd->progressBar->text : "(none)";
}

int Percent(const std::string& label) {
  return std::stoi(label.substr(0, label.size() - 1));
}

bool WindowUp(const ScenarioMgr* mgr) {
  return mgr->loadingWnd && mgr->loadingWnd->gameObject()->activeInHierarchy();
}

/// Runs frames until the switch and the window's closing are over; returns the labels shown
/// at the end of each frame.
std::vector<std::string> RunSwitch(WindowsWorld& w, ScenarioMgr* mgr, double frame = 1.0 / 60.0) {
  // The first label is read before any frame runs, so the list begins with what SwitchScenario
  // itself put up.
  std::vector<std::string> labels{Label(mgr)};
  w.RunUntil(
      [&] {
        labels.push_back(Label(mgr));
        // Unlike switching(), which other tests wait on, busy() also covers the window's closing.
        return !mgr->busy();
      },
      10.0, frame);
  return labels;
}

TEST(Scenario, AQuickLoadStillKeepsTheWindowUpForAboutFourTenthsAtAnyFrameRate) {
  for (const double frame : {1.0 / 60.0, 1.0 / 30.0, 1.0 / 144.0}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    WindowsWorld w;
    w.Load(kStart);
    EventTrace trace(w.world);
    ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
    ASSERT_NE(mgr, nullptr);
    trace.mgr = mgr;
    mgr->SwitchScenario(ScenarioEnum::Menu);
    EXPECT_EQ(Label(mgr), "0%");
    const std::vector<std::string> labels = RunSwitch(w, mgr, frame);

    EXPECT_NE(w.Find("Marker Menu"), nullptr);
    ASSERT_GE(trace.afterLoadAt, 0);
    const double up = trace.afterLoadAt - trace.beforeLoadAt;
    EXPECT_GE(up, 0.39);
    EXPECT_LE(up, 0.40 + 2 * frame);
    // The label counts up from 0 % without a jump and the window closes on 100 %.
    int last = 0;
    for (const std::string& l : labels) {
      const int p = Percent(l);
      EXPECT_GE(p, last) << l;
      EXPECT_LE(p - last, 30) << l;
      last = p;
    }
    EXPECT_EQ(trace.labelAtAfterLoad, "100%");
    EXPECT_EQ(last, 100);
  }
}

TEST(Scenario, ALongLoadReachesOneHundredAtAboutTwoSecondsAndStaysThere) {
  WindowsWorld w;
  w.Load(kStart);
  EventTrace trace(w.world);
  ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
  mgr->SwitchScenario(ScenarioEnum::Menu);

  // Hold the built scene back until the load has taken 3 s.
  std::shared_ptr<eng::SceneLoadOperation> load;
  double reached100 = -1;
  w.RunUntil(
      [&] {
        if (!load && mgr->loadOperation()) {
          load = mgr->loadOperation();
          load->allowSceneActivation = false;
        }
        const double since =
            trace.beforeLoadAt < 0 ? -1 : w.world.time().timeAsDouble() - trace.beforeLoadAt;
        if (load && since >= 3.0) load->allowSceneActivation = true;
        if (reached100 < 0 && Label(mgr) == "100%") reached100 = since;
        if (reached100 >= 0) {
          EXPECT_EQ(Label(mgr), "100%") << "at " << since << " s";
        }
        return !mgr->switching();
      },
      10.0);
  ASSERT_TRUE(load);
  EXPECT_NEAR(reached100, 1.96, 0.04);
  EXPECT_NEAR(trace.afterLoadAt - trace.beforeLoadAt, 3.0, 0.05);
  EXPECT_NE(w.Find("Marker Menu"), nullptr);
}

TEST(Scenario, ALoadThatEndsMidCountClosesTheWindowOn100) {
  WindowsWorld w;
  w.Load(kStart);
  EventTrace trace(w.world);
  ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
  trace.mgr = mgr;
  mgr->SwitchScenario(ScenarioEnum::Menu);
  // Hold the built scene back for 1 s, when the clock's label stands near 50 %.
  std::shared_ptr<eng::SceneLoadOperation> load;
  std::string beforeDone;
  w.RunUntil(
      [&] {
        if (!load && mgr->loadOperation()) {
          load = mgr->loadOperation();
          load->allowSceneActivation = false;
        }
        const double since =
            trace.beforeLoadAt < 0 ? -1 : w.world.time().timeAsDouble() - trace.beforeLoadAt;
        if (load && since >= 1.0 && !load->allowSceneActivation) {
          beforeDone = Label(mgr);
          load->allowSceneActivation = true;
        }
        return !mgr->busy();
      },
      10.0);
  ASSERT_FALSE(beforeDone.empty());
  EXPECT_NEAR(Percent(beforeDone), 50, 2);
  EXPECT_EQ(trace.labelAtAfterLoad, "100%");
  EXPECT_EQ(Label(mgr), "100%");
}

TEST(Scenario, TheGroupsFollowTheSceneKind) {
  struct Case {
    ScenarioEnum to;
    bool inGameShown, menuShown;
  };
  for (const Case c :
       {Case{ScenarioEnum::Menu, false, true}, Case{ScenarioEnum::Scene, true, false},
        Case{ScenarioEnum::Default, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.to));
    WindowsWorld w;
    w.Load(kMenu);
    w.Load(kLevel);  // both groups are registered now
    auto* menu = w.Get<ui::MenuGroup>();
    auto* inGame = w.Get<ui::InGameGroup>();
    ASSERT_TRUE(menu && inGame);
    ui::UIMgr::OpenGroup<ui::MenuGroup>();  // both shown: each switch shows what it changes
    ASSERT_TRUE(menu->isVisible() && inGame->isVisible());
    ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
    mgr->SwitchScenario(c.to);
    RunSwitch(w, mgr);
    EXPECT_EQ(inGame->isVisible(), c.inGameShown);
    EXPECT_EQ(inGame->gameObject()->activeSelf(), c.inGameShown);
    EXPECT_EQ(menu->isVisible(), c.menuShown);
    EXPECT_EQ(w.world.activeScene().buildIndex(), static_cast<int>(c.to));
  }
}

// A scene can come from a level's buttons (a load at the end of the frame), the launch screen
// (a background load), the loading window or the return button; the groups follow the kind of
// scene that became active in every case, switched once.
TEST(Scenario, WhateverLoadsASceneTheGroupsFollowItsKindOnce) {
  struct Loader {
    const char* name;
    void (*load)(eng::World&, int scene);
  };
  const Loader loaders[] = {
      {"load", [](eng::World& w, int scene) { ASSERT_TRUE(w.LoadScene(scene)); }},
      {"background load", [](eng::World& w, int scene) { ASSERT_TRUE(w.LoadSceneAsync(scene)); }},
      {"loading window",
       [](eng::World& w, int scene) { ScenarioMgr::Instance(w)->SwitchToScene(scene); }},
      {"without window",
       [](eng::World& w, int scene) { ScenarioMgr::Instance(w)->LoadWithoutWindow(scene); }},
  };
  struct Target {
    int scene;
    bool inGameShown, menuShown;
  };
  // From a level: the start-up scene changes neither group.
  const Target targets[] = {{kMenu, false, true}, {kLevel + 1, true, false}, {kStart, true, false}};
  for (const Loader& loader : loaders) {
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(loader.name) + " of scene " + std::to_string(t.scene));
      WindowsWorld w;
      w.Load(kMenu);
      w.Load(kLevel);
      ScenarioMgr::SwitchGroups(ScenarioEnum::Scene);  // playing a level entered from the menu
      auto* menu = w.Get<ui::MenuGroup>();
      auto* inGame = w.Get<ui::InGameGroup>();
      ASSERT_TRUE(menu && inGame);
      ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
      // These fixtures' in-game group has no InGameWnd: each show of the group logs that once.
      eng::LogCapture log;
      loader.load(w.world, t.scene);
      w.RunUntil([&] { return w.world.activeScene().buildIndex() == t.scene && !mgr->busy(); },
                 5.0);
      w.Frames(5);
      ASSERT_EQ(w.world.activeScene().buildIndex(), t.scene);
      EXPECT_EQ(inGame->isVisible(), t.inGameShown);
      EXPECT_EQ(inGame->gameObject()->activeSelf(), t.inGameShown);
      EXPECT_EQ(menu->isVisible(), t.menuShown);
      EXPECT_EQ(menu->gameObject()->activeSelf(), t.menuShown);
      EXPECT_EQ(log.Count("当前不包含 InGameWnd"), t.scene >= kLevel ? 1 : 0)
          << "groups switched once";
    }
  }
}

TEST(Scenario, CallbacksRunAroundTheEventsAndTheWindowIsReused) {
  WindowsWorld w;
  w.Load(kLevel);
  EventTrace trace(w.world);
  ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);

  ui::LoadingWnd* firstWindow = nullptr;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("switch " + std::to_string(round + 1));
    trace.names.clear();
    mgr->SwitchScenario(
        ScenarioEnum::Menu,
        [&] { trace.names.push_back(WindowUp(mgr) ? "before (window up)" : "before"); },
        [&] {
          const ui::MenuGroup* menu = w.Get<ui::MenuGroup>();
          const bool switched = menu && menu->isVisible();
          const bool closing = mgr->loadingWnd->anim->pendingState() == "OnHide" ||
                               mgr->loadingWnd->anim->IsInState("OnHide");
          trace.names.push_back(std::string("after") + (switched ? " (groups switched)" : "") +
                                (closing ? " (closing)" : ""));
        });
    ASSERT_TRUE(mgr->loadingWnd);
    EXPECT_EQ(Label(mgr), "0%") << "the label starts again";
    if (round == 0) firstWindow = mgr->loadingWnd.get();
    EXPECT_EQ(mgr->loadingWnd.get(), firstWindow) << "one window for every switch";
    RunSwitch(w, mgr);
    EXPECT_EQ(trace.names,
              (std::vector<std::string>{"TransportStart", "before", "BeforeScenarioLoad",
                                        "AfterScenarioLoad", "after (groups switched)"}));
    EXPECT_FALSE(WindowUp(mgr)) << "deactivated once its closing has played";
    EXPECT_EQ(mgr->loadingWnd->gameObject()->scene(), &w.world.persistentScene());
  }
}

TEST(Scenario, WithoutTheWindowTemplateTheSwitchIsLoggedAndStillHappens) {
  WindowsWorld w(SCOPESHOT_FIXTURES);
  // The list is set by hand and must keep Start at 0 and Menu at 1, the numbers that kStart and
  // ScenarioEnum::Menu stand for.
  w.world.SetSceneList({{"Start", "Scenes/Start"}, {"Menu", "Scenes/Menu"}});
  w.Load(kStart);
  eng::LogCapture log;
  ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
  mgr->SwitchScenario(ScenarioEnum::Menu);
  w.RunUntil([&] { return !mgr->switching(); }, 5.0);
  EXPECT_TRUE(log.Contains("没有找到LoadingWnd", eng::LogLevel::Info));
  // RunUntil can also end at its time limit; this tells a finished switch from a wait that ran
  // out.
  EXPECT_FALSE(mgr->switching());
  EXPECT_NE(w.Find("Marker Menu"), nullptr);
  ASSERT_NE(w.Get<ui::MenuGroup>(), nullptr);
  EXPECT_TRUE(w.Get<ui::MenuGroup>()->isVisible());
}

TEST(Scenario, ANonFiniteProgressLeavesTheLabelAndTheBarAsTheyAre) {
  WindowsWorld w;
  w.Load(kStart);
  eng::GameObject* copy = w.world.Instantiate(w.world.LoadTemplate(ui::kLoadingWndPath));
  ASSERT_NE(copy, nullptr);
  ui::LoadingWnd* wnd = copy->GetComponent<ui::LoadingWnd>();
  ASSERT_TRUE(wnd && wnd->progressBar && wnd->progressFill);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf}) {
    SCOPED_TRACE(bad);
    wnd->Refresh(0.37f);
    ASSERT_EQ(wnd->progressBar->text, "37%");
    wnd->Refresh(bad);
    EXPECT_EQ(wnd->progressBar->text, "37%");
    EXPECT_FLOAT_EQ(wnd->progressFill->anchorMax.x, 0.37f);
  }
}

TEST(Scenario, AFailedLoadKeepsTheSceneAndClosesTheWindow) {
  WindowsWorld w;
  w.Load(kStart);
  EventTrace trace(w.world);
  eng::LogCapture log;
  ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
  bool afterRan = false;
  // The empty braces leave out the callback before the load; only the one after it matters here,
  // and it must not run.
  mgr->SwitchScenario(static_cast<ScenarioEnum>(kBroken), {}, [&] { afterRan = true; });
  RunSwitch(w, mgr);
  EXPECT_TRUE(log.Contains("could not be loaded", eng::LogLevel::Error));
  EXPECT_NE(w.Find("Marker Start"), nullptr);
  EXPECT_FALSE(afterRan);
  EXPECT_EQ(std::count(trace.names.begin(), trace.names.end(), "AfterScenarioLoad"), 0);
  EXPECT_FALSE(WindowUp(mgr));
}

}  // namespace

namespace {

// The loading window halfway through a long load, on a portrait phone and a landscape window:
// the dark screen covers the scene, the bar is half full and the label reads about 50 %.
TEST(Scenario, TheLoadingWindowAtHalfwayLooksRightUprightAndSideways) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{540, 960}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    WindowsWorld w({}, size.width, size.height);
    w.Load(kStart);
    ScenarioMgr* mgr = ScenarioMgr::Instance(w.world);
    mgr->SwitchScenario(ScenarioEnum::Menu);
    w.RunUntil(
        [&] {
          if (auto& load = mgr->loadOperation()) load->allowSceneActivation = false;
          return Label(mgr) == "50%";
        },
        5.0);
    ASSERT_EQ(Label(mgr), "50%");
    const std::string path = std::string(SCOPESHOT_CAPTURE_DIR) + "/loading_" +
                             std::to_string(size.width) + "x" + std::to_string(size.height) +
                             ".png";
    w.services.renderer->CaptureScreenshot(path, 1);
    w.Frames(1);
    const eng::Image screen = eng::Image::ReadPng(path);
    ASSERT_EQ(screen.width, size.width);
    // The landscape window shows the upright view between bars.
    const eng::Image img = testsupport::ViewPart(screen, w.services.renderer->viewRect());
    ASSERT_FALSE(img.empty());
    const int cx = img.width / 2, cy = img.height / 2;
    // Canvas units are about half a pixel on both views (1080 x 1920 scaled to 540 x 960 and to
    // 608 x 1080).
    const eng::Color backdrop = img.PixelAt(8, 8);
    EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 0.5f) << "the dark screen covers the scene";
    const eng::Color filled = img.PixelAt(cx - 150, cy - 30);
    const eng::Color empty = img.PixelAt(cx + 150, cy - 30);
    EXPECT_GT(filled.r, 0.9f) << "the left half of the bar is filled";
    EXPECT_GT(filled.r - empty.r, 0.5f) << "the right half is not";
    mgr->loadOperation()->allowSceneActivation = true;
  }
}

}  // namespace

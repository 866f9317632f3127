// The loading window with the app sent to the background halfway through its count: its label,
// the load's progress and the time it stays up hold while away, and the switch goes on from
// there as it would have gone.

#include "tests/support/background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/loading_wnd.h"
#include "ui/scenario_mgr.h"
#include "windows_world.h"

namespace {

using testsupport::AwayBy;
using uitest::WindowsWorld;

struct Sample {
  std::string label;
  float progress = -1;  // of the background load; -1 before it starts and after it ends
  bool windowUp = false;
  bool busy = false;
  bool operator==(const Sample&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sample& s) {
  return out << s.label << " progress " << s.progress << (s.windowUp ? " up" : " down")
             << (s.busy ? " busy" : "");
}

constexpr int kFrames = 70;  // the switch with the window's fade-out, with room after
constexpr int kAwayFrames = 120;

/// Switches from the start-up scene to the menu for kFrames frames of play; with `by`, the app
/// goes away after `awayAfter` of them for kAwayFrames frames, during which nothing may change.
std::vector<Sample> SwitchToTheMenu(std::optional<AwayBy> by = std::nullopt, int awayAfter = 0) {
  WindowsWorld w;
  w.Load(0);
  std::optional<testsupport::Away> away;
  if (by) away.emplace(w.world, *w.services.input, w.services.script, *by);
  ui::ScenarioMgr* mgr = ui::ScenarioMgr::Instance(w.world);
  EXPECT_NE(mgr, nullptr);
  mgr->SwitchScenario(ui::ScenarioEnum::Menu);
  auto sample = [&] {
    const ui::LoadingWnd* wnd = mgr->loadingWnd.get();
    const auto op = mgr->loadOperation();
    return Sample{wnd && wnd->progressBar ? wnd->progressBar->text : "(none)",
                  op ? op->progress : -1.0f, wnd && wnd->gameObject()->activeInHierarchy(),
                  mgr->busy()};
  };
  std::vector<Sample> trace;
  while (static_cast<int>(trace.size()) < kFrames) {
    if (away && static_cast<int>(trace.size()) == awayAfter) away->LeaveInNextFrame();
    w.Frames(1);
    trace.push_back(sample());
    if (away && static_cast<int>(trace.size()) == awayAfter + 1) {
      const Sample held = trace.back();
      for (int i = 1; i < kAwayFrames; ++i) {
        w.Frames(1);
        EXPECT_EQ(sample(), held) << "idle frame " << i;
      }
      away->ReturnInNextFrame();
      w.Frames(1);
      EXPECT_FALSE(w.world.inBackground());
      EXPECT_EQ(sample(), held) << "the frame of the return";
    }
  }
  EXPECT_NE(w.Find("Marker Menu"), nullptr);
  return trace;
}

TEST(LoadingInTheBackground, TheWindowsCountProgressAndTimeUpResumeWhereTheyWere) {
  const std::vector<Sample> reference = SwitchToTheMenu();
  // The window fades in, the load is asked for (progress 0), the scene is built in the next
  // frame, and the label counts up while the window's 0.4 s run.
  const auto loadAsked = std::find_if(reference.begin(), reference.end(),
                                      [](const Sample& s) { return s.progress == 0; });
  ASSERT_NE(loadAsked, reference.end());
  const int loadAt = static_cast<int>(loadAsked - reference.begin());
  const int countingAt = loadAt + 8;
  ASSERT_NE(reference[countingAt].label, "0%");
  ASSERT_NE(reference[countingAt].label, "100%");
  ASSERT_FALSE(reference.back().busy);
  struct Case {
    const char* moment;
    int awayAfter;
  };
  for (const Case c : {Case{"the load asked for, not yet built", loadAt},
                       Case{"the label counting", countingAt}}) {
    for (const AwayBy by : testsupport::kEveryWayAway) {
      SCOPED_TRACE(std::string(c.moment) + ", " + testsupport::Name(by));
      const std::vector<Sample> away = SwitchToTheMenu(by, c.awayAfter);
      ASSERT_EQ(away.size(), reference.size());
      for (size_t i = 0; i < away.size(); ++i)
        ASSERT_EQ(away[i], reference[i]) << "frame of play " << i;
    }
  }
}

}  // namespace

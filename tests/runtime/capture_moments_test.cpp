// Captures at named moments of the game: each one is taken in the frame its state is seen, not
// before (the loading window over a level that is already in), and in the order given; files that
// cannot be used stop the run with a message that names the fault.

#include "runtime/capture_moments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/sniper_holder.h"
#include "platform/desktop/native_stand_in.h"
#include "runtime/autoplay/player.h"
#include "runtime/recipe.h"
#include "tests/runtime/runtime_fixture.h"
#include "ui/loading_wnd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMenu = 1;
constexpr int kLevel1 = 2;

/// A scratch folder of this suite's own.
struct TempFolder : runtime_test::TempFolder {
  explicit TempFolder(const std::string& name) : runtime_test::TempFolder("moments", name) {}
};
using runtime_test::QuietLog;

/// What a frame showed, as the test sees it for itself at the frame's drawing.
struct Seen {
  int scene = -1;
  bool loadingWindow = false;
  /// How far the rifle has come from its lowered place towards the eye: 0 lowered, 1 raised.
  float raised = 0;
  bool overlay = false;
  bool chaseCamera = false;
  bool accuracy = false;
  bool completion = false;
};

/// The shipped game in one World from the recipe, at a small screen, starting at the menu, with
/// the moments given; the autoplay player goes in through the start button and plays level 1.
class MenuToLevel {
 public:
  MenuToLevel(const fs::path& folder, const std::string& moments, bool quit)
      : world_({SCOPESHOT_ASSETS, 1}) {
    const fs::path file = folder / "moments.json";
    std::ofstream(file) << moments;
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    recipe.headless = true;
    recipe.screenWidth = 180;
    recipe.screenHeight = 320;
    std::string error;
    EXPECT_TRUE(recipe.settings.SetAssignment("capture.moments=" + file.string(), error)) << error;
    EXPECT_TRUE(recipe.settings.SetAssignment(
        std::string("capture.quit=") + (quit ? "true" : "false"), error))
        << error;
    EXPECT_TRUE(runtime::Install(world_, recipe));
    EXPECT_TRUE(world_.LoadSceneList("scenes"));
    EXPECT_TRUE(runtime::InstallCaptureMoments(world_, error)) << error;
    // After the moments' pass: both look at the same drawing of the frame.
    pass_ = world_.service<eng::Renderer>()->AddPass(
        [this](bool) { seen_[world_.time().frameCount()] = Look(); });
    EXPECT_TRUE(world_.LoadSceneNow(kMenu));
    autoplay::PlayerOptions play;
    play.firstScene = play.lastScene = kLevel1;
    player_ = &world_.AddService<autoplay::Player>(world_, play);
  }

  /// Runs until every file given exists (or the player is done, or the World quits); returns
  /// the frame in which each file appeared.
  std::map<std::string, int64_t> Run(const std::vector<fs::path>& files) {
    std::map<std::string, int64_t> at;
    for (int i = 0;
         i < 60 * 120 && at.size() < files.size() && !player_->done() && !world_.quitRequested();
         ++i) {
      world_.Frame(1.0 / 60.0);
      for (const fs::path& f : files)
        if (!at.contains(f.string()) && fs::exists(f)) at[f.string()] = world_.time().frameCount();
    }
    return at;
  }

  const std::map<int64_t, Seen>& seen() const { return seen_; }
  eng::World& world() { return world_; }

 private:
  Seen Look() {
    Seen s;
    s.scene = world_.activeScene().buildIndex();
    const auto* window = world_.FindObjectOfType<ui::LoadingWnd>(true);
    s.loadingWindow = window && window->gameObject()->activeInHierarchy();
    if (auto* rifle = world_.FindObjectOfType<gameplay::SniperHolder>()) {
      if (rifle != rifle_) {
        rifle_ = rifle;
        lowered_ = rifle->transform().localPosition();
      }
      const float whole = glm::distance(lowered_, gameplay::SniperHolder::kScopedLocalPosition);
      s.raised =
          whole > 0 ? glm::distance(lowered_, rifle->transform().localPosition()) / whole : 0;
      s.overlay = rifle->ScopeOverlay && rifle->ScopeOverlay->activeInHierarchy();
    }
    for (const eng::Camera* camera : world_.service<eng::Renderer>()->cameras())
      if (camera->gameObject()->name() == "BulletCamera") s.chaseCamera = true;
    if (auto* manager = world_.FindObjectOfType<gameplay::Ingamemanager>()) {
      s.accuracy = manager->Accuracy && manager->Accuracy->activeInHierarchy();
      s.completion =
          manager->levelcompletepanel && manager->levelcompletepanel->activeInHierarchy();
    }
    return s;
  }

  eng::World world_;
  autoplay::Player* player_ = nullptr;
  eng::Connection pass_;
  std::map<int64_t, Seen> seen_;
  const gameplay::SniperHolder* rifle_ = nullptr;
  eng::Vec3 lowered_{0.0f};
};

// The start button brings up the loading window; level 1 is in behind it for a while before the
// window has closed. The rifle is at rest all that time, yet the picture of it is taken only in
// the first frame the level shows without the window.
TEST(CaptureMoments, ARifleAtRestIsNotTakenWhileTheLoadingWindowIsUp) {
  TempFolder folder("rest");
  QuietLog quiet;
  const fs::path shot = folder.path / "rest.png";
  MenuToLevel game(folder.path,
                   R"([{"file": ")" + shot.string() + R"(", "scene": 2, "state": "rifle-idle"}])",
                   false);
  const auto at = game.Run({shot});
  ASSERT_TRUE(at.contains(shot.string())) << quiet.log.Text();
  const int64_t frame = at.at(shot.string());

  int64_t levelUnderWindow = 0;
  int64_t firstShown = 0;
  for (const auto& [f, s] : game.seen()) {
    if (s.scene != kLevel1) continue;
    if (s.loadingWindow && !levelUnderWindow) levelUnderWindow = f;
    if (!s.loadingWindow && !firstShown) firstShown = f;
  }
  ASSERT_GT(levelUnderWindow, 0)
      << "the level never stood behind the loading window: the case is not made";
  EXPECT_EQ(frame, firstShown) << "taken in frame " << frame << "; the level was in from frame "
                               << levelUnderWindow
                               << " and shown without the loading window from frame " << firstShown;
  const Seen& s = game.seen().at(frame);
  EXPECT_FALSE(s.loadingWindow);
  EXPECT_NEAR(s.raised, 0.0f, 1e-3f);
  EXPECT_FALSE(s.overlay);
  EXPECT_EQ(eng::Image::ReadPng(shot.string()).width, 180);
}

// The moments of a level, one after another, each when its state holds for its time: the raise
// well on its way up a quarter of a second into its half second, the scope, the bullet camera, the
// accuracy panel over the kill, the completion panel; then the run ends.
TEST(CaptureMoments, EachMomentOfALevelIsTakenInItsStateInTheOrderGiven) {
  TempFolder folder("level");
  QuietLog quiet;
  struct Case {
    const char* state;
    double seconds;
    bool (*holds)(const Seen&);
  };
  const Case cases[] = {
      {"rifle-raising", 0.25,
       [](const Seen& s) { return s.raised > 0.2f && s.raised < 0.95f && !s.overlay; }},
      {"scoped", 0, [](const Seen& s) { return s.overlay && !s.chaseCamera; }},
      {"bullet-camera", 0.2, [](const Seen& s) { return s.chaseCamera && !s.overlay; }},
      {"accuracy-panel", 0, [](const Seen& s) { return s.accuracy && !s.completion; }},
      {"completion-panel", 0.3, [](const Seen& s) { return s.completion && !s.accuracy; }},
  };
  std::string moments = "[";
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    files.push_back(folder.path / (std::string(c.state) + ".png"));
    moments += std::string(files.size() > 1 ? "," : "") + R"({"file": ")" + files.back().string() +
               R"(", "scene": 2, "state": ")" + c.state + R"(", "for": )" +
               std::to_string(c.seconds) + "}";
  }
  MenuToLevel game(folder.path, moments + "]", true);
  const auto at = game.Run(files);
  ASSERT_EQ(at.size(), files.size()) << quiet.log.Text();
  int64_t before = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(cases[i].state);
    const int64_t frame = at.at(files[i].string());
    EXPECT_GE(frame, before) << "in the order given";
    before = frame;
    const Seen& s = game.seen().at(frame);
    EXPECT_EQ(s.scene, kLevel1);
    EXPECT_FALSE(s.loadingWindow);
    EXPECT_TRUE(cases[i].holds(s))
        << "raised " << s.raised << " overlay " << s.overlay << " chase " << s.chaseCamera
        << " accuracy " << s.accuracy << " completion " << s.completion;
  }
  EXPECT_TRUE(game.world().quitRequested()) << "capture.quit ends the run with the last moment";
  EXPECT_FALSE(quiet.log.Contains("not taken")) << quiet.log.Text();
}

/// A World of the game's services on the runtime tests' fixtures (one scene, "Button"), with
/// the moments file given.
struct FixtureRun {
  explicit FixtureRun(const fs::path& file) : world({SCOPESHOT_FIXTURES, 1}) {
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    recipe.scriptedInput = true;
    recipe.screenWidth = 270;
    recipe.screenHeight = 480;
    EXPECT_TRUE(recipe.settings.SetAssignment("capture.moments=" + file.string(), error)) << error;
    installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  eng::World world;
  runtime::Installed installed;
  std::string error;
};

// An advert of the native part over the window hides the scene: a capture of it waits until the
// advert is closed. A banner at the edge does not hold it back.
TEST(CaptureMoments, AnAdvertOverTheWindowHoldsBackTheCaptureUntilItIsClosed) {
  TempFolder folder("advert");
  QuietLog quiet;
  const fs::path file = folder.path / "moments.json";
  const fs::path shot = folder.path / "shown.png";
  std::ofstream(file) << R"([{"file": ")" << shot.string() << R"("}])";
  FixtureRun run(file);
  ASSERT_TRUE(runtime::InstallCaptureMoments(run.world, run.error)) << run.error;
  ASSERT_TRUE(run.world.LoadSceneNow(0));
  const std::shared_ptr<desktop::NativeStandIn>& standIn = run.installed.standIn;
  ASSERT_TRUE(standIn);
  standIn->sendMessageToPlatform(203, std::nullopt);  // a banner
  standIn->sendMessageToPlatform(210, std::nullopt);  // a native advert panel
  run.world.RunFrames(20);
  ASSERT_TRUE(standIn->nativeShowing());
  EXPECT_FALSE(fs::exists(shot));
  const eng::Vec2 screen(270, 480);
  run.installed.script->Tap(run.world.time().frameCount() + 1,
                            desktop::NativeStandIn::NativeCloseButton(screen).center());
  run.world.RunFrames(1);  // the finger down
  ASSERT_TRUE(standIn->nativeShowing());
  EXPECT_FALSE(fs::exists(shot));
  run.world.RunFrames(1);  // and up: the click
  ASSERT_FALSE(standIn->nativeShowing());
  EXPECT_TRUE(standIn->bannerShowing());
  EXPECT_TRUE(fs::exists(shot)) << "taken in the frame the advert closed";
}

// Moments are watched one at a time: one whose state never comes holds back those after it, the
// run goes on, and both are named when it ends.
TEST(CaptureMoments, AMomentThatNeverComesHoldsBackTheRestAndIsNamedAtTheEnd) {
  TempFolder folder("never");
  QuietLog quiet;
  const fs::path file = folder.path / "moments.json";
  std::ofstream(file) << R"([{"file": ")" << (folder.path / "a.png").string()
                      << R"(", "scene": "Button"},
                             {"file": ")"
                      << (folder.path / "b.png").string() << R"(", "state": "completion-panel"},
                             {"file": ")"
                      << (folder.path / "c.png").string() << R"("}])";
  {
    FixtureRun run(file);
    ASSERT_TRUE(runtime::InstallCaptureMoments(run.world, run.error)) << run.error;
    ASSERT_TRUE(run.world.LoadSceneNow(0));
    run.world.RunFrames(1);
    EXPECT_TRUE(fs::exists(folder.path / "a.png")) << "\"shown\" without \"for\": the first frame";
    run.world.RunFrames(30);
    EXPECT_EQ(run.world.service<runtime::CaptureMoments>()->taken(), 1u);
    EXPECT_FALSE(fs::exists(folder.path / "c.png"));
    EXPECT_FALSE(run.world.quitRequested());
  }
  EXPECT_TRUE(quiet.log.Contains("b.png not taken: \"completion-panel\" never came",
                                 eng::LogLevel::Warning))
      << quiet.log.Text();
  EXPECT_TRUE(quiet.log.Contains("c.png not taken: \"shown\" (after an earlier moment",
                                 eng::LogLevel::Warning));
  EXPECT_FALSE(quiet.log.Contains("a.png not taken"));
}

TEST(CaptureMoments, AFileThatCannotBeUsedIsRefusedWithWhatIsWrong) {
  TempFolder folder("bad");
  struct Case {
    const char* text;  // nullptr: the folder itself is named
    const char* message;
  };
  const Case cases[] = {
      {R"({"file": "a.png"})", "a moments file is a list of moments"},
      {R"([{"file": "a.png"}, 3])", "moment 1: a moment is an object"},
      {R"([{"scene": 0}])", "moment 0: \"file\" needs a file name"},
      {R"([{"file": "a.png", "scene": 1}])", "moment 0: no scene 1 (there are 1)"},
      {R"([{"file": "a.png", "scene": "Level01"}])", "moment 0: no scene \"Level01\""},
      {R"([{"file": "a.png", "state": "rifle-up"}])",
       "moment 0: unknown state \"rifle-up\" (one of shown, rifle-idle"},
      {R"([{"file": "a.png", "for": -1}])", "moment 0: \"for\" needs game seconds from 0"},
      {R"([{"file": "a.png", "frame": 40}])", "moment 0: unknown field \"frame\""},
      {R"([{"file": "a.png")", "capture.moments"},
      {nullptr, "cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "a folder");
    QuietLog quiet;
    const fs::path file = c.text ? folder.path / "moments.json" : folder.path;
    if (c.text) std::ofstream(file) << c.text;
    FixtureRun run(file);
    EXPECT_FALSE(runtime::InstallCaptureMoments(run.world, run.error));
    EXPECT_NE(run.error.find("capture.moments " + file.string() + ": "), std::string::npos)
        << run.error;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(run.world.service<runtime::CaptureMoments>(), nullptr);
  }
}

}  // namespace

// Developer tools: screenshot keys (drawn by the real renderer on the offscreen driver, at a
// small window) and the game-time label.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "engine/ui/graphic.h"
#include "gameplay/take_screenshot.h"
#include "gameplay/test_game_time.h"
#include "tests/gameplay/fixture.h"
#include "tests/support/gl_api.h"

namespace {

namespace fs = std::filesystem;

/// Runs in a fresh working folder (where bare screenshot names land) and goes back after.
class InFolder {
 public:
  // The member initialiser saves the old folder before the body changes it; the other way round
  // the destructor would return to the wrong place. The working folder belongs to the whole
  // process, so relative paths anywhere in the program resolve in `dir` while this object lives.
  explicit InFolder(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// Call it before building the Game. The zero passed to setenv keeps a value already in the
// environment, so a run can pick another video driver or thread count from outside.
gptest::GameOptions Windowed(eng::GlApi api) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("LP_NUM_THREADS", "2", 0);
  gptest::GameOptions o;
  o.headless = false;
  o.width = 120;
  o.height = 200;
  o.api = api;
  return o;
}

// The parameter is the GL API to draw with, so the test body runs once for each one listed at the
// instantiation below.
class Screenshots : public ::testing::TestWithParam<eng::GlApi> {};

TEST_P(Screenshots, GAndHInOneFrameWriteTwoFilesWithConsecutiveNumbers) {
  gptest::TempFolder folder("shots");
  // Declared after `folder`, so it is destroyed first and the process has left the temporary
  // folder before `folder` itself goes.
  InFolder here(folder.path());
  gptest::Game game(Windowed(GetParam()));
  // Asking for a window does not guarantee one: without GL there are no pixels to compare, so the
  // test skips instead of failing.
  if (game.renderer->headless()) GTEST_SKIP() << "no GL here: " << game.renderer->description();
  ASSERT_TRUE(testsupport::DrawsWithGl(*game.renderer, GetParam()));
  ASSERT_TRUE(game.Load("Scenes/TestLevel"));
  game.Run(2);
  const std::string product = eng::kProductName;

  // G alone, "number" absent: number 0, at the screen's own size.
  game.script->KeyTap(game.nextFrame(), eng::KeyOf('g'));
  game.Run(2);
  const fs::path first = product + "_ScreenShot-120X200-0.png";
  ASSERT_TRUE(fs::exists(first)) << first;
  // The preference holds the next free number: file 0 is written, 1 is stored. The default of -1
  // tells a missing key from a stored 0.
  EXPECT_EQ(game.prefs->GetInt("number", -1), 1);
  eng::Image normal = eng::Image::ReadPng(first.string());
  EXPECT_EQ(normal.width, 120);
  EXPECT_EQ(normal.height, 200);
  auto* tool = game.world.FindObjectOfType<gameplay::takeScreenShot>();
  EXPECT_EQ(tool->resolution, "120X200");

  // G and H together: G takes the lower number; H is five times larger each way.
  const int64_t frame = game.nextFrame();
  game.script->KeyTap(frame, eng::KeyOf('g')).KeyTap(frame, eng::KeyOf('h'));
  game.Run(2);
  const fs::path low = product + "_ScreenShot-120X200-1.png";
  const fs::path high = product + "_HIGH_ScreenShot-120X200-2.png";
  ASSERT_TRUE(fs::exists(low));
  ASSERT_TRUE(fs::exists(high));
  // The two shots used numbers 1 and 2, which moves the counter from 1 to 3.
  EXPECT_EQ(game.prefs->GetInt("number", -1), 3);
  eng::Image big = eng::Image::ReadPng(high.string());
  EXPECT_EQ(big.width, 600);
  EXPECT_EQ(big.height, 1000);
  // The same picture: the sky at the top, the ground below, in both sizes.
  eng::Image small = eng::Image::ReadPng(low.string());
  // Each point is scaled by five for the large picture, so (60, 150) is compared with (300, 750).
  // Only red, green and blue count, with some tolerance because the two sizes are drawn
  // separately.
  for (eng::Vec2 at : {eng::Vec2(60, 150), eng::Vec2(20, 60)}) {
    const eng::Color a = small.PixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
    const eng::Color b = big.PixelAt(static_cast<int>(at.x * 5), static_cast<int>(at.y * 5));
    EXPECT_NEAR(glm::distance(glm::vec3(a), glm::vec3(b)), 0.0f, 0.1f) << at.x << "," << at.y;
  }
  // Optional copy for looking at the picture after the run. Give an absolute path: a relative one
  // would resolve inside the temporary folder.
  if (const char* keep = std::getenv("SCOPESHOT_SHOTS"))
    fs::copy_file(high, fs::path(keep) / high, fs::copy_options::overwrite_existing);
  int files = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(".")) ++files;
  // Numbers 0, 1 and 2 and nothing else; a stray file under an unexpected name fails here.
  EXPECT_EQ(files, 3);
}
INSTANTIATE_TEST_SUITE_P(, Screenshots, testsupport::kBothGlApis, testsupport::GlApiParamName);

/// Turns the developer setting of the game-time label on (before the scene loads).
void ShowGameTime(gptest::Game& game) {
  std::string error;
  ASSERT_TRUE(game.world.service<eng::Settings>()->Set("dev.game_time", "true", error)) << error;
}

TEST(GameTime, TheLabelShowsGameSecondsWithTwoDecimals) {
  gptest::Game game;
  ShowGameTime(game);
  ASSERT_TRUE(game.Load("Scenes/TestLevel"));
  game.Run(30);
  auto* clock = game.world.FindObjectOfType<gameplay::Test_GameTime>();
  ASSERT_NE(clock, nullptr);
  char want[32];
  std::snprintf(want, sizeof want, "Time: %.2f", static_cast<double>(game.world.time().time()));
  EXPECT_EQ(clock->timeText->text, want);
  // The fixed text also pins the frame step: 30 frames at 1/60 s make 0.50 s.
  EXPECT_EQ(clock->timeText->text, "Time: 0.50");
  // Slowed time runs the label slower.
  game.world.time().SetTimeScale(0.5f);
  game.Run(60);
  // 60 frames at half speed add 0.5 s to the 0.50 s already shown.
  EXPECT_EQ(clock->timeText->text, "Time: 1.00");
}

TEST(GameTime, TheLevelsLabelIsOffUnlessTheDeveloperSettingIsOn) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "setting on" : "default settings");
    gptest::Game game;
    if (on) ShowGameTime(game);
    ASSERT_TRUE(game.Load("Scenes/Level01"));
    game.Run(30);
    eng::GameObject* label = game.Find("HUD/Top/GameTime");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<eng::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->isActiveAndEnabled(), on);
    EXPECT_EQ(label->GetComponent<gameplay::Test_GameTime>()->isActiveAndEnabled(), on);
    // The empty text shows that the switched-off component wrote nothing in those 30 frames,
    // beyond the label merely being hidden.
    EXPECT_EQ(text->text, on ? "Time: 0.50" : "");
  }
}

TEST(GameTime, WithoutALabelItSaysSoOnceAndDoesNothing) {
  gptest::Game game;
  ASSERT_TRUE(game.Load("Fixtures/Widgets"));
  // Capturing starts before the component is added, so a message logged on creation would be
  // counted too.
  eng::LogCapture log;
  eng::GameObject* o = game.world.CreateObject("Clock");
  auto* clock = o->AddComponent<gameplay::Test_GameTime>();
  game.Run(10);
  EXPECT_FALSE(clock->timeText);
  // Ten frames and one message: the missing label is not reported again every frame.
  EXPECT_EQ(log.Count("timeText is not assigned."), 1);
  EXPECT_TRUE(log.Contains("timeText is not assigned.", eng::LogLevel::Error));
}

}  // namespace

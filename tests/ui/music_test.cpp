// The background music on the shipped scenes: it starts in the menu and plays on into a level,
// the settings window's music toggle stops and restarts it, the choice is kept in the
// preferences file across a restart of the game, and it is independent of the sound effects.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs/prefs.h"
#include "gameplay/background_music.h"
#include "gameplay/soundmanager.h"
#include "runtime/recipe.h"
#include "tests/support/merged_assets.h"
#include "ui/game_settings.h"
#include "ui/menu_windows.h"
#include "ui/ui_mgr.h"
#include "windows_world.h"

namespace {

using gameplay::BackgroundMusic;

// Build indices into the scene list that GameRun loads from "scenes".
constexpr int kMenu = 1;
constexpr int kFirstLevel = 2;

/// One run of the game on the shipped scene list, its preferences in a file: a second one on the
/// same file is the game started again.
struct GameRun {
  // The checks in here are EXPECTs because a fatal ASSERT returns from its function and cannot be
  // used in a constructor.
  explicit GameRun(const std::filesystem::path& prefsFile)
      : world({testsupport::MergedAssetsRoot("ui", SCOPESHOT_FIXTURES), 1}) {
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::Gameplay();
    recipe.scriptedInput = true;
    recipe.vsync = false;
    recipe.screenWidth = 540;
    recipe.screenHeight = 960;
    std::string error;
    // The path has to be in the recipe before Install runs, since the preferences service fetched
    // below comes out of that call.
    EXPECT_TRUE(recipe.settings.Set(eng::kPrefsPathKey, prefsFile.string(), error)) << error;
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    prefs = world.service<eng::Prefs>();
    world.ExposeAs<ui::AdvertPort>(world.AddService<uitest::FakeAdverts>());
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  // A failed ASSERT returns from this helper only, so the calling test still runs its next lines.
  void Load(int index) { ASSERT_TRUE(world.LoadSceneNow(index)); }
  // Game time moves in fixed steps of 1/60 s, so 120 frames are 2 s however fast the test runs.
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
  // False both when there is no player at all and when the player is silent.
  static bool MusicPlays() {
    return BackgroundMusic::instance && BackgroundMusic::instance->playing();
  }
  // Opens the window and runs 20 frames, a third of a second, before looking it up by type. A
  // scene must be loaded first, as in the tests below.
  ui::SettingsWnd* Settings() {
    ui::UIMgr::OpenWnd<ui::SettingsWnd>();
    Frames(20);
    return static_cast<ui::SettingsWnd*>(ui::UIMgr::Registered(ui::SettingsWnd::StaticType()));
  }

  eng::World world;
  // Belongs to the world's services, so it must not be used after this run ends.
  eng::Prefs* prefs = nullptr;
};

// Gives each test an empty folder. The process id in its name keeps test processes running side by
// side apart, while GameRuns within one test share the same file.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() / ("scopeshot-music-" + std::to_string(::getpid()));
    // Tests in one process reuse the same name, so leftovers go first; otherwise a stored choice
    // could leak into the next test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // With an error code the removal reports failure instead of throwing, so a cleanup problem
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path prefsFile() const { return folder / "prefs.db"; }
  std::filesystem::path folder;
};

TEST_F(MusicTest, PlaysFromTheMenuIntoALevelWithoutAStartAgain) {
  GameRun run(prefsFile());
  run.Load(kMenu);
  run.Frames(2);
  ASSERT_TRUE(GameRun::MusicPlays()) << "on by default";
  // Kept only to compare identity after the scene change: the same address means the player
  // survived the load.
  BackgroundMusic* menuMusic = BackgroundMusic::instance.get();
  ASSERT_NE(menuMusic->source.get(), nullptr);
  EXPECT_TRUE(menuMusic->source->loop);

  run.Load(kFirstLevel);
  run.Frames(2);
  EXPECT_EQ(BackgroundMusic::instance.get(), menuMusic) << "the menu's player goes on";
  EXPECT_TRUE(GameRun::MusicPlays());
  EXPECT_EQ(run.world.FindObjectsOfType<BackgroundMusic>().size(), 1u)
      << "the level's own copy removed itself";
}

// Each inner block ends its GameRun before the next one opens the same file, which is what makes
// it a restart.
TEST_F(MusicTest, OffStopsItAndStaysOffAfterARestartUntilItIsSwitchedOnAgain) {
  {
    GameRun run(prefsFile());
    run.Load(kMenu);
    run.Frames(2);
    ASSERT_TRUE(GameRun::MusicPlays());
    ui::SettingsWnd* settings = run.Settings();
    ASSERT_TRUE(settings->musicToggle);
    EXPECT_TRUE(settings->musicToggle->isOn);
    settings->musicToggle->SetIsOn(false);
    run.Frames(1);
    EXPECT_FALSE(GameRun::MusicPlays());
    run.Frames(120);
    EXPECT_FALSE(GameRun::MusicPlays()) << "stays off";
  }
  {
    GameRun run(prefsFile());
    // The fallback is 1, so a 0 can only have been read from the file. It is checked before any
    // scene is loaded.
    EXPECT_EQ(run.prefs->GetInt(ui::settings::kMusicOnKey, 1), 0) << "kept in the file";
    run.Load(kMenu);
    run.Frames(2);
    EXPECT_FALSE(GameRun::MusicPlays()) << "off after a restart";
    EXPECT_FALSE(run.Settings()->musicToggle->isOn) << "the toggle shows the stored choice";
    run.Load(kFirstLevel);
    run.Frames(30);
    EXPECT_FALSE(GameRun::MusicPlays()) << "and in the levels";

    run.Load(kMenu);
    run.Frames(2);
    run.Settings()->musicToggle->SetIsOn(true);
    run.Frames(1);
    EXPECT_TRUE(GameRun::MusicPlays()) << "on resumes it";
  }
  // This run skips the menu, so the player has to come from the level itself.
  GameRun run(prefsFile());
  run.Load(kFirstLevel);
  run.Frames(2);
  EXPECT_TRUE(GameRun::MusicPlays()) << "a level entered directly has music too";
}

TEST_F(MusicTest, MusicAndSoundEffectsAreSwitchedIndependently) {
  GameRun run(prefsFile());
  run.Load(kMenu);
  run.Frames(2);
  ui::SettingsWnd* settings = run.Settings();

  settings->soundToggle->SetIsOn(false);
  run.Frames(1);
  EXPECT_TRUE(GameRun::MusicPlays()) << "sound effects off leave the music on";
  // The fallback of 1 means on, so this holds whether the key is stored as 1 or absent.
  EXPECT_EQ(run.prefs->GetInt(ui::settings::kMusicOnKey, 1), 1);
  EXPECT_TRUE(settings->musicToggle->isOn);

  // Swaps the two states, effects on and music off, to test the other direction.
  settings->soundToggle->SetIsOn(true);
  settings->musicToggle->SetIsOn(false);
  run.Frames(1);
  EXPECT_FALSE(GameRun::MusicPlays());
  EXPECT_TRUE(ui::settings::SoundOn(run.prefs)) << "music off leaves the sound effects on";
  EXPECT_TRUE(settings->soundToggle->isOn);

  run.Load(kFirstLevel);
  run.Frames(2);
  gameplay::soundmanager* sound = gameplay::soundmanager::instance.get();
  ASSERT_NE(sound, nullptr);
  // The clip is chosen by the address of the member coin; the next check reads the same member on
  // the instance to see that this clip is the one playing.
  ASSERT_TRUE(gameplay::soundmanager::PlayClip(&gameplay::soundmanager::coin));
  EXPECT_TRUE(sound->_As->IsPlaying(*sound->coin)) << "effects play while the music is off";
  EXPECT_FALSE(GameRun::MusicPlays());
}

}  // namespace

// A level that cannot be built while the game runs: the player stays where they were (the level
// being played, or the menu), the failure is logged, and the preferences store keeps every value.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/ingamemanager.h"
#include "runtime/recipe.h"
#include "ui/scenario_mgr.h"

namespace {

namespace fs = std::filesystem;

// Build indices in the shipped scene list, as given to LoadSceneNow and SwitchToScene and read
// back from activeScene().buildIndex(). They must follow that list: kLevel02 is also the 3 in the
// log text "scene 3 could not be loaded" expected below.
constexpr int kMenu = 1;
constexpr int kLevel01 = 2;
constexpr int kLevel02 = 3;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy of the shipped assets whose second level is damaged as `damage` says.
struct DamagedAssets {
  DamagedAssets(const std::string& name, std::string (*damage)(const std::string&))
      : root(fs::temp_directory_path() /
             ("scopeshot-midgame-" + name + "-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left; the copy below has no
    // overwrite option and would throw on a file that already exists.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(SCOPESHOT_ASSETS, root / "assets", fs::copy_options::recursive);
    const fs::path level = root / "assets/Scenes/Level02.json";
    // The whole text must be in memory before the next line, because opening the stream with trunc
    // empties the file.
    const std::string text = ReadAll(level);
    std::ofstream(level, std::ios::binary | std::ios::trunc) << damage(text);
  }
  ~DamagedAssets() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the test program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path assets() const { return root / "assets"; }
  fs::path prefs() const { return root / "prefs.db"; }
  fs::path root;
};

// Puts a number beyond the range of a double (about 1.8e308) into the first position array. The
// pattern is 13 characters long, so at + 13 is just past the bracket: "position": [1, 2] becomes
// "position": [1e400, 1, 2]. The text must contain the pattern.
std::string Overflow(const std::string& text) {
  std::string out = text;
  const size_t at = out.find("\"position\": [");
  out.insert(at + 13, "1e400, ");
  return out;
}
// Keeps the first half of the bytes, so the JSON ends with its outer brackets still open.
std::string CutShort(const std::string& text) {
  return text.substr(0, text.size() / 2);
}

struct Game {
  explicit Game(const DamagedAssets& files) : world({files.assets().string(), 7}) {
    eng::log::SetEchoToStderr(false);
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::Gameplay();
    std::string error;
    // The store's file lies beside the copied assets, so a second Game on the same DamagedAssets
    // reads what the first one wrote. The path has to be set before Install, which makes the store
    // from the recipe.
    EXPECT_TRUE(recipe.settings.Set(eng::kPrefsPathKey, files.prefs().string(), error)) << error;
    installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    prefs = world.service<eng::Prefs>();
  }
  ~Game() { eng::log::SetEchoToStderr(true); }
  int scene() { return world.activeScene().buildIndex(); }

  // Declared before the world, so the capture exists when the World is built and is destroyed
  // after it.
  eng::LogCapture log;
  eng::World world;
  runtime::Installed installed;
  eng::Prefs* prefs = nullptr;
};

struct Damage {
  const char* name;
  std::string (*apply)(const std::string&);
};
const Damage kDamages[] = {{"overflow", Overflow}, {"cut", CutShort}};

TEST(MidGameLoad, NextLevelThatCannotBeBuiltLeavesThePlayerInTheLevelAndKeepsThePreferences) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    DamagedAssets files(d.name, d.apply);
    {
      // The inner scope destroys this Game, and its World and store with it, before the second
      // Game opens the same file.
      Game g(files);
      ASSERT_NE(g.prefs, nullptr);
      ASSERT_TRUE(g.world.LoadSceneNow(kLevel01));
      g.world.RunFrames(3);
      g.prefs->SetInt("level", kLevel01);
      g.prefs->SetString("kept", "yes");
      auto* manager = g.world.FindObjectOfType<gameplay::Ingamemanager>();
      ASSERT_NE(manager, nullptr);
      manager->onnextbuttonpress();
      g.world.RunFrames(5);
      EXPECT_EQ(g.scene(), kLevel01);
      EXPECT_TRUE(g.log.Contains("Scenes/Level02: ", eng::LogLevel::Error)) << g.log.Text();
      // The level goes on: its objects are live and the frames keep running.
      EXPECT_NE(g.world.FindObjectOfType<gameplay::Ingamemanager>(), nullptr);
      g.world.RunFrames(30);
      EXPECT_EQ(g.scene(), kLevel01);
    }
    // Every value reached the file.
    Game again(files);
    ASSERT_NE(again.prefs, nullptr);
    EXPECT_EQ(again.prefs->GetString("kept", ""), "yes");
    // A lower bound: the level may not fall below the 2 stored above, while a higher one is
    // accepted.
    EXPECT_GE(again.prefs->GetInt("level", 0), kLevel01);
  }
}

TEST(MidGameLoad, TheMenuStaysWhenTheLevelItEntersCannotBeBuilt) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    DamagedAssets files(d.name, d.apply);
    Game g(files);
    ASSERT_TRUE(g.world.LoadSceneNow(kMenu));
    g.world.RunFrames(3);
    ui::ScenarioMgr* mgr = ui::ScenarioMgr::Instance(g.world);
    ASSERT_NE(mgr, nullptr);
    mgr->SwitchToScene(kLevel02);
    // Bound: the switch and its window are over within 20 game seconds (it takes under one).
    for (int i = 0; i < 1200 && mgr->busy(); ++i) g.world.RunFrames(1);
    // The loop also ends when its 1200 frames run out, so this check tells a finished switch from
    // one that hangs.
    EXPECT_FALSE(mgr->busy());
    EXPECT_EQ(g.scene(), kMenu);
    EXPECT_TRUE(g.log.Contains("ScenarioMgr: scene 3 could not be loaded", eng::LogLevel::Error))
        << g.log.Text();
    EXPECT_TRUE(g.log.Contains("Scenes/Level02: ", eng::LogLevel::Error));
  }
}

}  // namespace

// The ten shipped levels played end to end by the autoplay player, headless on the virtual
// clock, in one World from the game's recipe.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/joystick_control.h"
#include "platform/desktop/native_stand_in.h"
#include "runtime/autoplay/player.h"
#include "runtime/recipe.h"
#include "ui/game_groups.h"
#include "ui/level_progress.h"

namespace {

constexpr int kFirstLevel = 2;
constexpr int kLevels = 10;

// Watches every frame that each enemy still standing keeps its colour: the enemies of a level
// share their material, and a kill must blacken only the killed one.
class SurvivorColours final : public eng::Service {
 public:
  explicit SurvivorColours(eng::World& world) : world_(world) {}
  void OnFrameEnd() override {
    for (gameplay::Enemy* e : world_.FindObjectsOfType<gameplay::Enemy>()) {
      eng::GameObject* figure =
          e->gameObject()->childCount() > 0 ? e->gameObject()->GetChild(0) : nullptr;
      eng::GameObject* skin = figure && figure->childCount() > 0 ? figure->GetChild(0) : nullptr;
      const auto* renderer = skin ? skin->GetComponent<eng::MeshRenderer>() : nullptr;
      if (!renderer) continue;
      ++checked;
      const eng::Color c = renderer->sharedMaterial().GetColor("_BaseColor");
      if (c.r + c.g + c.b < 0.05f) blackSurvivors.insert(e->gameObject()->Path());
    }
  }
  long checked = 0;
  std::set<std::string> blackSurvivors;

 private:
  eng::World& world_;
};

/// The game's services on the game's assets, preferences in memory, the scene list read.
void InstallTheGame(eng::World& world) {
  runtime::Recipe recipe;
  recipe.memoryPrefs = true;
  ASSERT_TRUE(runtime::Install(world, recipe));
  ASSERT_TRUE(world.LoadSceneList("scenes"));
}

autoplay::Player& Play(eng::World& world, autoplay::PlayerOptions play) {
  auto& player = world.AddService<autoplay::Player>(world, std::move(play));
  // Far more frames than the levels' game time needs: a player that gets stuck ends the run.
  for (int frame = 0; frame < 60 * 60 * 15 && !player.done(); ++frame) world.Frame(1.0 / 60.0);
  return player;
}

/// The installed game's stand-in, set to fill every native request (it leaves all but one per
/// 45 s unfilled otherwise).
std::shared_ptr<desktop::NativeStandIn> FillEveryNativeAdvert(eng::World& world) {
  auto standIn = std::dynamic_pointer_cast<desktop::NativeStandIn>(
      world.service<eng::Native>()->currentActivity());
  if (standIn) standIn->config().nativeIntervalSeconds = 0;
  return standIn;
}

/// Passes through the start-up scene (it brings the ad manager, which asks for the completion
/// panels' adverts), then lets the player clear the first level and the next; both must clear.
void PlayTwoLevelsAfterTheStartUp(eng::World& world) {
  const bool echo = eng::log::SetEchoToStderr(false);
  ASSERT_TRUE(world.LoadSceneNow(0));
  world.Frame(1.0 / 60.0);
  ASSERT_TRUE(world.LoadSceneNow(kFirstLevel));
  autoplay::PlayerOptions play;
  play.firstScene = kFirstLevel;
  play.lastScene = kFirstLevel + 1;
  auto& player = Play(world, play);
  eng::log::SetEchoToStderr(echo);
  ASSERT_TRUE(player.done());
  ASSERT_EQ(player.results().size(), 2u);
  for (const autoplay::LevelResult& r : player.results()) EXPECT_TRUE(r.cleared) << r.problem;
}

TEST(Autoplay, ClearsEveryLevelThroughTheControlsWithinItsShots) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  ASSERT_NO_FATAL_FAILURE(InstallTheGame(world));
  ASSERT_EQ(world.sceneCount(), kFirstLevel + kLevels);
  ASSERT_TRUE(world.LoadSceneNow(kFirstLevel));

  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  autoplay::PlayerOptions play;
  play.firstScene = kFirstLevel;
  int reported = 0;
  play.onLevel = [&](const autoplay::LevelResult&, int place, int count) {
    EXPECT_EQ(place, ++reported);
    EXPECT_EQ(count, kLevels);
  };
  auto& colours = world.AddService<SurvivorColours>(world);
  // Two fingers, as on a phone: taps made while the thumb holds the stick.
  int tapsWithTheStickHeld = 0;
  eng::Input* input = world.service<eng::Input>();
  ASSERT_NE(input, nullptr);
  const eng::Connection watch = input->AddChangeListener([&](const eng::InputChange& c) {
    if (c.kind != eng::InputChange::Kind::Pointer || c.phase != eng::PointerPhase::Down) return;
    const auto* stick = world.FindObjectOfType<gameplay::JoyStickControl>();
    if (stick && stick->isDragging && stick->pointerId != c.pointer &&
        input->PointerHeld(stick->pointerId))
      ++tapsWithTheStickHeld;
  });
  auto& player = Play(world, play);
  eng::log::SetEchoToStderr(echo);
  ASSERT_TRUE(player.done());
  ASSERT_EQ(player.results().size(), static_cast<size_t>(kLevels));
  EXPECT_GT(colours.checked, 0);
  EXPECT_TRUE(colours.blackSurvivors.empty())
      << "black while still standing: " << *colours.blackSurvivors.begin();

  std::set<std::string> names;
  autoplay::LevelResult all;
  for (const autoplay::LevelResult& r : player.results()) {
    SCOPED_TRACE(autoplay::FormatLevel(r, r.scene - 1, kLevels));
    EXPECT_TRUE(r.cleared) << r.problem;
    EXPECT_GT(r.enemies, 0);
    EXPECT_LE(r.shots, r.enemies + 2);
    EXPECT_EQ(r.kills(), r.enemies) << "every enemy is accounted for";
    EXPECT_EQ(r.coins, r.bulletKills()) << "one coin for each bullet kill";
    // The accuracy is the share of shots that killed, by the bullet or by the chain it set off:
    // 100 % when every shot took an enemy; the stars follow it.
    ASSERT_GT(r.shots, 0);
    const int rate = (200 * r.killingShots + r.shots) / (2 * r.shots);
    EXPECT_EQ(r.accuracy, std::to_string(rate) + "%");
    if (r.killingShots == r.shots) {
      EXPECT_EQ(r.accuracy, "100%");
    }
    EXPECT_EQ(r.stars, ui::StarsForHitRate(rate));
    EXPECT_NE(autoplay::FormatLevel(r, 1, kLevels)
                  .find("accuracy " + r.accuracy + "  stars " + std::to_string(r.stars) + "  "),
              std::string::npos);
    EXPECT_EQ(world.service<eng::Prefs>()->GetInt(ui::StarsKey(r.scene), 0), r.stars) << "kept";
    EXPECT_EQ(r.label, "关卡 " + r.name);
    EXPECT_TRUE(names.insert(r.name).second) << "each level has a name of its own";
    all.headKills += r.headKills;
    all.bodyKills += r.bodyKills;
    all.obstacleKills += r.obstacleKills;
    all.bombKills += r.bombKills;
  }
  // Between them the levels need every way of killing.
  EXPECT_GT(all.headKills, 0);
  EXPECT_GT(all.bodyKills, 0);
  EXPECT_GT(all.obstacleKills, 0);
  EXPECT_GT(all.bombKills, 0);
  EXPECT_EQ(world.service<eng::Prefs>()->GetInt("numberofcoinscollected", 0),
            all.headKills + all.bodyKills);
  // At least the scope and the shoot taps of every level.
  EXPECT_GE(tapsWithTheStickHeld, 2 * kLevels);

  const std::string summary = autoplay::FormatSummary(player.results(), player.levelCount());
  EXPECT_EQ(summary.substr(summary.rfind('\n') + 1), "cleared 10 of 10 levels");
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error)) << log.Text();
}

// Measures, for every head-shot flight, the game time from the bullet's first contact to the
// return of normal time, per level.
class SlowMotion final : public eng::Service {
 public:
  SlowMotion(eng::World& world, const eng::LogCapture& log) : world_(world), log_(log) {}
  void OnFrameEnd() override {
    const eng::Clock& clock = world_.time();
    for (; seen_ < log_.lines().size(); ++seen_) {
      const std::string& tag = log_.lines()[seen_].text;
      const bool contact = tag == "Head" || tag == "Body" || tag == "Obstacle" || tag == "EndWall";
      if (contact && contactAt_ < 0 && clock.timeScale() < 1.0f) {
        contactAt_ = clock.timeAsDouble();
        scene_ = world_.activeScene().name();
      }
    }
    if (contactAt_ >= 0 && clock.timeScale() == 1.0f) {
      perLevel[scene_].push_back(clock.timeAsDouble() - contactAt_);
      contactAt_ = -1;
    }
  }
  std::map<std::string, std::vector<double>> perLevel;

 private:
  eng::World& world_;
  const eng::LogCapture& log_;
  size_t seen_ = 0;
  double contactAt_ = -1;
  std::string scene_;
};

// The end walls stand close behind the targets and take the bullet within its second: slow
// motion still lasts one second of game time from the contact in every level (to within the
// frame in which the wait ends).
TEST(Autoplay, EveryHeadShotSlowsTimeForOneSecondInEveryLevel) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  ASSERT_NO_FATAL_FAILURE(InstallTheGame(world));
  ASSERT_TRUE(world.LoadSceneNow(kFirstLevel));
  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  auto& slow = world.AddService<SlowMotion>(world, log);
  autoplay::PlayerOptions play;
  play.firstScene = kFirstLevel;
  auto& player = Play(world, play);
  eng::log::SetEchoToStderr(echo);
  ASSERT_TRUE(player.done());

  const double frame = 0.7 / 60;
  std::string table;
  for (const autoplay::LevelResult& r : player.results()) {
    const auto found = slow.perLevel.find(r.name);
    if (r.headKills == 0) continue;
    ASSERT_NE(found, slow.perLevel.end()) << r.name;
    for (const double seconds : found->second) {
      EXPECT_GE(seconds, 1.0 - 1e-6) << r.name;
      EXPECT_LE(seconds, 1.0 + frame + 1e-6) << r.name;
      char line[96];
      std::snprintf(line, sizeof line, "%s %.3f\n", r.name.c_str(), seconds);
      table += line;
    }
  }
  EXPECT_GE(slow.perLevel.size(), 8u) << "head shots in most levels";
  std::printf("%s", table.c_str());
}

// As the game starts: the start-up scene first, whose SDK root passes the adverts to the native
// part. The completion panel brings a native advert of the result kind and the next level one
// between levels; each covers the window until its close button, and the player closes them.
TEST(Autoplay, FromTheStartUpSceneClosesTheNativeAdvertOfTheNextLevel) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  ASSERT_NO_FATAL_FAILURE(InstallTheGame(world));
  const auto standIn = FillEveryNativeAdvert(world);
  ASSERT_TRUE(standIn);
  ASSERT_NO_FATAL_FAILURE(PlayTwoLevelsAfterTheStartUp(world));

  std::vector<std::string> natives;
  for (const auto& m : standIn->received())
    if (m.id % 100 == 4) natives.push_back(m.payload.value_or("(none)"));
  EXPECT_EQ(natives, (std::vector<std::string>{"native-result-local-1", "native-other-local-1",
                                               "native-result-local-1"}))
      << "each completion panel, and the way to the second level";
  EXPECT_TRUE(standIn->nativeShowing())
      << "the last completion panel's advert, left for the player";
}

// Loads the next level itself while the first level's completion panel waits under its advert,
// as a tap through to the panel would: the panel the player meant to use goes with its scene.
class MovesOnUnderTheAdvert final : public eng::Service {
 public:
  MovesOnUnderTheAdvert(eng::World& world, std::shared_ptr<desktop::NativeStandIn> standIn)
      : world_(world), standIn_(std::move(standIn)) {}
  void OnFrameEnd() override {
    if (moved || world_.activeScene().buildIndex() != kFirstLevel || !standIn_->nativeShowing())
      return;
    const auto* level = world_.FindObjectOfType<gameplay::Ingamemanager>();
    if (!level || !level->levelcompletepanel || !level->levelcompletepanel->activeInHierarchy())
      return;
    // Once the player has looked at the panel and turned to the advert over it.
    const double now = world_.time().timeAsDouble();
    if (panelSince_ < 0) panelSince_ = now;
    if (now - panelSince_ < autoplay::PlayerOptions{}.panelSeconds) return;
    world_.LoadScene(kFirstLevel + 1);
    moved = true;
  }
  bool moved = false;

 private:
  double panelSince_ = -1;
  eng::World& world_;
  std::shared_ptr<desktop::NativeStandIn> standIn_;
};

TEST(Autoplay, GoesOnWhenTheCompletionPanelItMeantToUseGoesWhileAnAdvertIsClosed) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  ASSERT_NO_FATAL_FAILURE(InstallTheGame(world));
  const auto standIn = FillEveryNativeAdvert(world);  // the completion panel's advert comes
  ASSERT_TRUE(standIn);
  auto& mover = world.AddService<MovesOnUnderTheAdvert>(world, standIn);
  ASSERT_NO_FATAL_FAILURE(PlayTwoLevelsAfterTheStartUp(world));
  EXPECT_TRUE(mover.moved) << "the advert never came over the completion panel";
}

}  // namespace

// The whole way in, as a person goes: the start-up scene with its advice page, the menu once the
// page has gone, its start button (the scene switch hides the menu and shows the in-game
// interface), and the first level.
TEST(Autoplay, GoesFromTheStartUpSceneThroughTheMenusStartButtonIntoTheFirstLevel) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  ASSERT_NO_FATAL_FAILURE(InstallTheGame(world));
  const bool echo = eng::log::SetEchoToStderr(false);
  ASSERT_TRUE(world.LoadSceneNow(0));
  autoplay::PlayerOptions play;
  play.firstScene = kFirstLevel;
  play.lastScene = kFirstLevel;
  bool enteredThroughTheSwitch = false;
  play.onLevel = [&](const autoplay::LevelResult&, int, int) {
    const auto* menu = world.FindObjectOfType<ui::MenuGroup>(true);
    const auto* inGame = world.FindObjectOfType<ui::InGameGroup>(true);
    enteredThroughTheSwitch = menu && !menu->gameObject()->activeSelf() && inGame &&
                              inGame->gameObject()->activeInHierarchy();
  };
  auto& player = Play(world, play);
  eng::log::SetEchoToStderr(echo);
  ASSERT_TRUE(player.done());
  ASSERT_EQ(player.results().size(), 1u);
  EXPECT_TRUE(player.results()[0].cleared) << player.results()[0].problem;
  EXPECT_TRUE(enteredThroughTheSwitch) << "the level came without the menu's switch";
}

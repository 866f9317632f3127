// The level manager on real scenes: start, kill counting, the accuracy count-up, the rating and
// the completion panel; the surviving sound manager; the distance label and the end wall.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "gameplay/enemy.h"
#include "gameplay/finish_text.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/soundmanager.h"
#include "tests/gameplay_a/level_world.h"

namespace {

using leveltest::Level;
using leveltest::QuietLog;

// A missing label yields a readable marker instead of a null dereference, so a wrong path fails as
// a text mismatch that names the problem.
std::string LabelText(Level& level, const std::string& path) {
  auto* t = level.Get<eng::ui::Text>(path);
  return t ? t->text : "<no label>";
}

// The scene must already be loaded and hold an object named "Level": the result of Find is used
// unchecked.
gameplay::Ingamemanager* Manager(Level& level) {
  return level.Find("Level")->GetComponent<gameplay::Ingamemanager>();
}

TEST(LevelManager, StartShowsTheLevelTheCoinsAndTheEnemiesAndHidesTheHandAtTheFirstPress) {
  QuietLog quiet;
  Level level;
  // The two keys get different amounts on purpose: a label reading "7" would mean the level shows
  // the wrong one of them.
  level.prefs->SetInt("numberofcoinscollected", 7);
  level.prefs->SetInt("CurrentCoinNum", 1507);
  ASSERT_TRUE(level.Load("Kills"));
  EXPECT_EQ(LabelText(level, "Level/Canvas/LevelNumber"), "关卡 Kills");
  EXPECT_EQ(LabelText(level, "Level/Canvas/Coins"), "1507") << "the player's coins, as the menu shows them";
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "2");
  EXPECT_EQ(Manager(level)->totalenemes, 2);
  eng::GameObject* hand = level.Find("Level/Canvas")->Find("Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->activeSelf());
  // Shown again by the level (a tutorial), it goes at the next press anywhere.
  hand->SetActive(true);
  // Three frames without a press leave the hand shown, so its disappearance below can only come
  // from the tap.
  level.Run(3);
  EXPECT_TRUE(hand->activeSelf());
  // The tap is scheduled for the coming frame, and the two frames run next cover it.
  level.script->Tap(level.world.time().frameCount() + 1, {270, 480});
  level.Run(2);
  EXPECT_FALSE(hand->activeSelf());
}

// Follows one kill through the whole ending. The count-up reaches 61, that is a draw of 60 plus
// one, then the rating appears, and one game second later the panel replaces the accuracy display.
TEST(LevelManager, TheLastKillCountsUpFromOnePercentToTheDrawPlusOneThenRatingThenThePanel) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("CountUp"));
  level.Run(2);
  gameplay::Ingamemanager* manager = Manager(level);
  eng::GameObject* accuracy = manager->Accuracy.get();
  eng::GameObject* panel = manager->levelcompletepanel.get();
  eng::GameObject* rating = accuracy->GetChild(2);
  auto* percent = accuracy->GetChild(1)->GetComponent<eng::ui::Text>();
  auto* sound = gameplay::soundmanager::instance.get();
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(accuracy->activeSelf());
  EXPECT_FALSE(panel->activeSelf());

  eng::GameObject* last = level.Find("Last");
  // The kill is reported by a direct call, with no bullet involved. The label and the accuracy
  // display must change within that call, since no frame runs before they are checked.
  last->GetComponent<gameplay::Enemy>()->Body();
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");
  EXPECT_TRUE(accuracy->activeSelf());

  // One step a frame at most: record every value the percentage shows.
  std::vector<std::string> shown;
  // Negative means the rating has not been seen yet, so the predicate below stores only the first
  // moment it was active.
  double ratingAt = -1;
  ASSERT_TRUE(level.RunUntil(
      [&] {
        // The condition doubles as the recorder. A text is stored only when it differs from the
        // last one stored, so a value shown for several frames counts once, while a skipped value
        // leaves a gap that the check below finds.
        if (shown.empty() || shown.back() != percent->text) shown.push_back(percent->text);
        if (rating->activeSelf() && ratingAt < 0) ratingAt = level.world.time().timeAsDouble();
        return rating->activeSelf();
      },
      200));
  ASSERT_EQ(shown.size(), 61u);
  // Entry 0 must be "1%" and entry 60 must be "61%", with no step missing or repeated in between.
  for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], std::to_string(k + 1) + "%");
  EXPECT_EQ(manager->i, 61);
  const auto& texts = manager->CompleteTextAwesome;
  const std::string ratingText = rating->GetComponent<eng::ui::Text>()->text;
  // Any text of the list is accepted, so the test does not depend on which one was picked.
  EXPECT_NE(std::find(texts.begin(), texts.end(), ratingText), texts.end()) << ratingText;
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(sound->_As->isPlaying());

  // A second report for the last enemy changes nothing visible and starts no second count-up.
  manager->EnemyCount();
  EXPECT_EQ(manager->totalenemes, -1);
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");

  ASSERT_TRUE(level.RunUntil([&] { return panel->activeSelf(); }, 200));
  // Both moments are noticed only at frame boundaries, hence a tolerance of one and a half frames,
  // 0.025 s, around the one-second wait.
  EXPECT_NEAR(level.world.time().timeAsDouble() - ratingAt, 1.0, 1.5 / 60);
  EXPECT_FALSE(accuracy->activeSelf());
  EXPECT_TRUE(sound->_As->isPlaying());
  const std::string panelText = manager->lvlcompletetext->text;
  EXPECT_NE(std::find(texts.begin(), texts.end(), panelText), texts.end()) << panelText;
  const eng::ui::Sprite smile = manager->levelcompletesmile->sprite;
  EXPECT_TRUE(smile == manager->Completesmiles[0] || smile == manager->Completesmiles[1]);
  int confetti = 0;
  // Counts only the playing effects with the name of an instantiated copy. Exactly one shows that
  // the completion ran once, despite the second report above.
  for (eng::ParticleSystem* p : level.world.FindObjectsOfType<eng::ParticleSystem>())
    if (p->gameObject()->name() == "LevelComplete(Clone)" && p->isPlaying()) ++confetti;
  EXPECT_EQ(confetti, 1);
  // The count-up ran once.
  level.RunSeconds(2.0);
  // A second count-up would have moved this value during the two extra seconds.
  EXPECT_EQ(manager->i, 61);
}

TEST(LevelManager, TheCountUpRunsOnGameTimeAndALevelWithoutEnemiesNeverCompletes) {
  QuietLog quiet;
  {
    Level level;
    ASSERT_TRUE(level.Load("Empty"));
    // A count of zero at the start is not a completion: the ending hangs on a kill being reported,
    // not on the number being zero.
    EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");
    level.RunSeconds(3.0);
    EXPECT_FALSE(Manager(level)->Accuracy->activeSelf());
    EXPECT_FALSE(Manager(level)->levelcompletepanel->activeSelf());
  }
  {
    Level level;
    ASSERT_TRUE(level.Load("CountUp"));
    level.Run(2);
    gameplay::Ingamemanager* manager = Manager(level);
    // At this scale one game second lasts 1 / 0.7, about 1.43 real seconds. A wait measured in
    // real time would end after 1.0 and miss the tolerance by far.
    level.world.time().SetTimeScale(0.7f);
    level.Find("Last")->GetComponent<gameplay::Enemy>()->Body();
    eng::GameObject* rating = manager->Accuracy->GetChild(2);
    ASSERT_TRUE(level.RunUntil([&] { return rating->activeSelf(); }, 200));
    const double realAtRating = level.world.time().unscaledTimeAsDouble();
    ASSERT_TRUE(level.RunUntil([&] { return manager->levelcompletepanel->activeSelf(); }, 200));
    EXPECT_NEAR(level.world.time().unscaledTimeAsDouble() - realAtRating, 1.0 / 0.7, 1.5 / 60);
  }
}

TEST(SoundManager, TheFirstSurvivesSceneLoadsAndALaterOneRemovesItsOwnComponent) {
  QuietLog quiet;
  Level level;
  // The order gives the scenes their indices: "Kills" is 0 and "Empty" is 1, which LoadScene(1)
  // below relies on.
  ASSERT_TRUE(level.Load(std::vector<std::string>{"Kills", "Empty"}));
  gameplay::soundmanager* first = gameplay::soundmanager::instance.get();
  ASSERT_NE(first, nullptr);
  // Living in the persistent scene is what lets the first manager outlast the load of another
  // scene.
  EXPECT_EQ(first->gameObject()->scene(), &level.world.persistentScene());
  level.world.LoadScene(1);
  level.Run(2);
  EXPECT_EQ(gameplay::soundmanager::instance.get(), first);
  eng::GameObject* second = level.Find("SoundManager2");
  ASSERT_NE(second, nullptr);
  // The later manager gives up only its own component. Its object and the audio source on it stay,
  // and the world is left with a single manager.
  EXPECT_EQ(second->GetComponent<gameplay::soundmanager>(), nullptr);
  EXPECT_NE(second->GetComponent<eng::AudioSource>(), nullptr);
  EXPECT_EQ(level.world.FindObjectsOfType<gameplay::soundmanager>().size(), 1u);
  // Two one-shots of one frame both play, the second over the first.
  EXPECT_TRUE(gameplay::soundmanager::PlayClip(&gameplay::soundmanager::coin));
  first->playmysound(first->bomb.get());
  EXPECT_TRUE(first->_As->IsPlaying(*first->coin));
  EXPECT_TRUE(first->_As->IsPlaying(*first->bomb));
  // playmysound plays a clip once: it ends after its length.
  level.RunSeconds(level.world.service<eng::Audio>()->Length(*first->bomb) + 0.1);
  EXPECT_FALSE(first->_As->IsPlaying(*first->bomb));
}

TEST(SoundManager, WithoutOneEveryKillRunsTheSameAndSilently) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(2);
  ASSERT_FALSE(gameplay::soundmanager::instance);
  EXPECT_FALSE(gameplay::soundmanager::PlayClip(&gameplay::soundmanager::bodyhit));
  eng::GameObject* target = level.Find("Target");
  // One hit takes one enemy off the count, and the coin must still be saved within the following
  // second although no sound can play.
  target->GetComponent<gameplay::Enemy>()->bullethit(target);
  EXPECT_EQ(Manager(level)->totalenemes, 1);
  level.RunSeconds(1.0);
  EXPECT_EQ(level.prefs->GetInt("numberofcoinscollected"), 1);
}

TEST(FinishText, ShowsTheDistanceAndStaysInsideTheMarginsEvenBehindTheCamera) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Finish"));
  level.Run(2);
  eng::GameObject* finish = level.Find("Finish");
  auto* ft = finish->GetComponent<gameplay::FinishText>();
  ASSERT_TRUE(ft->mainCamera);
  EXPECT_FLOAT_EQ(ft->edgeBuffer, 50.0f);  // a quarter of the 200-unit label
  auto* label = ft->uiText.get();
  // The expected text is computed from the two positions in the scene, so moving either object
  // there does not break the test.
  const float d = glm::distance(finish->transform().position(), level.Find("Player")->transform().position());
  EXPECT_EQ(label->text, gameplay::FinishText::DistanceText(d));
  EXPECT_EQ(gameplay::FinishText::DistanceText(26.0f), "距离终点: 26.00米");
  EXPECT_EQ(gameplay::FinishText::DistanceText(3.14159f), "距离终点: 3.14米");
  const glm::ivec2 screen = eng::ui::Canvas::ScreenSize(level.world);
  const eng::Vec3 ahead = ft->mainCamera->WorldToScreenPoint(finish->transform().position());
  EXPECT_NEAR(label->transform().position().x, ahead.x, 0.5f);
  EXPECT_NEAR(label->transform().position().y, ahead.y, 0.5f);
  // Off to the side, and behind the camera: the label stays inside the margins.
  for (const eng::Vec3 where : {eng::Vec3(400, 50, 20), eng::Vec3(-30, -90, -40), eng::Vec3(0, 0, -30)}) {
    finish->transform().SetPosition(where);
    level.Run(1);
    const eng::Vec3 p = label->transform().position();
    EXPECT_GE(p.x, 50.0f);
    EXPECT_LE(p.x, screen.x - 50.0f);
    EXPECT_GE(p.y, 50.0f);
    EXPECT_LE(p.y, screen.y - 50.0f);
  }
}

TEST(EndWall, RemovesBulletsAndLetsEverythingElseThrough) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Finish"));
  level.Run(1);
  eng::GameObject* ball = level.Find("Ball");
  eng::GameObject* pebble = level.Find("Pebble");
  // The reference turns false once the ball is destroyed, whereas the plain pointer would dangle.
  // That is why the removal is checked through it.
  eng::Ref<eng::GameObject> ballRef = ball;
  ball->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 20});
  pebble->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 20});
  // At 20 units a second both bodies can travel about 10 units in this time, enough for the pebble
  // to pass z = 31.
  level.RunSeconds(0.5);
  EXPECT_FALSE(ballRef);
  // The pebble must be known to exist before its pointer is used again below.
  ASSERT_NE(level.Find("Pebble"), nullptr);
  EXPECT_GT(pebble->transform().position().z, 31.0f);
}

}  // namespace

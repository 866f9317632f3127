// The level manager on real scenes: start, kill counting, the accuracy count-up to the hit rate,
// the rating with its stars, the stars kept per level, the completion panel; the surviving sound
// manager; the distance label and the end wall.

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
#include "tests/gameplay/level_world.h"

namespace {

using leveltest::Level;
using leveltest::QuietLog;

// Falls back to a placeholder when the path holds no text, so a missing label fails the comparison
// with a readable value instead of dereferencing null.
std::string LabelText(Level& level, const std::string& path) {
  auto* t = level.Get<eng::ui::Text>(path);
  return t ? t->text : "<no label>";
}

// Needs a root object named "Level" in the loaded scene: the result of the search is dereferenced
// unchecked. Looks the manager up afresh on each call, so no pointer is kept across a scene load.
gameplay::Ingamemanager* Manager(Level& level) {
  return level.Find("Level")->GetComponent<gameplay::Ingamemanager>();
}

/// A rating: `stars` of three filled stars, a space, and one of the rating texts.
bool IsRating(const std::string& text, int stars, const std::vector<std::string>& texts) {
  // Filled stars come first and the mark is three characters long whatever the count: stars = 2
  // gives "★★☆".
  std::string mark;
  for (int k = 1; k <= 3; ++k) mark += k <= stars ? "★" : "☆";
  // Which of the texts gets picked is not fixed, so a match with any one of them counts; mark,
  // space and text must still match exactly.
  for (const std::string& t : texts)
    if (text == mark + " " + t) return true;
  return false;
}

// The preferences are written before the scene loads, because the labels are compared right after
// the load with no frame run in between.
TEST(LevelManager, StartShowsTheLevelTheCoinsAndTheEnemiesAndHidesTheHandAtTheFirstPress) {
  QuietLog quiet;
  Level level;
  // The two coin keys hold different numbers, so the label check tells them apart: it must show
  // 1507, not 7.
  level.prefs->SetInt("numberofcoinscollected", 7);
  level.prefs->SetInt("CurrentCoinNum", 1507);
  ASSERT_TRUE(level.Load("Kills"));
  EXPECT_EQ(LabelText(level, "Level/Canvas/LevelNumber"), "关卡 Kills");
  EXPECT_EQ(LabelText(level, "Level/Canvas/Coins"), "1507")
      << "the player's coins, as the menu shows them";
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "2");
  EXPECT_EQ(Manager(level)->totalenemes, 2);
  eng::GameObject* hand = level.Find("Level/Canvas")->Find("Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->activeSelf());
  // Shown again by the level (a tutorial), it goes at the next press anywhere.
  hand->SetActive(true);
  // Three frames without a press come first; they show that the tap below, and not the mere
  // passing of time, hides the hand.
  level.Run(3);
  EXPECT_TRUE(hand->activeSelf());
  // The tap is scheduled for the frame after the current one, and the two frames run next take it
  // in.
  level.script->Tap(level.world.time().frameCount() + 1, {270, 480});
  level.Run(2);
  EXPECT_FALSE(hand->activeSelf());
}

// Follows the whole ending in order: the kill opens the accuracy panel, the percentage counts up,
// the rating appears, and one second later the completion panel replaces the accuracy panel. The
// checks between the waits pin what must not have happened yet, so their order matters.
TEST(LevelManager, TheLastKillCountsUpFromOnePercentToTheHitRateThenRatingThenThePanel) {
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
  // Kills the enemy directly, without a bullet. No frame runs before the next two checks, so the
  // label and the accuracy panel must change within this very call.
  last->GetComponent<gameplay::Enemy>()->Body();
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");
  EXPECT_TRUE(accuracy->activeSelf());

  // One step a frame at most: record every value the percentage shows. No shot was fired, so
  // none missed: the count ends on 100 %, whatever the scene's accuracy values say.
  std::vector<std::string> shown;
  // Negative until the rating is first seen; then it holds the game time of that frame, from which
  // the delay of the completion panel is measured.
  double ratingAt = -1;
  ASSERT_TRUE(level.RunUntil(
      [&] {
        // A value that stays for several frames is recorded once. A skipped, repeated or backward
        // step would therefore change the list, which must run from "1%" at index 0 to "100%" at
        // index 99.
        if (shown.empty() || shown.back() != percent->text) shown.push_back(percent->text);
        if (rating->activeSelf() && ratingAt < 0) ratingAt = level.world.time().timeAsDouble();
        return rating->activeSelf();
      },
      200));
  ASSERT_EQ(shown.size(), 100u);
  for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], std::to_string(k + 1) + "%");
  EXPECT_EQ(manager->i, 100);
  const auto& texts = manager->CompleteTextAwesome;
  const std::string ratingText = rating->GetComponent<eng::ui::Text>()->text;
  EXPECT_TRUE(IsRating(ratingText, 3, texts)) << ratingText;
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(sound->_As->isPlaying());

  // A second report for the last enemy changes nothing visible and starts no second count-up.
  manager->EnemyCount();
  // The counter itself drops below zero on the surplus report, while the label stays at 0.
  EXPECT_EQ(manager->totalenemes, -1);
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");

  ASSERT_TRUE(level.RunUntil([&] { return panel->activeSelf(); }, 200));
  // The tolerance is one and a half frames at 60 a second, 0.025 s, because both moments are seen
  // only at frame boundaries.
  EXPECT_NEAR(level.world.time().timeAsDouble() - ratingAt, 1.0, 1.5 / 60);
  EXPECT_FALSE(accuracy->activeSelf());
  EXPECT_TRUE(sound->_As->isPlaying());
  const std::string panelText = manager->lvlcompletetext->text;
  EXPECT_TRUE(IsRating(panelText, 3, texts)) << panelText;
  const eng::ui::Sprite smile = manager->levelcompletesmile->sprite;
  // Either of the two pictures may be chosen, so both are accepted.
  EXPECT_TRUE(smile == manager->Completesmiles[0] || smile == manager->Completesmiles[1]);
  int confetti = 0;
  for (eng::ParticleSystem* p : level.world.FindObjectsOfType<eng::ParticleSystem>())
    if (p->gameObject()->name() == "LevelComplete(Clone)" && p->isPlaying()) ++confetti;
  EXPECT_EQ(confetti, 1);
  // The count-up ran once.
  level.RunSeconds(2.0);
  EXPECT_EQ(manager->i, 100);
}

// What the player does in a level before the last kill.
struct Step {
  // The kind decides which other field is read: `at` for Shot and Throw, `enemy` for Kill.
  enum Kind { Shot, Throw, Kill } kind;
  /// Shot: where the bullet starts (it flies along +z); Throw: where the ball is thrown.
  eng::Vec3 at{0.0f};
  /// Kill: the enemy that dies of something other than a bullet.
  const char* enemy = "";
};
Step ShotFrom(float x, float y, float z) {
  return {Step::Shot, {x, y, z}};
}
Step KillOf(const char* enemy) {
  return {Step::Kill, {}, enemy};
}
const Step kMiss = ShotFrom(-12, 1.1f, -4);  // clear of every enemy and prop of these scenes

// Plays each case in a level of its own and compares the percentage and the stars at the end. The
// share is the shots that counted over the shots fired, rounded: 2 of 3 shows 67% and two stars, 2
// of 5 shows 40% and one star. Kills made without a shot do not enter it, and with no shot fired
// the result is 100%.
TEST(LevelManager, TheAccuracyIsTheShareOfShotsThatHitOrSetOffAKillingChain) {
  struct Case {
    const char* what;
    const char* scene;
    // Together the steps must kill all enemies of the scene, or the rating never comes.
    std::vector<Step> steps;
    const char* shown;
    int stars;
  };
  // Kills: at the chests of its two enemies.
  const Step atA = ShotFrom(-1.5f, 1.1f, -4), atB = ShotFrom(1.5f, 1.1f, -4);
  // BlackChain: at its enemies, into its obstacles, and its ball thrown at the near obstacle.
  const Step atTarget = ShotFrom(0, 1.1f, -3), atOther = ShotFrom(-4, 1.1f, -3);
  // The near obstacle takes an enemy with it, so a shot into it counts as a hit; the far one kills
  // nobody, so a shot into it counts as a miss.
  const Step intoBlackNear = ShotFrom(0.67f, 0.4f, 1), intoBlackFar = ShotFrom(8, 0.4f, 8);
  const Step throwAtBlackNear{Step::Throw, {0.67f, 0.4f, 5}};
  // The BlackChain cases show the difference. Near obstacle plus one enemy is 2 good shots of 2,
  // 100%; far obstacle plus both enemies is 2 of 3, 67%. In the Bomb case one shot stands against
  // two kills: dividing kills by shots would give 200%, not the expected 100%.
  const Case cases[] = {
      {"one shot per kill", "Kills", {atA, atB}, "100%", 3},
      {"one miss in three", "Kills", {atA, kMiss, atB}, "67%", 2},
      {"three misses in five", "Kills", {kMiss, atA, kMiss, kMiss, atB}, "40%", 1},
      {"a shot whose obstacle kills", "BlackChain", {intoBlackNear, atOther}, "100%", 3},
      {"a shot into a lone obstacle", "BlackChain", {intoBlackFar, atTarget, atOther}, "67%", 2},
      {"no shot at all", "BlackChain", {throwAtBlackNear, KillOf("Other")}, "100%", 3},
      {"one shot and two kills", "Bomb", {ShotFrom(0, 0.5f, 1), KillOf("Far")}, "100%", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuietLog quiet;
    Level level;
    ASSERT_TRUE(level.Load(c.scene));
    level.Run(5);
    gameplay::Ingamemanager* manager = Manager(level);
    for (const Step& step : c.steps) {
      if (step.kind == Step::Shot) leveltest::FireBullet(level, step.at);
      if (step.kind == Step::Throw) {
        for (eng::GameObject* root : level.world.LoadedRoots())
          if (root->name() == "Ball") {
            // The ball is made active before it gets its velocity.
            root->SetActive(true);
            auto* body = root->GetComponent<eng::Rigidbody>();
            // Normalising the direction gives the ball a speed of 40 whatever its distance from
            // the target.
            body->SetVelocity(glm::normalize(step.at - root->transform().position()) * 40.0f);
          }
      }
      if (step.kind == Step::Kill) level.Find(step.enemy)->GetComponent<gameplay::Enemy>()->Body();
      // Gives the bullet, the ball or the chain it starts time to finish before the next step.
      level.RunSeconds(1.5);
    }
    // Stops here with the real cause if a step missed its enemy; otherwise the wait for the rating
    // would just run out.
    ASSERT_EQ(manager->totalenemes, 0) << "an enemy outlived the steps";
    eng::GameObject* rating = manager->Accuracy->GetChild(2);
    ASSERT_TRUE(level.RunUntil([&] { return rating->activeSelf(); }, 200));
    EXPECT_EQ(manager->Accuracy->GetChild(1)->GetComponent<eng::ui::Text>()->text, c.shown);
    EXPECT_TRUE(IsRating(rating->GetComponent<eng::ui::Text>()->text, c.stars,
                         manager->CompleteTextAwesome))
        << rating->GetComponent<eng::ui::Text>()->text;
  }
}

// The level's scene has index 2 and its stars go under "LevelStars1", so the key's number is the
// scene index less one. The better of the stored and the new result stays: 0 and 2 give 2, 1 and 2
// give 2, 3 and 2 give 3.
TEST(LevelManager, TheBestStarsOfALevelAreKeptUnderItsOwnKey) {
  struct Case {
    const char* what;
    int before;  // 0: absent
    int after;
  };
  // Each run earns two stars (two hits in three shots) in the first level scene (index 2).
  for (const Case c :
       {Case{"first clear", 0, 2}, Case{"a better run", 1, 2}, Case{"a worse run", 3, 3}}) {
    SCOPED_TRACE(c.what);
    QuietLog quiet;
    Level level;
    // A zero leaves the key unwritten, so the first case runs with no stored value at all.
    if (c.before > 0) level.prefs->SetInt("LevelStars1", c.before);
    // A value under the neighbouring key, which would be overwritten if the scene index were used
    // as it is.
    level.prefs->SetInt("LevelStars2", 1);
    // The two empty scenes only fill indices 0 and 1, which puts "Kills" at index 2.
    ASSERT_TRUE(level.Load(std::vector<std::string>{"Empty", "Empty", "Kills"}));
    ASSERT_TRUE(level.world.LoadSceneNow(2));
    level.Run(5);
    for (const Step& step : {ShotFrom(-1.5f, 1.1f, -4), kMiss, ShotFrom(1.5f, 1.1f, -4)}) {
      leveltest::FireBullet(level, step.at);
      level.RunSeconds(1.5);
    }
    ASSERT_TRUE(
        level.RunUntil([&] { return Manager(level)->levelcompletepanel->activeSelf(); }, 400));
    EXPECT_EQ(level.prefs->GetInt("LevelStars1", 0), c.after);
    EXPECT_EQ(level.prefs->GetInt("LevelStars2", 0), 1) << "another level's stars are left alone";
  }
}

TEST(LevelManager, TheCountUpRunsOnGameTimeAndALevelWithoutEnemiesNeverCompletes) {
  QuietLog quiet;
  {
    Level level;
    ASSERT_TRUE(level.Load("Empty"));
    EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "0");
    level.RunSeconds(3.0);
    // Having no enemies from the start is not the same as losing the last one: after three seconds
    // both panels must still be hidden.
    EXPECT_FALSE(Manager(level)->Accuracy->activeSelf());
    EXPECT_FALSE(Manager(level)->levelcompletepanel->activeSelf());
  }
  {
    Level level;
    ASSERT_TRUE(level.Load("CountUp"));
    level.Run(2);
    gameplay::Ingamemanager* manager = Manager(level);
    // Slowed before the kill, so that the count-up and the pause after the rating both run at 0.7
    // of real time.
    level.world.time().SetTimeScale(0.7f);
    level.Find("Last")->GetComponent<gameplay::Enemy>()->Body();
    eng::GameObject* rating = manager->Accuracy->GetChild(2);
    ASSERT_TRUE(level.RunUntil([&] { return rating->activeSelf(); }, 200));
    const double realAtRating = level.world.time().unscaledTimeAsDouble();
    ASSERT_TRUE(level.RunUntil([&] { return manager->levelcompletepanel->activeSelf(); }, 200));
    // One second of game time at a scale of 0.7 takes 1 / 0.7, about 1.43 s, on the unscaled
    // clock. A pause that ignored the scale would measure 1.0 and fail.
    EXPECT_NEAR(level.world.time().unscaledTimeAsDouble() - realAtRating, 1.0 / 0.7, 1.5 / 60);
  }
}

TEST(SoundManager, TheFirstSurvivesSceneLoadsAndALaterOneRemovesItsOwnComponent) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load(std::vector<std::string>{"Kills", "Empty"}));
  gameplay::soundmanager* first = gameplay::soundmanager::instance.get();
  ASSERT_NE(first, nullptr);
  // The object has moved from its own scene to the persistent one, which is what lets it outlive
  // the load below.
  EXPECT_EQ(first->gameObject()->scene(), &level.world.persistentScene());
  level.world.LoadScene(1);
  level.Run(2);
  EXPECT_EQ(gameplay::soundmanager::instance.get(), first);
  eng::GameObject* second = level.Find("SoundManager2");
  ASSERT_NE(second, nullptr);
  // Only the component goes: the later object and its audio source stay in the scene.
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

// Callers may play sounds without checking for a manager: the kill must still lower the enemy
// count and pay its coin.
TEST(SoundManager, WithoutOneEveryKillRunsTheSameAndSilently) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(2);
  // The instance is static, so make sure none is set; with one present the silent path would not
  // be tested.
  ASSERT_FALSE(gameplay::soundmanager::instance);
  EXPECT_FALSE(gameplay::soundmanager::PlayClip(&gameplay::soundmanager::bodyhit));
  eng::GameObject* target = level.Find("Target");
  target->GetComponent<gameplay::Enemy>()->bullethit(target);
  // One of the scene's two enemies, "Target" and "Other", is left.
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
  // The distance is measured from the player, not from the camera.
  const float d =
      glm::distance(finish->transform().position(), level.Find("Player")->transform().position());
  // This only compares the label with the formatter; the fixed strings after it pin the wording
  // and the two decimals, as 3.14159 giving 3.14.
  EXPECT_EQ(label->text, gameplay::FinishText::DistanceText(d));
  EXPECT_EQ(gameplay::FinishText::DistanceText(26.0f), "距离终点: 26.00米");
  EXPECT_EQ(gameplay::FinishText::DistanceText(3.14159f), "距离终点: 3.14米");
  const glm::ivec2 screen = eng::ui::Canvas::ScreenSize(level.world);
  const eng::Vec3 ahead = ft->mainCamera->WorldToScreenPoint(finish->transform().position());
  // With the finish in view, the label sits on its projected point, to within half a pixel.
  EXPECT_NEAR(label->transform().position().x, ahead.x, 0.5f);
  EXPECT_NEAR(label->transform().position().y, ahead.y, 0.5f);
  // Off to the side, and behind the camera: the label stays inside the margins.
  for (const eng::Vec3 where :
       {eng::Vec3(400, 50, 20), eng::Vec3(-30, -90, -40), eng::Vec3(0, 0, -30)}) {
    finish->transform().SetPosition(where);
    // The label follows the moved finish only when a frame runs.
    level.Run(1);
    const eng::Vec3 p = label->transform().position();
    EXPECT_GE(p.x, 50.0f);
    // The margin applies to the label's position on both sides: on a screen 540 wide, x stays
    // between 50 and 490.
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
  // The reference turns false once the ball is destroyed; the raw pointer would dangle and could
  // not be tested.
  eng::Ref<eng::GameObject> ballRef = ball;
  ball->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 20});
  pebble->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 20});
  // Half a second at 20 units a second carries each body about 10 units, unless something stops or
  // removes it.
  level.RunSeconds(0.5);
  EXPECT_FALSE(ballRef);
  // Confirms that the pebble still exists before the raw pointer to it is used again.
  ASSERT_NE(level.Find("Pebble"), nullptr);
  EXPECT_GT(pebble->transform().position().z, 31.0f);
}

}  // namespace

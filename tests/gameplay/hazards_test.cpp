// Black obstacles, orange obstacles and bombs on real scenes: arming, the blast away from the
// fixed centre, kills when an armed obstacle separates from an enemy, and the bomb chain.

#include "gameplay/hazards.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/coin.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/soundmanager.h"
#include "tests/gameplay/level_world.h"

namespace {

using leveltest::Level;
using leveltest::QuietLog;

// Reads the manager's own count instead of counting objects, so an enemy counted out twice shows
// up as a number that is too low.
int Alive(Level& level) {
  return level.Find("Level")->GetComponent<gameplay::Ingamemanager>()->totalenemes;
}

// A killed enemy keeps its object and its tag but loses its Enemy component, so the missing
// component is the sign of death.
bool Dead(eng::GameObject* enemy) {
  return enemy->GetComponent<gameplay::Enemy>() == nullptr;
}

// Instantiated copies carry the "(Clone)" suffix, which keeps particle systems placed in the scene
// itself out of the count.
int ParticleCopies(Level& level) {
  int n = 0;
  for (eng::ParticleSystem* p : level.world.FindObjectsOfType<eng::ParticleSystem>())
    if (p->gameObject()->name().ends_with("(Clone)")) ++n;
  return n;
}

/// Throws the inactive bullet-tagged ball of a scene from where it stands towards `target`.
void Throw(Level& level, const eng::Vec3& target, float speed) {
  eng::GameObject* ball = nullptr;  // inactive, so found among the roots
  for (eng::GameObject* root : level.world.LoadedRoots())
    if (root->name() == "Ball") ball = root;
  ASSERT_NE(ball, nullptr);
  ball->SetActive(true);
  const eng::Vec3 from = ball->transform().position();
  // Normalizing makes `speed` independent of the distance: at 40 the ball covers about 0.67 units
  // per frame. The target must differ from the ball's position, or there is no direction to
  // normalize.
  ball->GetComponent<eng::Rigidbody>()->SetVelocity(glm::normalize(target - from) * speed);
}

TEST(BlackObstacles, ABulletIntoOneArmsAllAndTheBlastKillsTheEnemyItLeavesWithoutCoinOrBlood) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(5);
  eng::GameObject* target = level.Find("Target");
  eng::GameObject* near = level.Find("BlackNear");
  auto* nearObstacle = near->GetComponent<gameplay::BlackObstacles>();
  auto* farObstacle = level.Find("BlackFar")->GetComponent<gameplay::BlackObstacles>();
  ASSERT_FALSE(Dead(target));
  EXPECT_EQ(Alive(level), 2);
  EXPECT_FALSE(nearObstacle->hitwithbullet);
  // Taken before the throw, because both the distance moved and the expected blast direction are
  // measured from here.
  const eng::Vec3 start = near->transform().position();

  Throw(level, start, 40.0f);
  ASSERT_TRUE(level.RunUntil([&] { return nearObstacle->hitwithbullet; }, 60));
  // The ball was aimed at the near obstacle alone; a single hit arms the far one as well.
  EXPECT_TRUE(farObstacle->hitwithbullet);
  ASSERT_TRUE(level.RunUntil([&] { return Dead(target); }, 120))
      << "the blasted obstacle did not kill";
  // This line is logged when an armed obstacle leaves a living body, not when it leaves a head, so
  // it tells which kind of kill took place.
  EXPECT_TRUE(quiet.log.Contains("Black exit"));
  EXPECT_EQ(Alive(level), 1);
  EXPECT_FALSE(Dead(level.Find("Other")));
  // The kill by a prop spawns no coin and no blood.
  EXPECT_TRUE(level.world.FindObjectsOfType<gameplay::Coin>().empty());
  EXPECT_EQ(ParticleCopies(level), 0);
  // The box swelled for the kill and is back to normal 0.1 s later.
  level.RunSeconds(0.15);
  EXPECT_EQ(near->GetComponent<eng::BoxCollider>()->size(), eng::Vec3(0.8f));
  // Blasted away from the fixed point (1, 1, 1): mostly along +z from where it stood.
  level.RunSeconds(0.2);
  const eng::Vec3 moved = near->transform().position() - start;
  const eng::Vec3 away = glm::normalize(start - gameplay::kExplosionCentre);
  EXPECT_GT(glm::length(moved), 1.0f);
  // Height is dropped from both vectors, so falling or bouncing does not count. A dot product
  // above 0.9 means the two directions are within about 26 degrees.
  EXPECT_GT(glm::dot(glm::normalize(eng::Vec3(moved.x, 0, moved.z)),
                     glm::normalize(eng::Vec3(away.x, 0, away.z))),
            0.9f);
}

TEST(BlackObstacles, AnUnarmedObstacleLeavingAnEnemyKillsNobody) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(5);
  eng::GameObject* near = level.Find("BlackNear");
  near->GetComponent<eng::Rigidbody>()->SetVelocity({6, 0, 0});
  level.RunSeconds(0.5);
  // At 6 units per second for half a second it could travel 3 units, so passing 1.5 shows that it
  // really left the enemy and the missing kill is not for want of movement.
  EXPECT_GT(near->transform().position().x, 1.5f);
  EXPECT_FALSE(Dead(level.Find("Target")));
  EXPECT_EQ(Alive(level), 2);
}

TEST(BlackObstacles, AnArmedObstacleKillsBodyAndHeadButLeavesTheDeadAlone) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(5);
  auto* obstacle = level.Find("BlackNear")->GetComponent<gameplay::BlackObstacles>();
  // Setting the flag by hand tests the kill rules alone, without a ball or a blast.
  obstacle->hitwithbullet = true;
  eng::GameObject* target = level.Find("Target");
  eng::GameObject* head = target->GetChild(0)->GetChild(2);
  // The handler is called directly with a hand-filled collision, so no frames pass between the
  // calls and each check sees the result of one contact.
  eng::Collision touch;
  // A head that it leaves: the head kill, once.
  touch.gameObject = head;
  obstacle->OnCollisionExit(touch);
  EXPECT_TRUE(Dead(target));
  EXPECT_EQ(Alive(level), 1);
  // The box is still swollen from 0.8 to 1.5, since no time has run in which it could shrink back.
  EXPECT_EQ(obstacle->GetComponent<eng::BoxCollider>()->size(), eng::Vec3(1.5f));
  // The body of the same, now dead, enemy: still tagged "Body" but without an Enemy.
  touch.gameObject = target;
  // The tag alone would make this a second kill; the missing Enemy component must keep the count
  // at 1 and the log line away.
  obstacle->OnCollisionExit(touch);
  EXPECT_EQ(Alive(level), 1);
  EXPECT_FALSE(quiet.log.Contains("Black exit"));
  // The other enemy's body.
  touch.gameObject = level.Find("Other");
  obstacle->OnCollisionExit(touch);
  EXPECT_EQ(Alive(level), 0);
  EXPECT_TRUE(quiet.log.Contains("Black exit"));
  EXPECT_TRUE(level.world.FindObjectsOfType<gameplay::Coin>().empty());
}

TEST(Bombs, AFlyingBlackObstacleSetsOffTheBombWhoseSwollenSphereKillsTheBodiesItTouches) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Bomb"));
  level.Run(5);
  eng::GameObject* bomb = level.Find("Bomb");
  auto* sphere = bomb->GetComponent<eng::SphereCollider>();
  EXPECT_EQ(sphere->radius(), 0.5f);
  // The bomb is held in place until it is set off, and the same contact that swells it releases
  // it.
  EXPECT_EQ(bomb->GetComponent<eng::Rigidbody>()->constraints(),
            eng::RigidbodyConstraints::FreezeAll);
  eng::GameObject* nearEnemy = level.Find("Near");
  eng::GameObject* farEnemy = level.Find("Far");
  auto* sound = gameplay::soundmanager::instance.get();
  ASSERT_NE(sound, nullptr);

  // Not tagged "Bullet": the name is what sets the bomb off.
  eng::GameObject* thrown = level.Find("BlackThrown");
  ASSERT_EQ(thrown->tag(), "Obstacle");
  thrown->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, -10});
  // RunUntil stops on the very frame the bomb reacts, so the swollen radius and the freed body are
  // seen before the sphere shrinks again.
  ASSERT_TRUE(level.RunUntil([&] { return quiet.log.Contains("Black"); }, 60));
  EXPECT_EQ(sphere->radius(), 4.0f);
  EXPECT_EQ(bomb->GetComponent<eng::Rigidbody>()->constraints(), eng::RigidbodyConstraints::None);
  EXPECT_TRUE(thrown->GetComponent<gameplay::BlackObstacles>()->hitwithbullet);
  EXPECT_EQ(ParticleCopies(level), 1);
  // The wait is short on purpose: the kill has to come from the brief swelling, while the sphere
  // is eight times its resting radius.
  ASSERT_TRUE(level.RunUntil([&] { return Dead(nearEnemy); }, 10))
      << "the swollen bomb did not kill";
  EXPECT_TRUE(quiet.log.Contains("body"));
  EXPECT_TRUE(sound->_As->isPlaying());
  level.RunSeconds(0.15);
  EXPECT_EQ(sphere->radius(), 0.5f);
  // One more second gives the far enemy time to be hit by anything still moving, so its survival
  // is not just a matter of checking early.
  level.RunSeconds(1.0);
  EXPECT_FALSE(Dead(farEnemy));
  EXPECT_EQ(Alive(level), 1);
  EXPECT_TRUE(level.world.FindObjectsOfType<gameplay::Coin>().empty());
}

TEST(Bombs, ABodyWithoutEnemyOnlyPlaysTheSoundAndOtherObjectsDoNothing) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Bomb"));
  level.Run(2);
  auto* bomb = level.Find("Bomb")->GetComponent<gameplay::DangerBomb>();
  eng::GameObject* nearEnemy = level.Find("Near");
  // Kills the enemy directly, bringing the count from 2 to 1 while leaving its object in the scene
  // to be touched.
  nearEnemy->GetComponent<gameplay::Enemy>()->Body();
  ASSERT_EQ(Alive(level), 1);
  eng::Collision touch;
  touch.gameObject = nearEnemy;  // still tagged "Body"
  bomb->OnCollisionEnter(touch);
  EXPECT_EQ(Alive(level), 1);
  EXPECT_TRUE(quiet.log.Contains("body"));
  EXPECT_TRUE(gameplay::soundmanager::instance->_As->isPlaying());
  EXPECT_FALSE(quiet.log.Contains("Black"));
  // An unchanged radius shows that touching a body does not set the bomb off; that takes a black
  // obstacle.
  EXPECT_EQ(bomb->GetComponent<eng::SphereCollider>()->radius(), 0.5f);
  touch.gameObject = level.Find("Stage/Floor");
  bomb->OnCollisionEnter(touch);
  EXPECT_FALSE(quiet.log.Contains("Black"));
}

TEST(OrangeObstacles, ABulletBlastsItAwayFromTheFixedPointAndArmsEveryBlackObstacle) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Bomb"));
  level.Run(5);
  eng::GameObject* orange = level.Find("Orange");
  const eng::Vec3 start = orange->transform().position();
  auto* black = level.Find("BlackThrown")->GetComponent<gameplay::BlackObstacles>();
  Throw(level, start, 40.0f);
  // The ball flies at the orange obstacle, so the black one is armed by that hit and not by a
  // contact of its own.
  ASSERT_TRUE(level.RunUntil([&] { return black->hitwithbullet; }, 60));
  level.RunSeconds(0.2);
  const eng::Vec3 moved = orange->transform().position() - start;
  const eng::Vec3 away = glm::normalize(start - gameplay::kExplosionCentre);
  EXPECT_GT(glm::length(moved), 1.0f);
  // Height is kept in this comparison, unlike for the black obstacle, and the looser 0.8 allows
  // about 37 degrees of deviation.
  EXPECT_GT(glm::dot(glm::normalize(moved), away), 0.8f);
  // Arming and blasting alone cost no enemy; both are still counted.
  EXPECT_EQ(Alive(level), 2);
}

}  // namespace

// The game's own bullet (its template, pushed along the main camera every physics step) meeting
// the enemies and props of these scenes through real contacts.

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/coin.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "tests/gameplay/level_world.h"

namespace {

using leveltest::Level;
using leveltest::QuietLog;

/// A copy of the bullet template at `from`, without its chase camera (as after a body shot).
eng::Ref<eng::GameObject> Fire(Level& level, const eng::Vec3& from) {
  eng::GameObject* tmpl = level.world.LoadTemplate("Prefabs/Bullet");
  EXPECT_NE(tmpl, nullptr);
  if (!tmpl) return nullptr;
  eng::GameObject* bullet = level.world.Instantiate(tmpl, from, tmpl->transform().rotation());
  eng::Destroy(bullet->GetChild(0));
  return bullet;
}

int Alive(Level& level) {
  return level.Find("Level")->GetComponent<gameplay::Ingamemanager>()->totalenemes;
}

TEST(BulletHits, ABulletThroughABodyKillsItOnceAndItsCoinAddsExactlyOne) {
  QuietLog quiet;
  Level level;
  level.prefs->SetInt("numberofcoinscollected", 3);
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(2);
  eng::GameObject* a = level.Find("EnemyA");
  // Straight along the camera's view (+z) into EnemyA's chest.
  eng::Ref<eng::GameObject> bullet = Fire(level, {-1.5f, 1.1f, -4.0f});
  ASSERT_TRUE(level.RunUntil([&] { return a->GetComponent<gameplay::Enemy>() == nullptr; }, 120));
  const int coinsNow = static_cast<int>(level.world.FindObjectsOfType<gameplay::Coin>().size());
  EXPECT_EQ(coinsNow, 1);
  EXPECT_EQ(Alive(level), 1);
  EXPECT_FALSE(level.Find("EnemyB")->GetComponent<gameplay::Enemy>() == nullptr);
  auto bursts = [&] {
    std::vector<eng::GameObject*> out;
    for (eng::ParticleSystem* p : level.world.FindObjectsOfType<eng::ParticleSystem>())
      if (p->gameObject()->name() == "Blood(Clone)") out.push_back(p->gameObject());
    return out;
  };
  ASSERT_EQ(bursts().size(), 1u) << "one blood burst at the kill";
  const eng::Ref<eng::GameObject> burst = bursts().front();
  // The bullet flies on through the falling ragdoll; nothing more is counted or spawned.
  const double end = level.world.time().timeAsDouble() + 1.5;
  while (level.world.time().timeAsDouble() < end) {
    level.Run(1);
    for (eng::GameObject* o : bursts()) ASSERT_EQ(o, burst.get()) << "a second blood burst";
  }
  EXPECT_FALSE(burst) << "the burst ends by itself";
  EXPECT_FALSE(bullet);
  EXPECT_EQ(Alive(level), 1);
  EXPECT_EQ(level.prefs->GetInt("numberofcoinscollected"), 4);
}

TEST(BulletHits, ABulletIntoABlackObstacleArmsItAndTheBlastKillsTheEnemyBeside) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("BlackChain"));
  level.Run(5);
  eng::GameObject* target = level.Find("Target");
  auto* far = level.Find("BlackFar")->GetComponent<gameplay::BlackObstacles>();
  Fire(level, {0.67f, 0.4f, 1.0f});
  ASSERT_TRUE(level.RunUntil([&] { return far->hitwithbullet; }, 120));
  ASSERT_TRUE(
      level.RunUntil([&] { return target->GetComponent<gameplay::Enemy>() == nullptr; }, 120));
  EXPECT_EQ(Alive(level), 1);
  EXPECT_TRUE(level.world.FindObjectsOfType<gameplay::Coin>().empty());
}

}  // namespace

// Enemies on real scenes: bullet hits on body and head, the ragdoll, the blackened skin, coins,
// the walker container, and the figure's animation.

#include "gameplay/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/spline/spline.h"
#include "engine/ui/graphic.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/coin.h"
#include "gameplay/figure_animator.h"
#include "gameplay/hit_marker.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/level_world.h"

namespace {

using leveltest::Level;
using leveltest::QuietLog;

std::string LabelText(Level& level, const std::string& path) {
  auto* t = level.Get<eng::ui::Text>(path);
  return t ? t->text : "<no label>";
}

/// The playing copies of a particle template ("<name>(Clone)").
std::vector<eng::ParticleSystem*> Bursts(eng::World& world, const std::string& name) {
  std::vector<eng::ParticleSystem*> out;
  for (eng::ParticleSystem* p : world.FindObjectsOfType<eng::ParticleSystem>())
    if (p->gameObject()->name() == name + "(Clone)") out.push_back(p);
  return out;
}

std::vector<std::string> BoneNames(const gameplay::Enemy& e) {
  std::vector<std::string> out;
  for (const auto& rb : e.ragdollRb) out.push_back(rb ? rb->gameObject()->name() : "<gone>");
  return out;
}

const std::vector<std::string> kBones{"Hips", "Spine", "HeadBone", "ArmL", "ArmR",
                                      "LegL", "ShinL", "LegR",     "ShinR"};

eng::Color SkinColor(eng::GameObject* enemy) {
  return enemy->GetChild(0)
      ->GetChild(0)
      ->GetComponent<eng::MeshRenderer>()
      ->sharedMaterial()
      .baseColor;
}

bool IsBlack(const eng::Material& m) {
  return m.baseColor == eng::Color(0, 0, 0, 1) && m.emissionColor == eng::Color(0, 0, 0, 1);
}

TEST(EnemyKills, BodyHitKillsOnceCountsOnceAndSpawnsOneCoinThatAddsOne) {
  QuietLog quiet;
  Level level;
  level.prefs->SetInt("numberofcoinscollected", 41);
  level.prefs->SetInt("CurrentCoinNum", 1041);
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(2);
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "2");
  EXPECT_EQ(LabelText(level, "Level/Canvas/Coins"), "1041");

  eng::GameObject* a = level.Find("EnemyA");
  auto* enemy = a->GetComponent<gameplay::Enemy>();
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(BoneNames(*enemy), kBones);
  // The bones wait, kinematic and without colliders, for the kill.
  for (const auto& rb : enemy->ragdollRb) {
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->gameObject()->GetComponent<eng::Collider>()->enabled());
  }
  std::vector<eng::Ref<eng::Rigidbody>> bones = enemy->ragdollRb;
  auto* manager = level.Find("Level")->GetComponent<gameplay::Ingamemanager>();

  // The bullet touched a point of the body: it hands over the touched object.
  eng::GameObject* touched = a;
  const eng::Vec3 at = touched->transform().position();
  enemy->bullethit(touched);
  EXPECT_EQ(manager->totalenemes, 1);
  EXPECT_EQ(LabelText(level, "Level/Canvas/Enemies"), "1");
  EXPECT_EQ(a->tag(), "Untagged");
  EXPECT_EQ(a->GetComponent<gameplay::Enemy>(), nullptr);
  EXPECT_EQ(a->GetComponent<eng::Rigidbody>(), nullptr);
  EXPECT_FALSE(a->GetComponent<eng::CapsuleCollider>()->enabled());
  EXPECT_FALSE(a->GetChild(0)->GetChild(2)->GetComponent<eng::SphereCollider>()->enabled());
  EXPECT_FALSE(a->GetChild(0)->GetComponent<gameplay::FigureAnimator>()->enabled());
  for (const auto& rb : bones) {
    ASSERT_TRUE(rb);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_TRUE(rb->gameObject()->GetComponent<eng::Collider>()->enabled());
  }
  // One coin at the touched object + (2, 2, 0), one blood burst there.
  std::vector<gameplay::Coin*> coins = level.world.FindObjectsOfType<gameplay::Coin>();
  ASSERT_EQ(coins.size(), 1u);
  std::vector<eng::ParticleSystem*> blood = Bursts(level.world, "Blood");
  ASSERT_EQ(blood.size(), 1u);
  EXPECT_TRUE(blood[0]->isPlaying());
  EXPECT_NEAR(glm::distance(blood[0]->transform().position(), at), 0.0f, 1e-4f);

  // The same bullet touching the same body again (tag now "Untagged") does nothing.
  enemy->bullethit(touched);
  EXPECT_EQ(manager->totalenemes, 1);

  const eng::Vec3 coinStart = coins[0]->transform().position();
  EXPECT_NEAR(glm::distance(coinStart, at + eng::Vec3(2, 2, 0)), 0.0f, 1e-4f);
  EXPECT_EQ(level.world.FindObjectsOfType<gameplay::Coin>().size(), 1u);

  // The coin flies for 0.7 s and counts itself once.
  const float hipsBefore = bones[0]->transform().position().y;
  level.RunSeconds(0.5);
  EXPECT_EQ(level.prefs->GetInt("numberofcoinscollected"), 41);
  ASSERT_EQ(level.world.FindObjectsOfType<gameplay::Coin>().size(), 1u);
  EXPECT_GT(
      glm::distance(level.world.FindObjectsOfType<gameplay::Coin>()[0]->transform().position(),
                    coinStart),
      1.0f);
  level.RunSeconds(0.4);
  EXPECT_TRUE(level.world.FindObjectsOfType<gameplay::Coin>().empty());
  EXPECT_EQ(level.prefs->GetInt("numberofcoinscollected"), 42);
  EXPECT_EQ(level.prefs->GetInt("CurrentCoinNum"), 1042);
  EXPECT_EQ(LabelText(level, "Level/Canvas/Coins"), "1042");
  level.RunSeconds(1.0);
  EXPECT_EQ(level.prefs->GetInt("numberofcoinscollected"), 42);
  // The released ragdoll falls.
  EXPECT_LT(bones[0]->transform().position().y, hipsBefore - 0.3f);
}

TEST(EnemyKills, HeadHitKillsTheSameFigureAndTheBodyNoLongerReacts) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(2);
  eng::GameObject* b = level.Find("EnemyB");
  eng::GameObject* headObject = b->GetChild(0)->GetChild(2);
  auto* head = headObject->GetComponent<gameplay::Head>();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->_enemy.get(), b->GetComponent<gameplay::Enemy>());
  // The head zone takes part in contacts without moving.
  EXPECT_EQ(headObject->GetComponent<eng::Rigidbody>()->constraints(),
            eng::RigidbodyConstraints::FreezeAll);
  std::vector<eng::Ref<eng::Rigidbody>> bones = head->_enemy->ragdollRb;
  auto* manager = level.Find("Level")->GetComponent<gameplay::Ingamemanager>();

  head->bullethit(headObject);
  EXPECT_EQ(manager->totalenemes, 1);
  EXPECT_EQ(headObject->tag(), "Untagged");
  EXPECT_EQ(b->GetComponent<gameplay::Enemy>(), nullptr);
  EXPECT_NE(b->GetComponent<eng::Rigidbody>(), nullptr);  // the head kill keeps the root's body
  EXPECT_FALSE(b->GetComponent<eng::CapsuleCollider>()->enabled());
  EXPECT_FALSE(headObject->GetComponent<eng::SphereCollider>()->enabled());
  for (const auto& rb : bones) EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(level.world.FindObjectsOfType<gameplay::Coin>().size(), 1u);
  EXPECT_EQ(Bursts(level.world, "Blood").size(), 1u);
  head->bullethit(headObject);
  EXPECT_EQ(manager->totalenemes, 1);
  EXPECT_EQ(level.world.FindObjectsOfType<gameplay::Coin>().size(), 1u);
  level.Run(2);
  EXPECT_TRUE(
      IsBlack(b->GetChild(0)->GetChild(0)->GetComponent<eng::MeshRenderer>()->sharedMaterial()));
}

TEST(EnemyKills, OnlyTheKilledFigureOfTwoSharingAMaterialTurnsBlack) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(2);
  eng::GameObject* a = level.Find("EnemyA");
  eng::GameObject* b = level.Find("EnemyB");
  const eng::Color original = SkinColor(b);
  ASSERT_EQ(SkinColor(a), original);
  ASSERT_NE(original, eng::Color(0, 0, 0, 1));

  a->GetComponent<gameplay::Enemy>()->bullethit(a);
  level.Run(2);
  EXPECT_TRUE(
      IsBlack(a->GetChild(0)->GetChild(0)->GetComponent<eng::MeshRenderer>()->sharedMaterial()));
  EXPECT_EQ(SkinColor(b), original);
  // Every visible part draws with its own figure's skin.
  for (eng::GameObject* figure : {a, b})
    for (const auto& part :
         figure->GetChild(0)->GetChild(0)->GetComponent<gameplay::FigureSkin>()->parts) {
      ASSERT_TRUE(part);
      EXPECT_EQ(IsBlack(part->sharedMaterial()), figure == a)
          << figure->name() << " " << part->gameObject()->Path();
    }
  // The shared material asset itself is untouched.
  auto* asset = level.world.assets().Load<eng::Material>("Materials/EnemySkin");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->baseColor, original);
}

TEST(EnemyKills, TheFigurePartsFollowEveryMaterialTheSkinTakesOn) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(2);
  eng::GameObject* skinObject = level.Find("EnemyA")->GetChild(0)->GetChild(0);
  auto* skin = skinObject->GetComponent<eng::MeshRenderer>();
  const auto& parts = skinObject->GetComponent<gameplay::FigureSkin>()->parts;
  ASSERT_FALSE(parts.empty());
  auto partsDrawWith = [&](const eng::Material* m) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const auto& p) { return p && &p->sharedMaterial() == m; });
  };
  auto* other =
      static_cast<eng::Material*>(level.world.assets().Adopt(std::make_unique<eng::Material>()));
  other->baseColor = {0.1f, 0.2f, 0.9f, 1};
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the skin's own copy",
       [&] {
         skin->material().baseColor = {0.3f, 0.3f, 0.3f, 1};
       }},
      {"another shared material", [&] { skin->SetSharedMaterial(other); }},
      // The new own copy may sit where the freed one sat: still a new material.
      {"a new own copy after a shared one",
       [&] {
         skin->material();
         skin->SetSharedMaterial(nullptr);
         skin->material();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    level.Run(1);
    EXPECT_TRUE(partsDrawWith(&skin->sharedMaterial()));
  }
  // Writing the colours of the material drawn with needs no rebinding to show on the parts.
  skin->material().baseColor = {0.7f, 0.1f, 0.1f, 1};
  EXPECT_EQ(parts[0]->sharedMaterial().baseColor, eng::Color(0.7f, 0.1f, 0.1f, 1));
}

TEST(EnemyKills, TheBoneListIsTheSameWhicheverOfEnemyAndHeadComesFirst) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Kills"));
  level.Run(1);
  eng::GameObject* a = level.Find("EnemyA");
  // Here the head zone already exists (and has its body) when the Enemy is created.
  eng::DestroyImmediate(a->GetComponent<gameplay::Enemy>());
  auto* late = a->AddComponent<gameplay::Enemy>();
  EXPECT_EQ(BoneNames(*late), kBones);
  // A head zone made without a body gets one, frozen.
  eng::GameObject* headObject = a->GetChild(0)->GetChild(2);
  eng::DestroyImmediate(headObject->GetComponent<gameplay::Head>());
  eng::DestroyImmediate(headObject->GetComponent<eng::Rigidbody>());
  auto* head = headObject->AddComponent<gameplay::Head>();
  ASSERT_NE(headObject->GetComponent<eng::Rigidbody>(), nullptr);
  EXPECT_EQ(headObject->GetComponent<eng::Rigidbody>()->constraints(),
            eng::RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(head->_enemy.get(), late);
}

TEST(EnemyKills, ABulletHitOnABodyOrAHeadArmsEveryBlackObstacle) {
  QuietLog quiet;
  for (bool onHead : {false, true}) {
    Level level;
    ASSERT_TRUE(level.Load("BlackChain"));
    level.Run(2);
    std::vector<gameplay::BlackObstacles*> all =
        level.world.FindObjectsOfType<gameplay::BlackObstacles>();
    ASSERT_EQ(all.size(), 2u);
    for (auto* b : all) EXPECT_FALSE(b->hitwithbullet);
    eng::GameObject* other = level.Find("Other");
    if (onHead) {
      eng::GameObject* h = other->GetChild(0)->GetChild(2);
      h->GetComponent<gameplay::Head>()->bullethit(h);
    } else {
      other->GetComponent<gameplay::Enemy>()->bullethit(other);
    }
    for (auto* b : all) EXPECT_TRUE(b->hitwithbullet) << (onHead ? "head" : "body");
  }
}

TEST(Walkers, AShotStopsAndFreezesTheWalkersTheEndOfFlightReleasesTheSurvivors) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Walkers"));
  level.Run(2);
  auto* container = level.Find("Walkers")->GetComponent<gameplay::characters>();
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->followers.size(), 2u);
  eng::GameObject* wa = level.Find("Walkers/WalkerA");
  eng::GameObject* wb = level.Find("Walkers/WalkerB");
  EXPECT_EQ(container->followers[0]->gameObject(), wa);
  EXPECT_EQ(level.Find("Level")->GetComponent<gameplay::Ingamemanager>()->totalenemes, 3);

  // Walking: the figure plays its walk and the legs swing.
  auto* animator = wa->GetChild(0)->GetComponent<gameplay::FigureAnimator>();
  eng::GameObject* leg = wa->GetChild(0)->Find("Hips/LegL");
  const eng::Vec3 p0 = wa->transform().position();
  const eng::Quat l0 = leg->transform().localRotation();
  level.Run(15);
  EXPECT_EQ(animator->state(), "walk");
  EXPECT_GT(glm::distance(wa->transform().position(), p0), 0.2f);
  EXPECT_LT(glm::dot(leg->transform().localRotation(), l0), 0.999f);
  // The standing guard plays its idle clip.
  EXPECT_EQ(level.Find("Guard")->GetChild(0)->GetComponent<gameplay::FigureAnimator>()->state(),
            "idle");

  container->stopenemeyFollow();
  for (eng::GameObject* w : {wa, wb}) {
    EXPECT_FALSE(w->GetComponent<eng::SplineFollower>()->autoFollow);
    EXPECT_EQ(w->GetComponent<eng::Rigidbody>()->constraints(),
              eng::RigidbodyConstraints::FreezeAll);
  }
  const eng::Vec3 stopped = wa->transform().position();
  level.Run(20);
  EXPECT_EQ(wa->transform().position(), stopped);
  EXPECT_EQ(animator->state(), "idle");

  // WalkerB dies meanwhile: it leaves the list and is not restarted.
  wb->GetComponent<gameplay::Enemy>()->bullethit(wb);
  ASSERT_EQ(container->followers.size(), 1u);
  EXPECT_EQ(container->followers[0]->gameObject(), wa);
  EXPECT_EQ(wb->GetComponent<eng::SplineFollower>(), nullptr);
  EXPECT_EQ(wb->GetComponent<eng::SplinePath>(), nullptr);

  container->startenemyFollow();
  EXPECT_TRUE(wa->GetComponent<eng::SplineFollower>()->autoFollow);
  EXPECT_EQ(wa->GetComponent<eng::Rigidbody>()->constraints(), eng::RigidbodyConstraints::None);
  level.Run(10);
  EXPECT_GT(glm::distance(wa->transform().position(), stopped), 0.1f);
  EXPECT_EQ(animator->state(), "walk");
  const eng::Vec3 bStill = wb->transform().position();
  level.Run(10);
  EXPECT_EQ(wb->transform().position(), bStill);
}

TEST(Walkers, ASwingChangedWhileItPlaysTurnsItsNewBoneAboutItsNewAxisFromTheNextFrame) {
  QuietLog quiet;
  Level level;
  ASSERT_TRUE(level.Load("Walkers"));
  eng::GameObject* figure = level.Find("Walkers/WalkerA")->GetChild(0);
  eng::GameObject* legL = figure->Find("Hips/LegL");
  eng::GameObject* legR = figure->Find("Hips/LegR");
  ASSERT_TRUE(legL && legR);
  // Nothing has played yet: the bones are at rest.
  const eng::Quat restR = legR->transform().localRotation();
  level.Run(5);
  auto* animator = figure->GetComponent<gameplay::FigureAnimator>();
  ASSERT_EQ(animator->state(), "walk");
  auto swing = std::find_if(animator->walk.begin(), animator->walk.end(),
                            [&](const gameplay::LimbSwing& s) { return s.bone.get() == legL; });
  ASSERT_NE(swing, animator->walk.end());
  // LegL's swing moves to LegR, whose own swing goes, so that only the changed one poses it.
  std::erase_if(animator->walk, [&](const gameplay::LimbSwing& s) { return s.bone.get() == legR; });
  swing = std::find_if(animator->walk.begin(), animator->walk.end(),
                       [&](const gameplay::LimbSwing& s) { return s.bone.get() == legL; });
  swing->bone = legR;
  swing->axis = {0.0f, 0.0f, 2.0f};  // not of unit length
  swing->amplitude = 30.0f;
  swing->offset = 5.0f;
  const eng::Quat legLBefore = legL->transform().localRotation();
  level.Run(1);
  constexpr float kTwoPi = 6.28318530718f;
  const float degrees = swing->offset + swing->amplitude * std::sin(kTwoPi * animator->walkRate *
                                                                        animator->stateTime() +
                                                                    glm::radians(swing->phase));
  const eng::Quat want = glm::angleAxis(glm::radians(degrees), eng::Vec3(0, 0, 1)) * restR;
  EXPECT_GT(std::abs(glm::dot(legR->transform().localRotation(), want)), 0.99999f);
  // LegL has no swing left: it stays where it was.
  EXPECT_EQ(legL->transform().localRotation(), legLBefore);

  // An axis of no length turns nothing.
  const eng::Quat legRBefore = legR->transform().localRotation();
  swing->axis = eng::Vec3(0.0f);
  level.Run(1);
  EXPECT_EQ(legR->transform().localRotation(), legRBefore);
}

}  // namespace

namespace ragdoll {

/// The centre of an enemy's head (the head bone's sphere), world.
eng::Vec3 HeadCentre(eng::GameObject* enemy) {
  eng::GameObject* bone = enemy->Find("Figure/Hips/Spine/HeadBone");
  return bone ? bone->transform().TransformPoint({0, 0.14f, 0}) : eng::Vec3(0);
}

enum class Kill { Head, Body, Chain };

struct Drop {
  bool killed = false;  // an enemy of the level was killed the way asked for
  std::string who;
  float drop = 0;      // metres the head came down in 0.3 s of game time after the kill
  float markSlip = 0;  // head shot: metres the hit mark's point moved against the head meanwhile
};

/// Loads `scene` and kills an enemy: a bullet from the level's rifle into the head or the chest
/// of the first enemy the muzzle's ray reaches on that zone, or, as a black obstacle or a bomb
/// does it, the body kill of the first enemy with no bullet at all; then measures the fall of
/// its head.
Drop KillAndMeasure(const std::string& scene, Kill kill) {
  Level level;
  level.world.SetSceneList({{scene, scene}});
  EXPECT_TRUE(level.world.LoadSceneNow(0)) << scene;
  level.Run(3);
  Drop out;
  auto* rifle = level.world.FindObjectOfType<gameplay::SniperHolder>();
  if (!rifle || !rifle->maincamera || !rifle->raystartpoint) return out;
  eng::Transform& view = rifle->maincamera->transform();
  const bool head = kill == Kill::Head;
  for (gameplay::Enemy* enemy : level.world.FindObjectsOfType<gameplay::Enemy>()) {
    eng::GameObject* root = enemy->gameObject();
    out.who = root->Path();
    if (kill == Kill::Chain) {
      enemy->Body();
      level.Run(1);
    } else {
      eng::GameObject* zone =
          head ? root->GetChild(0)->GetChild(2) : root->Find("Figure/Hips/Spine");
      if (!zone) continue;
      const eng::Vec3 aim =
          zone->transform().TransformPoint(head ? eng::Vec3(0) : eng::Vec3(0, 0.2f, 0));
      view.LookAt(aim);
      level.physics->SyncTransforms();
      const eng::Transform& muzzle = rifle->raystartpoint->transform();
      eng::RaycastHit hit;
      if (!level.physics->Raycast(muzzle.position(), muzzle.forward(), 1000, &hit)) continue;
      if (hit.gameObject != (head ? zone : root)) continue;
      auto killed = [&] {
        return head ? root->GetChild(0)->GetChild(2)->tag() != "Head" : root->tag() != "Body";
      };
      rifle->Shoot();
      if (!level.RunUntil(killed, 240)) return out;
    }
    out.killed = true;
    const eng::Vec3 before = HeadCentre(root);
    const auto* mark = level.world.FindObjectOfType<gameplay::HitMarker>();
    const float markToHead = mark ? glm::distance(mark->markedPoint(), before) : 0.0f;
    level.RunSeconds(0.3);
    out.drop = before.y - HeadCentre(root).y;
    if (head && mark)
      out.markSlip = std::abs(glm::distance(mark->markedPoint(), HeadCentre(root)) - markToHead);
    return out;
  }
  return out;
}

}  // namespace ragdoll

// A killed enemy crumples at once: knees, hips and neck give, a bullet's push goes in where it
// struck, and the head is well down a third of a second later, in every shipped level, for a
// head shot, a body shot and a kill without a bullet alike; a head shot's mark falls with it.
TEST(Ragdoll, TheHeadOfAKilledEnemyDropsAtLeastFifteenCentimetresInAThirdOfASecond) {
  QuietLog quiet;
  const std::pair<ragdoll::Kill, const char*> kills[] = {{ragdoll::Kill::Head, " head shot"},
                                                         {ragdoll::Kill::Body, " body shot"},
                                                         {ragdoll::Kill::Chain, " chain kill"}};
  for (int n = 1; n <= 10; ++n) {
    char scene[32];
    std::snprintf(scene, sizeof scene, "Scenes/Level%02d", n);
    for (const auto& [kill, what] : kills) {
      SCOPED_TRACE(std::string(scene) + what);
      const ragdoll::Drop d = ragdoll::KillAndMeasure(scene, kill);
      ASSERT_TRUE(d.killed) << "no enemy of the level could be killed so";
      EXPECT_GE(d.drop, 0.15f) << d.who;
      EXPECT_LT(d.markSlip, 0.03f) << d.who << ": the hit mark stays on the falling head";
    }
  }
}

// What a shot looks like on the shooting range: the muzzle flash, the rifle's recoil and the view
// kick, which start with a fired shot, end in bounded time and leave every pose as they found it;
// the head-shot marker; and the bullet's slug and trail, which follow the bullet without being
// part of it.

#include "gameplay/shot_feel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "framework/event_mgr.h"
#include "gameplay/bullet_trail.h"
#include "gameplay/hit_marker.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/controls.h"
#include "tests/gameplay/fixture.h"

namespace {

using gameplay::ShotFeel;
using gameplay::SniperHolder;

// Every effect lasts well under half a second; a second of frames is a generous bound.
constexpr int kBoundFrames = 60;

class ShotFeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Load("Fixtures/Range"));
    rifle = game.world.FindObjectOfType<SniperHolder>();
    ASSERT_NE(rifle, nullptr);
    feel = rifle->GetComponent<ShotFeel>();
    ASSERT_NE(feel, nullptr);
    ASSERT_TRUE(feel->model && feel->flash && feel->view);
    camera = rifle->maincamera.get();
    game.Run(2);
  }
  void AimAt(const eng::Vec3& point) { camera->transform().LookAt(point); }
  void ScopeIn() {
    fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
    game.Run(40);
  }
  static void Shoot() { fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot); }
  eng::GameObject* Bullet() const { return game.world.FindWithTag("Bullet"); }
  bool Identity(const eng::Quat& q) const { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; }

  gptest::Game game;
  SniperHolder* rifle = nullptr;
  ShotFeel* feel = nullptr;
  eng::Camera* camera = nullptr;
};

TEST_F(ShotFeelTest, AShotFlashesRecoilsAndKicksThenEverythingIsBackWithinASecond) {
  AimAt({0, 0.8f, 12});  // a body shot: the main view stays in front
  ScopeIn();
  eng::Transform& model = feel->model->transform();
  const eng::Vec3 modelPosition = model.localPosition();
  const eng::Quat modelRotation = model.localRotation();
  const eng::Quat aim = camera->transform().rotation();
  EXPECT_FALSE(feel->flash->activeSelf());

  Shoot();
  game.Run(1);
  EXPECT_TRUE(feel->flash->activeSelf()) << "the flash is drawn in the frame of the shot";
  game.Run(2);
  EXPECT_TRUE(feel->active());
  EXPECT_GT(feel->recoilAmount(), 0.5f);
  EXPECT_GT(feel->kickAmount(), 0.5f);
  EXPECT_GT(glm::distance(model.localPosition(), modelPosition), 0.02f)
      << "the model is pushed back";
  // The kick turns what is drawn, not where the rifle aims.
  EXPECT_FALSE(Identity(camera->viewOffset));
  EXPECT_EQ(camera->transform().rotation(), aim);
  const eng::Vec3 ahead = camera->transform().position() + camera->transform().forward() * 10.0f;
  const eng::Vec3 drawn = camera->drawWorldToCameraMatrix() * eng::Vec4(ahead, 1.0f);
  EXPECT_GT(std::abs(drawn.y), 0.05f) << "the drawn view is kicked";
  EXPECT_NEAR(camera->WorldToViewportPoint(ahead).y, 0.5f, 1e-4f) << "conversions ignore the kick";

  int frames = 3;
  while (feel->active() && frames < kBoundFrames) {
    game.Run(1);
    ++frames;
  }
  EXPECT_FALSE(feel->active()) << "still running after " << frames << " frames";
  EXPECT_FALSE(feel->flash->activeSelf());
  EXPECT_TRUE(Identity(camera->viewOffset));
  EXPECT_EQ(model.localPosition(), modelPosition) << "the model's pose comes back exactly";
  EXPECT_EQ(model.localRotation(), modelRotation);
}

TEST_F(ShotFeelTest, AShotThatMeetsNothingStartsNothing) {
  AimAt({0, 400, 12});  // the sky
  ScopeIn();
  Shoot();
  game.Run(1);
  EXPECT_FALSE(feel->active());
  EXPECT_FALSE(feel->flash->activeSelf());
  EXPECT_TRUE(Identity(camera->viewOffset));
}

TEST_F(ShotFeelTest, TheRecoilRidesOnWhateverPoseTheModelIsGivenMeanwhile) {
  AimAt({-6, 1.7f, 12});  // the untagged wall
  ScopeIn();
  eng::Transform& model = feel->model->transform();
  Shoot();
  game.Run(3);
  ASSERT_GT(feel->recoilAmount(), 0.5f);
  // Something else poses the model during the recoil (a raise, a new rest pose).
  const eng::Vec3 posed = model.localPosition() + eng::Vec3(0.1f, -0.2f, 0.3f);
  const eng::Quat turned = eng::QuatFromEuler({0.0f, 12.0f, 0.0f});
  model.SetLocalPosition(posed);
  model.SetLocalRotation(turned);
  game.Run(1);
  EXPECT_GT(glm::distance(model.localPosition(), posed), 1e-4f)
      << "the recoil goes on over the new pose";
  game.Run(kBoundFrames);
  ASSERT_FALSE(feel->active());
  EXPECT_EQ(model.localPosition(), posed) << "the new pose stays, without any recoil left in it";
  EXPECT_EQ(model.localRotation(), turned);
}

TEST_F(ShotFeelTest, TheHitMarkerShowsOnAHeadShotOnly) {
  struct Case {
    const char* what;
    eng::Vec3 aim;
    bool marks;
  };
  for (const Case& c : {Case{"head", {0, 1.7f, 12}, true}, Case{"body", {0, 0.8f, 12}, false},
                        Case{"obstacle", {6, 1.7f, 12}, false}}) {
    SCOPED_TRACE(c.what);
    gptest::Game fresh;
    ASSERT_TRUE(fresh.Load("Fixtures/Range"));
    auto* marker = fresh.world.CreateObject("Marker")->AddComponent<gameplay::HitMarker>();
    fresh.Run(2);
    EXPECT_FALSE(marker->showing());
    EXPECT_EQ(marker->alpha(), 0.0f);
    auto* sniper = fresh.world.FindObjectOfType<SniperHolder>();
    sniper->maincamera->transform().LookAt(c.aim);
    fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
    fresh.Run(40);
    eng::LogCapture log;
    fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);
    const eng::Ref<eng::GameObject> bullet = fresh.world.FindWithTag("Bullet");
    ASSERT_TRUE(bullet);
    bool shown = false;
    int shownFrames = 0;
    for (int i = 0; i < 240 && bullet; ++i) {
      fresh.Run(1);
      if (marker->showing()) {
        if (!shown) {
          EXPECT_EQ(marker->alpha(), 1.0f) << "full strength in the frame of the hit";
        }
        shown = true;
        ++shownFrames;
      }
    }
    EXPECT_FALSE(bullet) << "the flight ended";
    EXPECT_EQ(shown, c.marks);
    EXPECT_FALSE(marker->showing()) << "gone again";
    EXPECT_LE(shownFrames, kBoundFrames);
  }
}

// The level's marker sits on the head the bullet struck, as seen through the kill cam, and stays
// on it while that camera swings round and the head falls with the body (the head's mesh hangs
// from its bone; the head zone that takes the shot stays where it was).
TEST(HitMarkerPlace, AHeadShotsMarkSitsOnTheStruckHeadInTheKillCamsPicture) {
  gptest::Game game;
  ASSERT_TRUE(game.Load("Scenes/TestLevel"));
  game.Run(2);
  eng::GameObject* guard = game.Find("Guard");
  eng::GameObject* headZone = guard->GetChild(0)->GetChild(2);
  auto* marker = game.Find("HUD/HitMarker")->GetComponent<gameplay::HitMarker>();
  ASSERT_NE(marker, nullptr);
  auto* rifle = game.world.FindObjectOfType<SniperHolder>();
  rifle->maincamera->transform().LookAt(headZone->transform().position());
  gptest::TapOn(game, "HUD/ScopeButton");
  ASSERT_TRUE(game.RunUntil([&] { return rifle->ScopeOverlay->activeSelf(); }, 60));
  // Where the line of fire meets the head.
  const eng::Transform& muzzle = rifle->raystartpoint->transform();
  eng::RaycastHit aim;
  ASSERT_TRUE(game.physics->Raycast(muzzle.position(), muzzle.forward(), 1000, &aim));
  ASSERT_EQ(aim.gameObject, headZone);
  eng::GameObject* headBone = guard->Find("Figure/Hips/Spine/HeadBone");
  ASSERT_NE(headBone, nullptr);
  const eng::Vec3 struckOnHead = headBone->transform().InverseTransformPoint(aim.point);
  gptest::TapOn(game, "HUD/ShootButton");
  ASSERT_TRUE(game.RunUntil([&] { return marker->showing(); }, 240)) << "no head shot";
  // With its call-out.
  auto* callout = game.Find("HUD/HitMarker/Callout")->GetComponent<eng::ui::Text>();
  ASSERT_NE(callout, nullptr);
  EXPECT_EQ(callout->text, "爆头！");
  EXPECT_EQ(marker->alpha(), 1.0f);
  int frames = 0;
  while (marker->showing()) {
    const eng::Camera* view = nullptr;
    for (eng::Camera* c : game.renderer->cameras())
      if (c->gameObject()->name() == "BulletCamera") view = c;
    ASSERT_NE(view, nullptr) << "the kill cam draws the view";
    const eng::Vec3 p =
        view->WorldToScreenPoint(headBone->transform().TransformPoint(struckOnHead));
    ASSERT_GT(p.z, 0.0f);
    // Pixels of the head zone's radius (0.17 m) at its depth: the mark is well inside it.
    const float radius = 0.17f / (p.z * std::tan(glm::radians(view->fieldOfView) * 0.5f)) *
                         static_cast<float>(view->pixelHeight()) * 0.5f;
    const eng::Vec3 at = marker->transform().position();
    ASSERT_LT(glm::distance(eng::Vec2(at), eng::Vec2(p)), 0.25f * radius) << "frame " << frames;
    ++frames;
    game.Run(1);
  }
  EXPECT_GT(frames, 10);
}

TEST_F(ShotFeelTest, TheBulletIsDrawnAsASlugWithATrailThatFollowsItAndGoesWithIt) {
  AimAt({0, 1.7f, 12});  // a head shot, seen through the chase camera
  ScopeIn();
  Shoot();
  const eng::Ref<eng::GameObject> bullet = Bullet();
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->childCount(), 1) << "the chase camera is the bullet's only child";
  auto* trail = bullet->GetComponent<gameplay::BulletTrail>();
  ASSERT_NE(trail, nullptr);
  game.Run(4);
  const eng::Ref<eng::GameObject> look = trail->lookObject();
  ASSERT_TRUE(look);
  EXPECT_EQ(look->parent(), nullptr);
  EXPECT_FALSE(look->CompareTag("Bullet"));
  EXPECT_NEAR(glm::distance(look->transform().position(), bullet->transform().position()), 0.0f,
              1e-5f);
  EXPECT_GT(glm::dot(look->transform().forward(), camera->transform().forward()), 0.999f)
      << "the slug points the way it flies";
  EXPECT_GT(trail->length(), 0.05f);
  EXPECT_LE(trail->length(), trail->trailLength);
  eng::GameObject* segments = look->Find("Trail");
  ASSERT_NE(segments, nullptr);
  EXPECT_TRUE(segments->activeSelf());

  ASSERT_TRUE(game.RunUntil([&] { return !bullet; }, 240));
  EXPECT_FALSE(look) << "the look goes with the bullet";
}

}  // namespace

// Where the rifle lies in the picture: at rest it must leave the aim point and the first level's
// enemy in view, and neither the raise nor the lowering may carry any part of it over the aim
// point while the weapon camera still draws it. Coverage is exact: a ray from the weapon camera
// through a screen point against the triangles of every part of the rifle's model.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "framework/event_mgr.h"
#include "gameplay/sniper_holder.h"
#include "tests/gameplay/fixture.h"

namespace {

using gameplay::SniperHolder;

/// Distance along `ray` to triangle (a, b, c), or a negative value when it misses.
float RayTriangle(const eng::Ray& ray, const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  const eng::Vec3 e1 = b - a, e2 = c - a;
  const eng::Vec3 p = glm::cross(ray.direction, e2);
  const float det = glm::dot(e1, p);
  if (std::abs(det) < 1e-12f) return -1;
  const eng::Vec3 t = ray.origin - a;
  const float u = glm::dot(t, p) / det;
  if (u < 0 || u > 1) return -1;
  const eng::Vec3 q = glm::cross(t, e1);
  const float v = glm::dot(ray.direction, q) / det;
  if (v < 0 || u + v > 1) return -1;
  return glm::dot(e2, q) / det;
}

/// The rifle as the weapon camera sees it.
class RiflePicture {
 public:
  explicit RiflePicture(SniperHolder& rifle)
      : rifle_(rifle), camera_(rifle.WeaponCamera->GetComponent<eng::Camera>()) {}

  /// The name of the part drawn at a viewport point ((0, 0) bottom left, (1, 1) top right), or ""
  /// where the rifle leaves the main view visible (also whenever the weapon camera is off).
  std::string PartAt(eng::Vec2 viewport) const {
    if (!camera_ || !camera_->isActiveAndEnabled()) return "";
    const eng::Ray ray = camera_->ScreenPointToRay(
        {viewport.x * camera_->pixelWidth(), viewport.y * camera_->pixelHeight()});
    for (const eng::MeshRenderer* part :
         rifle_.gameObject()->GetComponentsInChildren<eng::MeshRenderer>()) {
      const eng::render::MeshData& mesh = eng::render::BuiltinMesh(part->shape);
      const eng::Mat4 toWorld = part->transform().localToWorld();
      auto world = [&](uint32_t i) {
        return eng::Vec3(toWorld * eng::Vec4(mesh.positions[i], 1.0f));
      };
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        if (RayTriangle(ray, world(mesh.indices[i]), world(mesh.indices[i + 1]),
                        world(mesh.indices[i + 2])) > 0)
          return part->gameObject()->name();
    }
    return "";
  }

  /// The first part found over the aim point or within `radius` (a fraction of the view's
  /// height) around it, or "".
  std::string PartNearAimPoint(float radius) const {
    const float aspect = camera_ ? camera_->aspect() : 1.0f;
    for (int ring = 0; ring <= 2; ++ring)
      for (int k = 0; k < (ring == 0 ? 1 : 12); ++k) {
        const float r = radius * static_cast<float>(ring) / 2.0f;
        const float a = glm::two_pi<float>() * static_cast<float>(k) / 12.0f;
        const std::string part = PartAt({0.5f + r * std::cos(a) / aspect, 0.5f + r * std::sin(a)});
        if (!part.empty()) return part;
      }
    return "";
  }

  /// Whether the rifle shows anywhere in the lower half of the view (a coarse grid).
  bool ShowsInLowerHalf() const {
    for (float x = 0.02f; x < 1.0f; x += 0.04f)
      for (float y = 0.02f; y < 0.5f; y += 0.04f)
        if (!PartAt({x, y}).empty()) return true;
    return false;
  }

 private:
  SniperHolder& rifle_;
  eng::Camera* camera_;
};

class RiflePose : public ::testing::Test {
 protected:
  void Start(const std::string& scene) {
    ASSERT_TRUE(game.Load(scene));
    game.Run(2);
    rifle = game.world.FindObjectOfType<SniperHolder>();
    ASSERT_NE(rifle, nullptr);
    ASSERT_TRUE(rifle->WeaponCamera);
    picture.emplace(*rifle);
  }
  bool Scoped() const { return rifle->ScopeOverlay->activeSelf(); }

  gptest::Game game;  // a phone's portrait screen, 270 x 480
  SniperHolder* rifle = nullptr;
  std::optional<RiflePicture> picture;
};

TEST_F(RiflePose, AtRestTheRifleLiesLowOnTheRightAndLeavesTheFirstEnemyInView) {
  Start("Scenes/Level01");
  ASSERT_TRUE(picture->ShowsInLowerHalf()) << "the rifle is out of the picture";
  EXPECT_EQ(picture->PartNearAimPoint(0.08f), "");
  // Nothing of it left of the middle: the ground before the player stays open.
  for (float y = 0.02f; y < 1.0f; y += 0.04f)
    for (float x = 0.02f; x < 0.5f; x += 0.04f)
      ASSERT_EQ(picture->PartAt({x, y}), "") << x << "," << y;

  // Every corner of every part of the enemy straight ahead, as the main camera shows it.
  eng::GameObject* enemy = game.Find("Target");
  ASSERT_NE(enemy, nullptr);
  const eng::Camera* view = rifle->maincamera.get();
  int seen = 0;
  for (const eng::MeshRenderer* part : enemy->GetComponentsInChildren<eng::MeshRenderer>()) {
    const eng::Mat4 toWorld = part->transform().localToWorld();
    for (float x : {-0.5f, 0.0f, 0.5f})
      for (float y : {-0.5f, 0.0f, 0.5f}) {
        const eng::Vec3 p = view->WorldToViewportPoint(eng::Vec3(toWorld * eng::Vec4(x, y, 0, 1)));
        if (p.z <= 0 || p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) continue;
        ++seen;
        EXPECT_EQ(picture->PartAt({p.x, p.y}), "") << "over " << part->gameObject()->Path();
      }
  }
  EXPECT_GT(seen, 20) << "the enemy is not in the first view";
}

TEST_F(RiflePose, NeitherTheRaiseNorTheLoweringCarriesAnyPartOverTheAimPoint) {
  Start("Scenes/TestLevel");
  // Frame by frame while the weapon camera still draws the rifle; it must stay in the picture
  // the whole way, or the test would prove nothing.
  auto watch = [&](const char* what, const std::function<bool()>& done) {
    for (int frame = 0; frame < 60 && !done(); ++frame) {
      game.Run(1);
      if (!rifle->WeaponCamera->activeSelf()) continue;
      EXPECT_EQ(picture->PartNearAimPoint(0.03f), "") << what << ", frame " << frame;
      EXPECT_TRUE(picture->ShowsInLowerHalf()) << what << ", frame " << frame;
    }
    EXPECT_TRUE(done()) << what << " did not finish";
  };
  const eng::Vec3 rest = rifle->transform().position();
  fw::EventMgr::CallEvent(fw::EventIDEnum::Scope);
  watch("raise", [&] { return Scoped(); });
  EXPECT_NEAR(glm::distance(rifle->transform().localPosition(), SniperHolder::kScopedLocalPosition),
              0.0f, 1e-4f);
  fw::EventMgr::CallEvent(fw::EventIDEnum::UnScope);
  watch("lowering", [&] { return glm::distance(rifle->transform().position(), rest) < 1e-4f; });
}

}  // namespace

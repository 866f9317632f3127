#include "gameplay/bullet_camera.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "gameplay/bullet.h"

namespace gameplay {

ENGINE_REGISTER(BulletCamera)

void BulletCamera::Reflect(eng::TypeBuilder<BulletCamera>& t) {
  t.Field("behind", &BulletCamera::behind)
      .Field("beside", &BulletCamera::beside)
      .Field("above", &BulletCamera::above)
      .Field("hitDistance", &BulletCamera::hitDistance)
      .Field("hitDegrees", &BulletCamera::hitDegrees)
      .Field("hitAbove", &BulletCamera::hitAbove)
      .Field("easeSeconds", &BulletCamera::easeSeconds, {.min = 0, .max = 10});
}

namespace {

const eng::Vec3 kUp{0.0f, 1.0f, 0.0f};

/// The horizontal right of `heading` (x when it points straight up or down).
eng::Vec3 RightOf(const eng::Vec3& heading) {
  const eng::Vec3 r = glm::cross(kUp, heading);
  return glm::length(r) > 1e-4f ? glm::normalize(r) : eng::Vec3(1.0f, 0.0f, 0.0f);
}

}  // namespace

BulletCamera* BulletCamera::Of(eng::World& world, const eng::GameObject* bullet) {
  if (!bullet) return nullptr;
  for (BulletCamera* cam : world.FindObjectsOfType<BulletCamera>())
    if (cam->bullet() == bullet) return cam;
  return nullptr;
}

void BulletCamera::Awake() {
  eng::GameObject* parent = gameObject()->parent();
  if (parent && parent->GetComponent<Bullet>()) bullet_ = parent;
}

void BulletCamera::Hit(const eng::Vec3& point) {
  if (hit()) return;
  heading_ = Heading();
  hitPoint_ = point;
  hitAt_ = world().time().timeAsDouble();
  fromPosition_ = transform().position();
  fromRotation_ = transform().rotation();
}

eng::Vec3 BulletCamera::Heading() const {
  if (eng::GameObject* b = bullet_.get())
    if (auto* rb = b->GetComponent<eng::Rigidbody>()) {
      const eng::Vec3 v = rb->velocity();
      if (glm::length(v) > 0.5f) return glm::normalize(v);
    }
  if (const eng::Camera* view = eng::Camera::main(world())) return view->transform().forward();
  return heading_;
}

void BulletCamera::Update() {
  if (hit())
    Swing();
  else if (bullet_)
    Chase();
}

void BulletCamera::Chase() {
  const eng::Vec3 b = bullet_->transform().position();
  const eng::Vec3 h = Heading();
  const eng::Vec3 r = RightOf(h);
  const eng::Vec3 u = glm::normalize(glm::cross(h, r));
  eng::Transform& t = transform();
  t.SetPosition(b - h * behind + r * beside + u * above);
  t.LookAt(b + h * 8.0f, kUp);
}

void BulletCamera::Swing() {
  const double age = world().time().timeAsDouble() - hitAt_;
  const float u = easeSeconds > 0 ? static_cast<float>(std::clamp(age / easeSeconds, 0.0, 1.0)) : 1.0f;
  const float s = u * u * (3.0f - 2.0f * u);  // eased in and out
  const eng::Vec3 r = RightOf(heading_);
  eng::Vec3 back = -heading_;
  back.y = 0;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : eng::Vec3(0.0f, 0.0f, -1.0f);
  const float a = glm::radians(hitDegrees);
  const eng::Vec3 watch = hitPoint_ + (back * std::cos(a) + r * std::sin(a)) * hitDistance + kUp * hitAbove;
  eng::Transform& t = transform();
  t.SetPosition(glm::mix(fromPosition_, watch, s));
  // Turn from the chase view to one straight at the hit point from where the camera is now.
  const eng::Vec3 to = hitPoint_ - t.position();
  if (glm::length(to) < 1e-4f) return;
  t.LookAt(hitPoint_, kUp);
  const eng::Quat at = t.rotation();
  t.SetRotation(glm::slerp(fromRotation_, at, s));
}

}  // namespace gameplay

#include "gameplay/bullet_camera.h"

#include <algorithm>
#include <cmath>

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
      .Field("lookAhead", &BulletCamera::lookAhead)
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

void BulletCamera::Hit(const eng::Vec3& point, eng::GameObject* struck) {
  if (hit()) return;
  struck_ = struck;
  if (struck) struckLocal_ = struck->transform().InverseTransformPoint(point);
  heading_ = Heading();
  hitPoint_ = point;
  hitAt_ = world().time().timeAsDouble();
  fromRotation_ = transform().rotation();
  // The camera's place about the hit: distance along the ground, angle round from straight
  // behind (towards the right), height.
  right_ = RightOf(heading_);
  back_ = glm::normalize(glm::cross(kUp, right_));
  const eng::Vec3 offset = transform().position() - point;
  const eng::Vec3 flat{offset.x, 0.0f, offset.z};
  fromRadius_ = glm::length(flat);
  fromAngle_ =
      fromRadius_ > 1e-4f ? std::atan2(glm::dot(flat, right_), glm::dot(flat, back_)) : 0.0f;
  fromHeight_ = offset.y;
}

eng::Vec3 BulletCamera::Focus() const {
  if (const eng::GameObject* bone = struck_.get())
    return bone->transform().TransformPoint(struckLocal_);
  return hitPoint_;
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
  t.LookAt(b + h * lookAhead, kUp);
}

void BulletCamera::Swing() {
  const double age = world().time().timeAsDouble() - hitAt_;
  const float u =
      easeSeconds > 0 ? static_cast<float>(std::clamp(age / easeSeconds, 0.0, 1.0)) : 1.0f;
  const float s = u * u * (3.0f - 2.0f * u);  // eased in and out
  // Round the hit point's vertical from where the hit found the camera: the distance only
  // grows, so the camera never passes through the falling figure.
  const float radius = fromRadius_ + (hitDistance - fromRadius_) * s;
  const float angle = fromAngle_ + (glm::radians(hitDegrees) - fromAngle_) * s;
  const float height = fromHeight_ + (hitAbove - fromHeight_) * s;
  eng::Transform& t = transform();
  t.SetPosition(hitPoint_ + (back_ * std::cos(angle) + right_ * std::sin(angle)) * radius +
                kUp * height);
  // Turn from the chase view to one straight at the struck point from where the camera is now.
  const eng::Vec3 focus = Focus();
  if (glm::length(focus - t.position()) < 1e-4f) return;
  t.LookAt(focus, kUp);
  // The view turns in the first half of the swing, so that it catches the fall.
  const float v = std::min(1.0f, 2.0f * u);
  const eng::Quat at = t.rotation();
  t.SetRotation(glm::slerp(fromRotation_, at, v * v * (3.0f - 2.0f * v)));
}

}  // namespace gameplay

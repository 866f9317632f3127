/*
 * Keeps a separate slug and tracer in step with the bullet. Start copies the template, LateUpdate
 * measures the movement since the last frame and derives direction and length from it, and Pose
 * applies both. last_, direction_ and length_ carry the result from one to the other.
 */
#include "gameplay/bullet_trail.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace gameplay {

ENGINE_REGISTER(BulletTrail)

void BulletTrail::Reflect(eng::TypeBuilder<BulletTrail>& t) {
  t.Field("look", &BulletTrail::look)
      .Field("trailLength", &BulletTrail::trailLength)
      .Field("trailSeconds", &BulletTrail::trailSeconds)
      .Field("trailWidth", &BulletTrail::trailWidth);
}

void BulletTrail::Start() {
  last_ = transform().position();
  direction_ = transform().forward();
  if (eng::GameObject* original = look.get()) {
    look_ = world().Instantiate(original, last_, eng::LookRotation(direction_));
    if (look_) trail_ = look_->Find("Trail");
  }
  // length_ is still 0 here, so the trail starts hidden.
  Pose();
}

void BulletTrail::OnDestroy() {
  if (look_) eng::Destroy(look_.get());
}

void BulletTrail::LateUpdate() {
  const eng::Vec3 p = transform().position();
  const eng::Vec3 moved = p - last_;
  last_ = p;
  const float step = std::sqrt(glm::dot(moved, moved));
  const float dt = world().time().deltaTime();
  float speed = 0;
  // Below this distance the old direction stays, which avoids dividing by almost zero.
  if (step > 1e-6f) {
    direction_ = moved / step;
    flown_ += step;
    // A frame of zero duration leaves the speed at 0. With the default settings 50 m/s gives a
    // trail of 0.6 m, and 100 m/s would give 1.2 m but is capped at 0.8 m.
    if (dt > 0) speed = step / dt;
  }
  // At rest (a pause, a stop against a wall) the trail draws in.
  length_ = std::min({trailLength, flown_, speed * trailSeconds});
  Pose();
}

void BulletTrail::Pose() {
  eng::GameObject* l = look_.get();
  if (!l) return;
  l->transform().SetPositionAndRotation(last_, eng::LookRotation(direction_));
  eng::GameObject* t = trail_.get();
  if (!t) return;
  const int n = t->childCount();
  const bool shown = length_ > 1e-4f && n > 0;
  if (t->activeSelf() != shown) t->SetActive(shown);
  if (!shown) return;
  const float segment = length_ / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    eng::Transform& s = t->GetChild(i)->transform();
    // Runs from 0 at the slug to 1 at the last segment; max keeps a single segment from dividing
    // by zero.
    const float taper = static_cast<float>(i) / static_cast<float>(std::max(1, n - 1));
    const float width = trailWidth * (1.0f - 0.7f * taper);
    // Places the centre of each box: four segments over 0.8 m sit at -0.1, -0.3, -0.5 and -0.7.
    s.SetLocalPosition({0.0f, 0.0f, -segment * (static_cast<float>(i) + 0.5f)});
    s.SetLocalScale({width, width, segment});
  }
}

}  // namespace gameplay

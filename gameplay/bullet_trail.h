#pragma once
/// The bullet's look in flight: a slug turned along the way the bullet moves, and a tracer
/// trail behind it whose length follows the speed (up to `trailLength`, never longer than the
/// way flown), drawing in when the bullet stops.
///
/// For the eye only. The look is a copy of the template `look`, an object of its own that
/// follows the bullet rather than a child of it: the bullet's children (its chase camera as
/// child 0) stay exactly as the rifle and the chase-camera trigger expect, and a trigger that
/// leaves the camera behind does not leave the slug behind too. The look has no colliders and no
/// tag; it goes when the bullet goes.
///
/// The look's child "Trail" holds the trail's segments, laid end to end from the slug's rear
/// backwards, an equal share of the length each and each narrower than the one before (a
/// taper). Segments are unit boxes; lengths are metres (the look is not scaled).
///
/// Hooks: Start makes the look where the flight begins; LateUpdate poses it; OnDestroy
/// removes it.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class BulletTrail : public eng::Component {
  ENGINE_COMPONENT(BulletTrail, eng::Component)

 public:
  /// The look's template (its +Z forward).
  eng::Ref<eng::GameObject> look;
  /// Longest trail, metres, and the seconds of flight it shows at the present speed.
  float trailLength = 0.8f;
  float trailSeconds = 0.012f;
  /// Width of the trail at the slug, metres; the last segment is 30 % of it.
  float trailWidth = 0.011f;

  /// The look made for this bullet (absent before Start and after the bullet has gone).
  eng::GameObject* lookObject() const { return look_.get(); }
  /// The trail's length at the last LateUpdate, metres.
  float length() const { return length_; }
  /// The way of flight (unit vector; the bullet's forward until it has moved).
  eng::Vec3 direction() const { return direction_; }

  // Hooks (see the top of this file).
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Pose();
  eng::Ref<eng::GameObject> look_;
  eng::Ref<eng::GameObject> trail_;
  eng::Vec3 last_{0.0f};
  eng::Vec3 direction_{0, 0, 1};
  float flown_ = 0;
  float length_ = 0;
};

}  // namespace gameplay

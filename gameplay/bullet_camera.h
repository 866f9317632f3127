#pragma once
/// The kill cam of a head shot, on the bullet's chase camera (child 0 of the bullet).
///
/// While the bullet flies the camera rides close behind it and a little to its right and above,
/// looking ahead along the flight, so that the slug and its trail lead the eye to the target.
/// It keeps to the bullet after the scene's chase-camera trigger has taken it off the bullet's
/// children. When the bullet strikes (`Hit`, called by the bullet with the contact point) the
/// camera eases round, over `easeSeconds` of game time, to a point beside the hit and turns to
/// look at it, and stays there while the kill plays out; the bullet's end of flight removes it
/// as before. Without a bullet (gone before any hit) it holds still.
///
/// Hooks: Awake finds the bullet (the parent); Update (after the frame's physics steps) poses
/// the camera.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class BulletCamera : public eng::Component {
  ENGINE_COMPONENT(BulletCamera, eng::Component)

 public:
  /// Metres behind, to the right of and above the bullet during the flight.
  float behind = 0.55f;
  float beside = 0.12f;
  float above = 0.06f;
  /// After the hit: metres from the hit point, degrees round from straight behind, metres above.
  float hitDistance = 2.2f;
  float hitDegrees = 50.0f;
  float hitAbove = 0.35f;
  /// Game seconds of the swing round to the hit.
  float easeSeconds = 0.55f;

  /// The bullet followed, while it exists.
  eng::GameObject* bullet() const { return bullet_.get(); }
  /// The bullet struck at `point` (world): start easing round to it.
  void Hit(const eng::Vec3& point);
  bool hit() const { return hitAt_ >= 0; }
  const eng::Vec3& hitPoint() const { return hitPoint_; }
  /// Whether `bullet` carries a kill cam: its own or one it already let go of.
  static BulletCamera* Of(eng::World& world, const eng::GameObject* bullet);

  void Awake() override;
  void Update() override;

 private:
  /// The flight direction: the bullet's velocity, or the main view's forward while it is still.
  eng::Vec3 Heading() const;
  void Chase();
  void Swing();

  eng::Ref<eng::GameObject> bullet_;
  eng::Vec3 heading_{0.0f, 0.0f, 1.0f};  // the flight direction at the hit
  eng::Vec3 hitPoint_{0.0f};
  double hitAt_ = -1;  // game time of the hit; < 0 before
  eng::Vec3 fromPosition_{0.0f};
  eng::Quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace gameplay

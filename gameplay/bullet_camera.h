#pragma once
/// The kill cam of a head shot, on the bullet's chase camera (child 0 of the bullet).
///
/// While the bullet flies the camera rides close behind it and a little to its right and above,
/// looking ahead along the flight, so that the slug and its trail lead the eye to the target.
/// It keeps to the bullet after the scene's chase-camera trigger has taken it off the bullet's
/// children. When the bullet strikes (`Hit`, called by the bullet with the point it struck and
/// the ragdoll bone it pushed) the camera eases round, over `easeSeconds` of game time, to a
/// point beside and above the hit and turns to look at it, following the struck bone down as
/// the figure falls; the bullet's end of flight removes it as before. Without a bullet (gone
/// before any hit) it holds still.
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
  float behind = 0.8f;
  float beside = 0.1f;
  float above = 0.06f;
  /// Metres ahead of the bullet the chase view looks at (the bullet shows left of the centre).
  float lookAhead = 4.0f;
  /// After the hit: metres from the hit point along the ground, degrees round from straight
  /// behind (to the right), metres above.
  float hitDistance = 3.0f;
  float hitDegrees = 55.0f;
  float hitAbove = 0.9f;
  /// Game seconds of the swing round to the hit.
  float easeSeconds = 0.55f;

  /// The bullet followed, while it exists.
  eng::GameObject* bullet() const { return bullet_.get(); }
  /// The bullet struck at `point` (world), on `struck` when that is a ragdoll bone that now
  /// falls: start easing round to it. The first hit counts.
  void Hit(const eng::Vec3& point, eng::GameObject* struck = nullptr);
  bool hit() const { return hitAt_ >= 0; }
  const eng::Vec3& hitPoint() const { return hitPoint_; }
  /// What the camera looks at after the hit: the struck point, carried along by the struck bone
  /// as it falls (the hit point itself without one, or once the bone is gone).
  eng::Vec3 Focus() const;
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
  eng::Ref<eng::GameObject> struck_;
  eng::Vec3 struckLocal_{0.0f};  // the hit point in the struck bone's space
  double hitAt_ = -1;            // game time of the hit; < 0 before
  // Where the swing starts: distance along the ground from the hit, angle round from behind
  // (radians), height over the hit; the view; the hit's frame.
  float fromRadius_ = 0, fromAngle_ = 0, fromHeight_ = 0;
  eng::Quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  eng::Vec3 right_{1.0f, 0.0f, 0.0f};
  eng::Vec3 back_{0.0f, 0.0f, -1.0f};
};

}  // namespace gameplay

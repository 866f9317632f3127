#pragma once
/// Black obstacles: props that a bullet blasts away and that, once armed, kill every enemy they
/// separate from; and the explosion push that the props share.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace gameplay {

/// The fixed world point that every prop's explosion push is centred on.
inline const eng::Vec3 kExplosionCentre{1.0f, 1.0f, 1.0f};

/// Pushes `body` away from kExplosionCentre with the physics engine's explosion rule (strength
/// falling to zero at `radius`, no upward bias), as a force for one step. Nothing for null.
void ExplosionPush(eng::Rigidbody* body, float strength, float radius);

/// A prop with a Rigidbody, a solid collider, a trigger that bullets enter, and a box collider
/// (the first BoxCollider of its object) that swells for 0.1 s after each kill.
class BlackObstacles : public eng::Component {
  ENGINE_COMPONENT(BlackObstacles, eng::Component)

 public:
  static constexpr float kNormalSize = 0.8f;
  static constexpr float kSwollenSize = 1.5f;
  static constexpr float kSwellSeconds = 0.1f;

  /// True once armed; nothing sets it back.
  bool hitwithbullet = false;

  /// Arms every black obstacle of the loaded scenes.
  static void ArmAll(eng::World& world);

  /// Box collider size back to normal (scheduled by name after a swelling).
  void normalradius();

  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionExit(const eng::Collision& collision) override;

 private:
  void Swell();
};

}  // namespace gameplay

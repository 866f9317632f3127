#pragma once
/// Props that turn a shot into a chain reaction: orange obstacles, blasted away by a bullet, and
/// bombs, which a bullet or a black obstacle sets off and whose swollen sphere kills the enemy
/// bodies it touches. Pushes are the explosion push of blackobstacles.h.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"

namespace gameplay {

class Ingamemanager;

/// A prop with a Rigidbody and a solid collider; a bullet blasts it and arms the black ones.
class OrangeObstacles : public eng::Component {
  ENGINE_COMPONENT(OrangeObstacles, eng::Component)

 public:
  void OnCollisionEnter(const eng::Collision& collision) override;
};

/// A bomb: a Rigidbody whose constraints the scene sets and the explosion clears, and a solid
/// SphereCollider of radius 0.5 that swells to 4 for 0.1 s at each explosion.
class DangerBomb : public eng::Component {
  ENGINE_COMPONENT(DangerBomb, eng::Component)

 public:
  static constexpr float kNormalRadius = 0.5f;
  static constexpr float kSwollenRadius = 4.0f;
  static constexpr float kSwellSeconds = 0.1f;

  /// The level manager (source of the explosion effect).
  eng::Ref<Ingamemanager> Ui;

  /// Sphere radius back to normal (scheduled by name after a swelling).
  void normalradius();
  /// A copy of the level manager's explosion effect at `other`.
  void PlayBombparticle(eng::GameObject* other);

  void Awake() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
};

}  // namespace gameplay

#pragma once
/// Enemies: animated figures with a body and a head hit zone, killed into black ragdolls.
///
/// Layout of an enemy (child numbers from 0):
///   root, tagged "Body": Enemy, CapsuleCollider (body zone), Rigidbody (kinematic), and for a
///                        walker a SplineFollower and SplinePath; walkers are children of the
///                        object that carries `characters`.
///     child 0, the figure: the animation controller that plays idle and walk.
///       child 0: the skin, a MeshRenderer whose material is blackened at the kill.
///       child 2: the head zone, tagged "Head": Head, SphereCollider, Rigidbody (all frozen).
///     ragdoll bones anywhere below the root: Rigidbody (kinematic), collider, joints.
/// The ragdoll bones are every rigid body of the enemy in hierarchy order except the first (the
/// root's own) and the last (the head zone's). The head zone's body is part of the figure file,
/// so the list is the same whichever of Enemy and Head is created first. The legs bend at the
/// knee (a hinge on each shin) as well as at the hip, so that a released figure folds down.
///
/// Kills: `Enemy::Body` and `Head::_Head` each run once, turn the figure into a ragdoll, blacken
/// the skin on the renderer's own copy of its material, take the walker out of `characters`,
/// report one kill to the level manager and remove the walking and Enemy components. Bullet hits
/// (`bullethit`) add the hit sound, a blood burst and a coin, and arm every black obstacle.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/spline/spline.h"

namespace gameplay {

class Ingamemanager;
class characters;

/// The body zone and the owner of the ragdoll list, on the enemy's root object.
class Enemy : public eng::Component {
  ENGINE_COMPONENT(Enemy, eng::Component)

 public:
  /// The ragdoll bones, filled when the enemy is created.
  std::vector<eng::Ref<eng::Rigidbody>> ragdollRb;
  /// The scene's walker container, if any.
  eng::Ref<gameplay::characters> characters;
  /// The level manager.
  eng::Ref<Ingamemanager> Ui;
  /// True once the body kill has run.
  bool once = false;

  /// A bullet touched the body; `other` is the object it touched.
  void bullethit(eng::GameObject* other);
  /// The body kill (also run by black obstacles and bombs): no sound, blood or coin.
  void Body();
  /// Releases the ragdoll bones: each becomes dynamic and gets its collider back.
  void ragdoll();
  /// A copy of the level manager's blood burst at `other`.
  void PlayBloodparticle(eng::GameObject* other);
  /// A copy of the level manager's 3D coin at `other` + (2, 2, 0).
  void coininstatiation(eng::GameObject* other);

  void Awake() override;
  void Start() override;
};

/// The head zone, on figure child 2 of an enemy.
class Head : public eng::Component {
  ENGINE_COMPONENT(Head, eng::Component)

 public:
  eng::Ref<gameplay::characters> characters;
  eng::Ref<Ingamemanager> Ui;
  /// The Enemy on the head's grandparent (the enemy root).
  eng::Ref<Enemy> _enemy;
  /// True once the head kill has run.
  bool once = false;

  /// A bullet touched the head; `other` is the object it touched.
  void bullethit(eng::GameObject* other);
  /// The head kill (also run by black obstacles): no sound, blood or coin.
  void _Head();
  /// Releases `_enemy`'s ragdoll bones.
  void ragdoll();
  void PlayBloodparticle(eng::GameObject* other);
  void coininstatiation(eng::GameObject* other);

  void Awake() override;
  void Start() override;
};

/// The container of the walking enemies: its children, each with a SplineFollower.
class characters : public eng::Component {
  ENGINE_COMPONENT(characters, eng::Component)

 public:
  /// The followers of the living walkers, in child order; kills remove theirs.
  std::vector<eng::Ref<eng::SplineFollower>> followers;

  /// Stops every listed walker and freezes its rigid body on every axis.
  void stopenemeyFollow();
  /// Clears the freeze of every listed walker and lets it walk again.
  void startenemyFollow();
  /// Removes `follower` from `followers`; false when it was not listed.
  bool Remove(const eng::SplineFollower* follower);

  void Awake() override;
};

/// A bullet's push on a ragdoll that has just been released: `impulse` (newton-seconds, world)
/// goes into the bone of `enemyRoot` nearest to `point`, at that point, so that a head shot
/// throws the head back and a low shot the hips. Returns that bone; nullptr (and no push) when
/// the enemy has no free bone.
eng::Rigidbody* PushRagdoll(eng::GameObject* enemyRoot, const eng::Vec3& point,
                            const eng::Vec3& impulse);

/// Sets "_BaseColor" and then "_EmissionColor" of the renderer on `skin` to opaque black, on the
/// renderer's own copy of its material. Nothing without an object or renderer.
void Blacken(eng::GameObject* skin);

}  // namespace gameplay

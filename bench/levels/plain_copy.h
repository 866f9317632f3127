#pragma once
// A plain Bullet world holding the same bodies as a World's physics service, built through the
// physics components' public interface: the reference of the level benchmark's memory and
// frame-floor figures.
//
// It keeps the physics service's policy: a rigid body that is not simulated (no enabled
// collider) is left out; each simulated body is one Bullet body (its own collider, or a compound
// of the solid colliders that belong to it), kinematic or dynamic with its freeze axes; every
// static collider and every trigger is a collision object of its own; bodies under one topmost
// rigid body share a figure id and never pair; the broadphase groups are the service's; idle
// bodies may sleep and static objects sleep after the first step. Shapes are made per collider
// at the object's scale, as the service makes them.

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace bench {

class PlainCopy {
 public:
  /// Copies the simulated bodies, static colliders and triggers of `world`'s loaded scenes.
  explicit PlainCopy(const eng::World& world);
  ~PlainCopy();
  PlainCopy(const PlainCopy&) = delete;
  PlainCopy& operator=(const PlainCopy&) = delete;

  /// Bullet objects made: bodies (kinematic and dynamic) and collision objects.
  int bodies() const;
  int objects() const;

  /// One Bullet step of `seconds` (no sub-steps), as the physics service takes it.
  void Step(float seconds);

  /// An object a Bullet body or collision object follows (kinematic bodies, bodies frozen on
  /// every axis, static colliders and triggers): the index for Move, or -1.
  int Follower(const eng::GameObject* object) const;
  /// Objects that Bullet objects follow, in the order of their indices.
  const std::vector<eng::Ref<eng::GameObject>>& followed() const;
  /// Puts what follows object `index` at the object's world pose (position, rotation).
  void Move(int index, const eng::Vec3& position, const eng::Quat& rotation);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench

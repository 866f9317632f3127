#pragma once
/// What the rifle can see: the muzzle ray that a turn of the view toward a point gives, and
/// what that ray meets first, directly or after passing the props that a shot blasts away.
/// Shared by the autoplay player (which picks its targets with it) and the level check (which
/// proves every enemy can be reached).
///
/// The view turns as the main camera does: yaw about the world's vertical axis and pitch about
/// the horizontal one, no roll, each inside the camera's clamped range. The muzzle rides on the
/// camera; its ray is its own forward axis from its own position.

#include <vector>

#include "engine/core/math.h"

namespace eng {
class World;
class GameObject;
class Collider;
class PhysicsWorld;
}  // namespace eng

namespace gameplay {
class Enemy;
class MainCamera;
}  // namespace gameplay

namespace sight {

/// Yaw (positive: right) and pitch (positive: up), degrees.
struct Angles {
  float yaw = 0;
  float pitch = 0;
};

/// The view angles of a direction.
Angles AnglesOf(const eng::Vec3& direction);
/// The camera rotation the main camera takes for `a` (pitch −a.pitch, then yaw a.yaw).
eng::Quat ViewRotation(Angles a);

/// The camera and the muzzle of a level's rifle, with the view's ranges.
struct Rig {
  const eng::GameObject* camera = nullptr;
  const eng::GameObject* muzzle = nullptr;
  eng::Vec2 yawRange{-90, 90};
  eng::Vec2 pitchRange{-30, 30};

  /// The level's rifle rig: the object of the MainCamera component and the rifle's muzzle
  /// (`raystartpoint`). False when either is missing.
  static bool Find(const eng::World& world, Rig& out);
};

/// A shot along the muzzle ray with the view turned to `angles`.
struct Aim {
  Angles angles;
  eng::Vec3 origin{0.0f};
  eng::Vec3 direction{0, 0, 1};
  /// The angles lie inside the view's ranges.
  bool inRange = false;
};

/// The muzzle ray when the view is turned to `a`.
Aim AimWith(const Rig& rig, Angles a);
/// The turn of the view whose muzzle ray passes through `point` (solved by a few refinements
/// for a muzzle off the camera's centre).
Aim AimAt(const Rig& rig, const eng::Vec3& point);

/// The props a shot blasts away: objects carrying a black obstacle, an orange obstacle or a
/// bomb. `o` is the object of a collider's rigid body (or the collider's own object).
bool IsProp(const eng::GameObject* o);
/// The object that answers for a collider: its rigid body's object, else its own.
eng::GameObject* OwnerOf(const eng::Collider* c);

/// What a ray meets.
struct Look {
  /// The first collider that is not part of a passed prop; null when the ray meets nothing.
  eng::Collider* hit = nullptr;
  eng::Vec3 point{0.0f};
  float distance = 0;
  /// The props passed on the way, nearest first (empty unless `throughProps`).
  std::vector<eng::GameObject*> props;
  /// The very first collider the ray meets (a prop's when any was passed).
  eng::Collider* first = nullptr;
};

/// Casts the ray of `aim` as the rifle does (1000 m, the default ray-cast layers). With
/// `throughProps` it goes on through props and reports the first thing beyond them.
Look Cast(eng::PhysicsWorld& physics, const Aim& aim, bool throughProps);

/// The two hit zones of an enemy and points to aim at on each.
struct Zones {
  eng::Collider* head = nullptr;
  eng::Collider* body = nullptr;
  std::vector<eng::Vec3> headPoints;
  std::vector<eng::Vec3> bodyPoints;
};
/// The zones of a living enemy: the sphere of figure child 2 and the root's capsule, with
/// points from their centres outwards (centre first). Empty zones where a collider is missing
/// or disabled.
Zones ZonesOf(const gameplay::Enemy& enemy);
/// True when `c` is one of the zones.
bool IsZone(const Zones& z, const eng::Collider* c);

}  // namespace sight

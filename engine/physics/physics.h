#pragma once
/// Physics: rigid bodies, colliders, triggers, joints, ray casts and contact notifications,
/// simulated by Bullet inside the World's fixed steps.
///
/// INDEX
///   Rigidbody ............ mass, drag, gravity, kinematic flag, freeze constraints, forces
///   Collider ............. base of BoxCollider, SphereCollider, CapsuleCollider
///   Joint ................ base of HingeJoint, ConeTwistJoint (ragdoll bones)
///   Collision, RaycastHit  what notifications and ray casts hand out
///   PhysicsWorld ......... the World service that owns the Bullet world
///
/// HOW IT FITS THE FRAME
///   Each fixed step: the World runs pending Start hooks and FixedUpdate hooks, then
///   PhysicsWorld::OnFixedStep: (1) structural changes made since the last step take effect
///   (colliders enabled, disabled, resized or made triggers; bodies added, removed, switched
///   kinematic); (2) poses changed by code, tweens or moving parents are copied into Bullet;
///   (3) pending forces are applied and Bullet advances by the step; (4) dynamic bodies write
///   their poses back to their transforms, parents before children; (5) contact and trigger
///   notifications are delivered, ended/exited ones first, each group sorted by the colliders'
///   ids, so that the same run repeats exactly.
///
/// OWNERSHIP
///   - A collider belongs to the nearest enabled Rigidbody on its object or its ancestors; with
///     none it is static. Solid colliders of one body form one Bullet body; every trigger gets a
///     Bullet object of its own that follows its object.
///   - A kinematic body follows its transform. A dynamic body writes its pose to its transform
///     after each step; when code, a tween or a moving parent changed the transform since, the
///     body is moved to the transform before the next step. A body frozen on every axis
///     therefore follows its parent.
///   - A rigid body with no enabled collider takes no part in the simulation at all (it costs
///     nothing per step) until one of its colliders is enabled. Sleeping bodies cost next to
///     nothing either.
///   - Bodies that share their topmost rigid body (the bones of one figure, a head under its
///     enemy root) never collide with each other; bodies linked by a joint do not either.
///
/// NOTIFICATIONS
///   - Contact began / ended (OnCollisionEnter / OnCollisionExit) for solid pairs where at least
///     one body is dynamic. Trigger entered / exited (OnTriggerEnter / OnTriggerExit) for a
///     trigger and a collider where at least one of the two has a rigid body (kinematic too).
///   - They go to the enabled components of the collider's object and, if different, of the
///     object of its rigid body. For contacts the "other object" (Collision::gameObject) is the
///     object of the other collider's rigid body, or the other collider's own object when it
///     has none; for triggers the handler gets the other collider (its own object is the other
///     object).
///   - Disabling or destroying a collider ends its contacts and overlaps silently: no ended or
///     exited notification is sent for it, and none that was still waiting is delivered. It
///     leaves ray casts at the moment of the call.
///   - Pointers handed to a handler are valid for the duration of the call only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

/// Freeze flags of a rigid body (world axes). Combine with |.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) ==
         static_cast<uint32_t>(flags);
}

/// How AddForce and AddTorque act.
enum class ForceMode {
  Force,           ///< newtons, integrated over the next step (mass matters)
  Acceleration,    ///< metres per second squared over the next step (mass ignored)
  Impulse,         ///< newton-seconds, an instant change of momentum (mass matters)
  VelocityChange,  ///< metres per second, an instant change of velocity (mass ignored)
};

/// Discrete suits most bodies; Continuous sweeps the body along its motion each step, so that a
/// small fast body (a bullet) passes neither through thin solid colliders nor through thin
/// triggers.
enum class CollisionDetectionMode { Discrete, Continuous };

/// The long axis of a capsule in its object's space.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

/// A body simulated by the physics world. Its colliders are the enabled colliders on its object
/// and on descendants up to the next rigid body. Property changes take effect from the next step.
class Rigidbody final : public Component {
  ENGINE_COMPONENT(Rigidbody, Component)

 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Kilograms (> 0).
  float mass() const { return mass_; }
  void SetMass(float kilograms);
  /// Linear drag per second (0 = none): velocity falls by a factor e^(-drag) each second.
  float drag() const { return drag_; }
  void SetDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  /// A kinematic body is moved by its transform only; forces do not act on it.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  RigidbodyConstraints constraints() const { return constraints_; }
  /// Freezing an axis also stops any motion along it at once.
  void SetConstraints(RigidbodyConstraints c);
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);

  /// Metres per second (world).
  Vec3 velocity() const;
  void SetVelocity(const Vec3& metresPerSecond);
  /// Degrees per second about the world axes.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);

  /// Adds a force or impulse at the centre of mass. Forces act during the next step; impulses
  /// change the velocity at the start of the next step. Ignored by kinematic bodies.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Torque about the world axes (newton-metres, or newton-metre-seconds for impulses).
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Explosion push: at distance d < radius from `centre`, a force of `force` × (1 − d/radius)
  /// along the direction from the centre to the body's centre of mass, for one step. No push at
  /// d ≥ radius, nor at the centre itself (no direction).
  void AddExplosionForce(float force, const Vec3& centre, float radius);

  /// World position of the centre of mass.
  Vec3 worldCenterOfMass() const;
  /// A body slower than 0.8 m/s and 1 rad/s for two seconds falls asleep until something
  /// touches, pushes or moves it. Bodies outside the simulation count as sleeping.
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  /// True while the body takes part in the simulation (it has an enabled collider).
  bool simulated() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnDoomed() override;

 private:
  friend class PhysicsWorld;
  void Changed(uint32_t what);

  // Ordered so that the flags fill the end of the component's fields and nothing pads.
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  int slot_ = -1;
  Vec3 velocity_{0.0f};         // kept while the body is outside the simulation
  Vec3 angularVelocity_{0.0f};  // radians per second

  PhysicsWorld* physics_ = nullptr;
};

/// Base of the collider shapes. `center` is in the object's space; sizes scale with the object.
/// Size, centre, trigger flag and enabled flag may change at run time; they take effect from the
/// next step (disabling takes the collider out of ray casts and notifications at once).
class Collider : public Component {
  ENGINE_COMPONENT(Collider, Component)

 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);
  /// The enabled rigid body this collider belongs to, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// Id used to order notifications; changes each time the collider (re)joins the simulation.
  uint32_t id() const { return session_; }

  /// Shape description in the collider's own (unscaled) units.
  struct Shape {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
    Vec3 size{1.0f};  ///< box: edge lengths; sphere: x = radius; capsule: x = radius, y = height
    int axis = 1;     ///< capsule axis
  };
  virtual Shape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnDoomed() override;
  /// The shape changed: rebuild it at the next step.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  // Ordered so that the shapes' own sizes follow without padding.
  bool isTrigger_ = false;
  PhysicsWorld* physics_ = nullptr;
  Vec3 center_{0.0f};
  int slot_ = -1;
  uint32_t session_ = 0;
};

/// An axis-aligned box in the object's space.
class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider, Collider)

 public:
  /// Edge lengths in metres (before scaling).
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s);
  Shape shape() const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  ENGINE_COMPONENT(SphereCollider, Collider)

 public:
  /// Metres (before scaling by the largest axis scale).
  float radius() const { return radius_; }
  void SetRadius(float r);
  Shape shape() const override;

 private:
  float radius_ = 0.5f;
};

/// A capsule: `height` is the whole length along `direction`, caps included.
class CapsuleCollider final : public Collider {
  ENGINE_COMPONENT(CapsuleCollider, Collider)

 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  CapsuleDirection direction() const { return direction_; }
  void SetDirection(CapsuleDirection d);
  Shape shape() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

/// Base of the joints. A joint links the rigid body on its own object to `connectedBody` (or to
/// a fixed point of the world when that is unset). `anchor` and `axis` are in the own object's
/// space; the connected side is taken from the poses at the moment the joint first takes effect
/// (both bodies simulated). Linked bodies do not collide with each other. The limits of the
/// concrete joints are read whenever the joint takes effect (after either body was rebuilt).
class Joint : public Component {
  ENGINE_COMPONENT(Joint, Component)

 public:
  ~Joint() override;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody* body);
  const Vec3& anchor() const { return anchor_; }
  void SetAnchor(const Vec3& a);
  /// The hinge axis, or the twist axis of a cone-twist joint.
  const Vec3& axis() const { return axis_; }
  void SetAxis(const Vec3& a);
  /// True while the joint acts (both bodies simulated).
  bool active() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnDoomed() override;
  void Changed();

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_{0.0f};
  Vec3 axis_{1.0f, 0.0f, 0.0f};

  PhysicsWorld* physics_ = nullptr;
  int slot_ = -1;
};

/// Rotation about one axis, optionally limited (degrees).
class HingeJoint final : public Joint {
  ENGINE_COMPONENT(HingeJoint, Joint)

 public:
  bool useLimits = false;
  float minAngle = -45.0f;  ///< degrees
  float maxAngle = 45.0f;   ///< degrees
};

/// A ball joint with a cone limit around the twist axis and a twist limit about it (degrees):
/// the usual joint of ragdoll bones.
class ConeTwistJoint final : public Joint {
  ENGINE_COMPONENT(ConeTwistJoint, Joint)

 public:
  /// A second axis, at right angles to `axis`, fixing the frame of the swing limits.
  Vec3 swingAxis{0.0f, 1.0f, 0.0f};
  float swingLimit1 = 30.0f;  ///< degrees of swing towards swingAxis
  float swingLimit2 = 30.0f;  ///< degrees of swing towards axis × swingAxis
  float twistLimit = 20.0f;   ///< degrees of twist either way
};

/// What a contact notification hands out. Valid during the call only.
struct Collision {
  /// The other collider.
  Collider* collider = nullptr;
  /// The other collider's rigid body, or nullptr when it is static.
  Rigidbody* rigidbody = nullptr;
  /// The other object: the object of the other rigid body, or the other collider's own object.
  GameObject* gameObject = nullptr;
  /// This side's own collider.
  Collider* thisCollider = nullptr;
  /// A contact point (world) and the normal there, pointing from the other towards this side.
  /// Zero for an ended contact.
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
};

/// Layers hit by default: all but "IgnoreRaycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << layers::IgnoreRaycast);

/// The closest hit of a ray cast. Valid until objects are next destroyed or changed.
struct RaycastHit {
  Collider* collider = nullptr;
  /// The collider's own object.
  GameObject* gameObject = nullptr;
  /// The collider's rigid body and its object, or nullptr for a static collider.
  Rigidbody* rigidbody = nullptr;
  GameObject* bodyObject = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  /// Metres from the ray's origin.
  float distance = 0.0f;
};

/// The physics service. Add it to the World once (`world.AddService<PhysicsWorld>()`); game code
/// finds it with `world().service<PhysicsWorld>()`. Without it, physics components do nothing.
class PhysicsWorld final : public Service {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Metres per second squared; (0, -9.81, 0) by default.
  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  /// Closest hit along the ray from `origin` in `direction` up to `maxDistance` metres, against
  /// enabled solid colliders and triggers on the layers of `layerMask` (bit per layer). Sees the
  /// poses of the last step (or of the last SyncTransforms) and the colliders as they are now.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
               RaycastHit* hit = nullptr, uint32_t layerMask = kDefaultRaycastLayers);

  /// Applies structural changes and transform poses now instead of at the next step.
  void SyncTransforms();
  /// SyncTransforms, then builds Bullet's broadphase pairs and contact caches for the current
  /// poses, so that the first step of a fresh scene costs no more than any other. Runs on its
  /// own after each scene switch.
  void Prepare();

  /// Counts, for diagnostics and benchmarks.
  struct Stats {
    int bodies = 0;           ///< registered rigid bodies
    int simulatedBodies = 0;  ///< of which in the Bullet world
    int awakeBodies = 0;      ///< of which dynamic or kinematic and not sleeping
    int staticColliders = 0;
    int triggers = 0;
    int joints = 0;  ///< active joints
    int touchingPairs = 0;
  };
  Stats stats() const;

  /// Microseconds spent in the parts of the last step (only measured while profiling is on).
  struct StepProfile {
    double structure = 0;  ///< structural changes
    double sync = 0;       ///< poses into Bullet
    double simulate = 0;   ///< Bullet's step
    double writeBack = 0;  ///< poses to transforms
    double contacts = 0;   ///< began/ended bookkeeping
    double dispatch = 0;   ///< notification hooks
    double total = 0;
  };
  void SetProfiling(bool on);
  const StepProfile& lastStep() const;

  // Service.
  void OnFixedStep(float stepSeconds) override;
  void OnSceneSwitched() override;

  struct Impl;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class Joint;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng

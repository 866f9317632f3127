// Physics components: registration with the physics service, property setters, and the type
// registry entries that let scene files declare them.

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {
// The initialiser registers the enum names during static initialisation; the value itself is not
// read, hence maybe_unused.
[[maybe_unused]] const bool kEnumsRegistered = [] {
  RegisterEnum<RigidbodyConstraints>("RigidbodyConstraints",
                                     {{"None", RigidbodyConstraints::None},
                                      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                      {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                      {"FreezeAll", RigidbodyConstraints::FreezeAll}});
  RegisterEnum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                        {"Acceleration", ForceMode::Acceleration},
                                        {"Impulse", ForceMode::Impulse},
                                        {"VelocityChange", ForceMode::VelocityChange}});
  RegisterEnum<CollisionDetectionMode>("CollisionDetectionMode",
                                       {{"Discrete", CollisionDetectionMode::Discrete},
                                        {"Continuous", CollisionDetectionMode::Continuous}});
  RegisterEnum<CapsuleDirection>(
      "CapsuleDirection",
      {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
  return true;
}();

// Angular velocity is stored in radians per second, as Bullet has it, but passed in and out in
// degrees: 180 degrees per second is stored as about 3.14159.
constexpr float kRadPerDeg = 3.14159265358979f / 180.0f;
}  // namespace

// Rigidbody ---------------------------------------------------------------------------------------

ENGINE_REGISTER(Rigidbody)
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("collisionDetectionMode", &Rigidbody::detection_)
      .Field("velocity", &Rigidbody::velocity_);
}

namespace {
// Changed tests only the rebuild bit; kChangeProperties stands for a plain update, for which
// BodyChanged gets false.
enum : uint32_t { kChangeProperties = 1, kChangeRebuild = 2 };
}

// Does nothing after OnDisable, which leaves slot_ at -1. A body destroyed while still registered
// passes false where OnDisable passes true.
Rigidbody::~Rigidbody() {
  if (physics_ && slot_ >= 0) physics_->impl_->UnregisterBody(slot_, this, false);
}

// A slot_ of 0 or more means the body is already registered, so a second call must not take
// another slot. Without a physics service no slot is taken, and the setters then only store their
// values.
void Rigidbody::OnEnable() {
  if (slot_ >= 0) return;
  physics_ = world().service<PhysicsWorld>();
  if (!physics_) return;
  slot_ = physics_->impl_->RegisterBody(this);
}

void Rigidbody::OnDisable() {
  if (!physics_ || slot_ < 0) return;
  physics_->impl_->UnregisterBody(slot_, this, true);
  slot_ = -1;
}

// Gives up the slot here rather than waiting for the destructor; a later OnDisable or destructor
// finds slot_ negative and leaves the service alone.
void Rigidbody::OnDoomed() {
  OnDisable();
}

void Rigidbody::Changed(uint32_t what) {
  if (!physics_ || slot_ < 0) return;
  physics_->impl_->BodyChanged(slot_, (what & kChangeRebuild) != 0);
}

void Rigidbody::SetMass(float kilograms) {
  mass_ = kilograms;
  Changed(kChangeProperties);
}
void Rigidbody::SetDrag(float perSecond) {
  drag_ = perSecond;
  Changed(kChangeProperties);
}
void Rigidbody::SetAngularDrag(float perSecond) {
  angularDrag_ = perSecond;
  Changed(kChangeProperties);
}
void Rigidbody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  Changed(kChangeProperties);
}
// Kinematic state and detection mode ask for a rebuild, unlike mass or drag, so an unchanged value
// returns early to avoid one.
void Rigidbody::SetKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  Changed(kChangeRebuild);
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  Changed(kChangeProperties);
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  if (detection_ == m) return;
  detection_ = m;
  Changed(kChangeRebuild);
}

namespace {
// Gives the Bullet body only while it is in the world, and does not touch sim otherwise. On null
// the callers fall back on the component's own fields or do nothing.
btRigidBody* SimulatedBody(PhysicsWorld::Impl* impl, int slot) {
  if (!impl || slot < 0) return nullptr;
  auto& b = impl->bodies[static_cast<size_t>(slot)];
  return b.inWorld ? b.sim->body.get() : nullptr;
}
}  // namespace

bool Rigidbody::simulated() const {
  return physics_ && SimulatedBody(physics_->impl_.get(), slot_) != nullptr;
}

// While the body is simulated, Bullet holds the current velocity; velocity_ answers when it is
// not, such as before registration.
Vec3 Rigidbody::velocity() const {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_))
      return FromBt(b->getLinearVelocity());
  return velocity_;
}

// The field is stored first, so a value set before the body is in the world is kept. For a
// simulated kinematic body nothing more happens.
void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_)) {
      if (isKinematic_) return;
      // The linear factor zeroes locked axes: with (1, 0, 1), a request of (2, 5, 0) gives (2, 0,
      // 0). Bullet does not wake a sleeping body on a new velocity, so activate has to follow.
      b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
      b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_))
      return FromBt(b->getAngularVelocity()) / kRadPerDeg;
  return angularVelocity_ / kRadPerDeg;
}

// Converts before storing, so 90 degrees per second is kept as about 1.571, then applies the
// angular factor and wakes the body as SetVelocity does.
void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  angularVelocity_ = degreesPerSecond * kRadPerDeg;
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_)) {
      if (isKinematic_) return;
      b->setAngularVelocity(ToBt(angularVelocity_) * b->getAngularFactor());
      b->activate(true);
    }
}

// Forces are gathered in the slot's pending sums, not applied at once, so several calls add up.
// The guard asks for registration, not simulation; a kinematic body ignores forces.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!physics_ || slot_ < 0 || isKinematic_) return;
  auto& b = physics_->impl_->PendingOf(slot_);
  // Two modes multiply by mass to cancel the division by mass that turns force into motion: at
  // mass 2, Force 10 accelerates by 5, while Acceleration 10 is stored as force 20 and accelerates
  // by 10. The floor keeps a zero or negative mass from cancelling or reversing the push.
  const float m = std::max(mass_, 1e-6f);
  switch (mode) {
    case ForceMode::Force:
      b.force += force;
      break;
    case ForceMode::Acceleration:
      b.force += force * m;
      break;
    case ForceMode::Impulse:
      b.impulse += force;
      break;
    case ForceMode::VelocityChange:
      b.impulse += force * m;
      break;
  }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!physics_ || slot_ < 0 || isKinematic_) return;
  // Mass-independent modes scale by the body's inertia along the torque.
  Vec3 scaled = torque;
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    if (btRigidBody* body = SimulatedBody(physics_->impl_.get(), slot_)) {
      // The mean of the three local inverse inertias serves for every direction: with (1, 2, 3) it
      // is 2, so a torque of 4 is stored as 2. A mean of 0, as for a body that cannot turn, leaves
      // the torque as given instead of dividing by zero.
      const btVector3 inv = body->getInvInertiaDiagLocal();
      const float avg = (inv.x() + inv.y() + inv.z()) / 3.0f;
      scaled = avg > 0 ? torque / avg : torque;
    }
  }
  auto& b = physics_->impl_->PendingOf(slot_);
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b.torque += scaled;
  else
    b.torqueImpulse += scaled;
}

// Pushes straight away from centre, fading linearly to 0 at radius: force 100 at distance 4 with
// radius 10 gives 60. Written as !(radius > 0), the test also rejects NaN. Below a distance of
// 1e-6 there is no usable direction, so nothing is added.
void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius) {
  if (!physics_ || slot_ < 0 || isKinematic_ || !(radius > 0)) return;
  const Vec3 offset = worldCenterOfMass() - centre;
  const float d = glm::length(offset);
  if (d >= radius || d < 1e-6f) return;
  AddForce(offset / d * (force * (1.0f - d / radius)), ForceMode::Force);
}

// A Bullet body's origin is its centre of mass, so the simulated case needs no offset. Otherwise
// the transform gives it: at position (1, 0, 0) without rotation, a com of (0, 2, 0) yields (1, 2,
// 0), and an unregistered body yields its position.
Vec3 Rigidbody::worldCenterOfMass() const {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_))
      return FromBt(b->getWorldTransform().getOrigin());
  const Vec3 com = physics_ && slot_ >= 0
                       ? physics_->impl_->bodies[static_cast<size_t>(slot_)].com()
                       : Vec3(0.0f);
  return transform().position() + transform().rotation() * com;
}

bool Rigidbody::IsSleeping() const {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_)) return !b->isActive();
  // A body that is not simulated counts as asleep.
  return true;
}

void Rigidbody::WakeUp() {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_)) b->activate(true);
}

void Rigidbody::Sleep() {
  if (physics_)
    if (btRigidBody* b = SimulatedBody(physics_->impl_.get(), slot_)) {
      // Velocities are cleared first, or the body would go on with its old motion when next woken.
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
      b->setActivationState(ISLAND_SLEEPING);
    }
}

// Colliders --------------------------------------------------------------------------------------

ENGINE_REGISTER(Collider)
void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
}

Collider::~Collider() {
  if (physics_ && slot_ >= 0) physics_->impl_->UnregisterCollider(slot_);
}

void Collider::OnEnable() {
  if (slot_ >= 0) return;
  physics_ = world().service<PhysicsWorld>();
  if (!physics_) return;
  slot_ = physics_->impl_->RegisterCollider(this);
}

void Collider::OnDisable() {
  if (!physics_ || slot_ < 0) return;
  physics_->impl_->UnregisterCollider(slot_);
  slot_ = -1;
  // The session ends with the registration, so a disabled collider does not carry an old one.
  session_ = 0;
}

void Collider::OnDoomed() {
  OnDisable();
}

// True tells the service that the shape itself changed. SetCenter passes false, because the
// shape() results below do not include the centre.
void Collider::ShapeChanged() {
  if (physics_ && slot_ >= 0) physics_->impl_->ColliderChanged(slot_, true);
}

// The session is renewed only on a real change; setting the same value again leaves it alone.
void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (physics_ && slot_ >= 0) physics_->impl_->RenewSession(slot_);
}

void Collider::SetCenter(const Vec3& c) {
  center_ = c;
  if (physics_ && slot_ >= 0) physics_->impl_->ColliderChanged(slot_, false);
}

// Also works for a collider that was never enabled, by taking the service from the world. A
// negative slot from OwnerOf means there is no body to return, so the result is null.
Rigidbody* Collider::attachedRigidbody() const {
  PhysicsWorld* physics = physics_ ? physics_ : world().service<PhysicsWorld>();
  if (!physics) return nullptr;
  const int s = physics->impl_->OwnerOf(gameObject());
  return s >= 0 ? physics->impl_->bodies[static_cast<size_t>(s)].rb.get() : nullptr;
}

ENGINE_REGISTER(BoxCollider)
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const Vec3& s) {
  size_ = s;
  ShapeChanged();
}

// The meaning of the vector depends on the kind: a box gives its size, a sphere its radius in x, a
// capsule its radius in x and height in y, with the direction as the last value. Code that reads a
// Shape must check the kind first.
Collider::Shape BoxCollider::shape() const {
  return {Shape::Kind::Box, size_, 1};
}

ENGINE_REGISTER(SphereCollider)
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

Collider::Shape SphereCollider::shape() const {
  return {Shape::Kind::Sphere, Vec3(radius_, 0, 0), 1};
}

ENGINE_REGISTER(CapsuleCollider)
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(CapsuleDirection d) {
  direction_ = d;
  ShapeChanged();
}

// Radius 0.5 and height 2 give (0.5, 2, 0).
Collider::Shape CapsuleCollider::shape() const {
  return {Shape::Kind::Capsule, Vec3(radius_, height_, 0), static_cast<int>(direction_)};
}

// Joints -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Joint)
void Joint::Reflect(TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody_)
      .Field("anchor", &Joint::anchor_)
      .Field("axis", &Joint::axis_);
}

Joint::~Joint() {
  if (physics_ && slot_ >= 0) physics_->impl_->UnregisterJoint(slot_);
}

// Follows the same slot rule as Rigidbody and Collider: one registration at a time, given back by
// OnDisable, OnDoomed or the destructor.
void Joint::OnEnable() {
  if (slot_ >= 0) return;
  physics_ = world().service<PhysicsWorld>();
  if (!physics_) return;
  slot_ = physics_->impl_->RegisterJoint(this);
}

void Joint::OnDisable() {
  if (!physics_ || slot_ < 0) return;
  physics_->impl_->UnregisterJoint(slot_);
  slot_ = -1;
}

void Joint::OnDoomed() {
  OnDisable();
}

// The setters below end here; while the joint is unregistered, a change is only stored in its
// fields.
void Joint::Changed() {
  if (physics_ && slot_ >= 0) physics_->impl_->JointChanged(slot_);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  Changed();
}
void Joint::SetAnchor(const Vec3& a) {
  anchor_ = a;
  Changed();
}
void Joint::SetAxis(const Vec3& a) {
  axis_ = a;
  Changed();
}

// Being registered is not enough: the slot may hold no constraint, and then the joint binds
// nothing.
bool Joint::active() const {
  return physics_ && slot_ >= 0 && physics_->impl_->joints[static_cast<size_t>(slot_)].constraint;
}

ENGINE_REGISTER(HingeJoint)
void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  // Assigning these members directly does not tell the physics service, unlike SetAnchor and
  // SetAxis, which go through Changed.
  t.Field("useLimits", &HingeJoint::useLimits)
      .Field("minAngle", &HingeJoint::minAngle)
      .Field("maxAngle", &HingeJoint::maxAngle);
}

ENGINE_REGISTER(ConeTwistJoint)
void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
  // The swing axis comes in addition to the axis inherited from Joint. As with the hinge limits, a
  // direct assignment does not call Changed.
  t.Field("swingAxis", &ConeTwistJoint::swingAxis)
      .Field("swingLimit1", &ConeTwistJoint::swingLimit1)
      .Field("swingLimit2", &ConeTwistJoint::swingLimit2)
      .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

}  // namespace eng

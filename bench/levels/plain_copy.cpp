/*
 * Rebuilds a game world's colliders and rigid bodies as plain Bullet objects, so the same scene
 * can be stepped without the engine's physics service. The constructor goes over the colliders
 * first: solid ones are grouped by the rigid body they belong to, while triggers and bodiless
 * colliders become collision objects at once. A second pass turns each active, simulated rigid
 * body into one Bullet body from its group. Whatever the simulation does not move itself is
 * registered under its game object's index, and Move uses that index to carry new poses into
 * Bullet between calls to Step.
 */
#include "bench/levels/plain_copy.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "bench/plain_bullet.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace bench {

namespace {

// The physics service's broadphase groups, mirrored: who may pair with whom.
enum : int {
  kGroupDynamic = 1 << 0,
  kGroupKinematic = 1 << 1,
  kGroupStatic = 1 << 2,
  kGroupTrigger = 1 << 3,
  kGroupBodyTrigger = 1 << 4,
};
// The masks are symmetric: wherever one group lists another, the other lists it back (static lists
// dynamic and body trigger, and both list static). Change them in pairs.
constexpr int kMaskDynamic =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupBodyTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger | kGroupBodyTrigger;

btVector3 ToBt(const eng::Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBt(const eng::Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

// Carries no scale, because Bullet transforms are rigid; scale goes into the shapes and centre
// offsets instead.
btTransform PoseOf(const eng::GameObject* o) {
  return btTransform(ToBt(o->transform().rotation()), ToBt(o->transform().position()));
}

/// The collider's shape at its object's scale, as the physics service builds it.
std::unique_ptr<btCollisionShape> MakeShape(const eng::Collider& c) {
  const eng::Collider::Shape s = c.shape();
  const eng::Vec3 a = glm::abs(c.transform().lossyScale());
  constexpr float kMin = 1e-4f;
  switch (s.kind) {
    case eng::Collider::Shape::Kind::Box:
      // Bullet takes half extents, so size 2 at scale 3 gives 3. The absolute values accept
      // mirrored scales, and kMin keeps a flat box from having a zero extent.
      return std::make_unique<btBoxShape>(
          ToBt(glm::max(glm::abs(s.size) * a * 0.5f, eng::Vec3(kMin))));
    case eng::Collider::Shape::Kind::Sphere:
      return std::make_unique<btSphereShape>(
          std::max(std::abs(s.size.x) * std::max({a.x, a.y, a.z}), kMin));
    case eng::Collider::Shape::Kind::Capsule: {
      const int k = std::clamp(s.axis, 0, 2);
      float radial = 0;
      for (int i = 0; i < 3; ++i)
        if (i != k) radial = std::max(radial, a[i]);
      const float r = std::max(std::abs(s.size.x) * radial, kMin);
      // Bullet's capsule height excludes the two round caps, so they are taken off the full
      // height. Radius 0.5 and height 2 along Y at scale (1, 3, 2) give r = 0.5 * 2 = 1 and a
      // cylinder of 6 - 2 = 4. A capsule shorter than its caps ends as a sphere, with cylinder 0.
      const float cylinder = std::max(std::abs(s.size.y) * a[k] - 2.0f * r, 0.0f);
      if (k == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (k == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

// Unlike the shape's size, the offset keeps the sign of the scale: centre x = 1 at scale x = -2
// lands at -2, on the mirrored side.
btVector3 CenterOffset(const eng::Collider& c) {
  return ToBt(c.center() * c.transform().lossyScale());
}

}  // namespace

// Owns the shapes, bodies and collision objects that the Bullet world refers to by raw pointer.
// Shapes are declared first, so they are destroyed after the bodies and objects using them.
struct PlainCopy::Impl : PlainBulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> sleepAfterFirstStep;
  bool stepped = false;

  struct Target {
    btCollisionObject* object;
    btTransform offset;  // from the followed object's pose
    enum class Kind { Kinematic, Frozen, Static } kind;
  };
  struct Follow {
    std::vector<Target> targets;
  };
  // These two vectors run in parallel, and followIndex maps an object to its position in both.
  std::vector<eng::Ref<eng::GameObject>> followedObjects;
  std::vector<Follow> follows;
  std::unordered_map<const eng::GameObject*, int> followIndex;

  void AddFollower(const eng::GameObject* o, const Target& t) {
    // The current size is only a candidate index: emplace keeps the old one if the object is
    // known. An object with two static colliders thus has one index and two targets.
    auto [it, fresh] = followIndex.emplace(o, static_cast<int>(follows.size()));
    if (fresh) {
      followedObjects.emplace_back(const_cast<eng::GameObject*>(o));
      follows.emplace_back();
    }
    follows[static_cast<size_t>(it->second)].targets.push_back(t);
  }

  void AddStatic(const eng::Collider& c, int group, int mask, int figure) {
    shapes.push_back(MakeShape(c));
    objects.push_back(std::make_unique<btCollisionObject>());
    btCollisionObject* obj = objects.back().get();
    obj->setCollisionShape(shapes.back().get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserIndex3(figure);
    const btTransform offset(btQuaternion::getIdentity(), CenterOffset(c));
    obj->setWorldTransform(PoseOf(c.gameObject()) * offset);
    world.addCollisionObject(obj, group, mask);
    sleepAfterFirstStep.push_back(obj);
    AddFollower(c.gameObject(), {obj, offset, Target::Kind::Static});
  }
};

PlainCopy::PlainCopy(const eng::World& w) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.world.setGravity(btVector3(0, -9.81f, 0));
  m.UseFigureFilter();
  // Bullet then refreshes bounds only for active objects, which is why Move has to update those of
  // sleeping static ones itself.
  m.world.setForceUpdateAllAabbs(false);

  // Figure ids: bodies under one topmost enabled rigid body share it.
  std::unordered_map<const eng::Rigidbody*, int> figures;
  // Walks up to the root without stopping at the first hit, so the last enabled body found is the
  // topmost. Ids start at 1 in order of first use; 0 means no figure.
  auto figureOf = [&](const eng::GameObject* o) {
    const eng::Rigidbody* top = nullptr;
    for (const eng::GameObject* p = o; p; p = p->parent())
      for (const eng::Rigidbody* rb : p->GetComponents<eng::Rigidbody>())
        if (rb->isActiveAndEnabled()) top = rb;
    if (!top) return 0;
    return figures.emplace(top, static_cast<int>(figures.size()) + 1).first->second;
  };

  std::unordered_map<const eng::Rigidbody*, std::vector<const eng::Collider*>> solids;
  for (const eng::Collider* c : w.FindObjectsOfType<eng::Collider>()) {
    if (!c->isActiveAndEnabled()) continue;
    const eng::Rigidbody* rb = c->attachedRigidbody();
    if (!c->isTrigger() && rb) {
      solids[rb].push_back(c);
    } else if (c->isTrigger() && rb) {
      m.AddStatic(*c, kGroupBodyTrigger, kMaskBodyTrigger, figureOf(rb->gameObject()));
    } else if (c->isTrigger()) {
      m.AddStatic(*c, kGroupTrigger, kMaskTrigger, 0);
    } else {
      m.AddStatic(*c, kGroupStatic, kMaskStatic, 0);
    }
  }

  for (const eng::Rigidbody* rb : w.FindObjectsOfType<eng::Rigidbody>()) {
    if (!rb->isActiveAndEnabled() || !rb->simulated()) continue;
    // The subscript adds an empty list for a body without solid colliders, which the branches
    // below rely on.
    const std::vector<const eng::Collider*>& mine = solids[rb];
    const eng::GameObject* o = rb->gameObject();
    btCollisionShape* shape = nullptr;
    btTransform offset = btTransform::getIdentity();
    if (mine.empty()) {
      // The sphere only gives Bullet a shape and a usable inertia; group and mask 0 below keep it
      // from pairing.
      m.shapes.push_back(std::make_unique<btSphereShape>(0.1f));  // a body with triggers only
      shape = m.shapes.back().get();
    } else if (mine.size() == 1 && mine[0]->gameObject() == o) {
      m.shapes.push_back(MakeShape(*mine[0]));
      shape = m.shapes.back().get();
      // The body's origin moves to the collider's centre, and the same offset is later handed to
      // Move.
      offset.setOrigin(CenterOffset(*mine[0]));
    } else {
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(mine.size()));
      const btTransform inv = PoseOf(o).inverse();
      for (const eng::Collider* c : mine) {
        m.shapes.push_back(MakeShape(*c));
        // Expresses the collider's pose in the body's frame. Without rotation, a body at x = 10
        // and a collider at x = 12 with centre offset (0, 1, 0) give a child at (2, 1, 0).
        btTransform local = inv * PoseOf(c->gameObject());
        local.setOrigin(local * CenterOffset(*c));
        compound->addChildShape(local, m.shapes.back().get());
      }
      shape = compound.get();
      m.shapes.push_back(std::move(compound));
    }
    const bool kinematic = rb->isKinematic();
    // Bullet reads mass 0 as immovable, so a dynamic body gets at least a tiny mass.
    const float mass = kinematic ? 0.0f : std::max(rb->mass(), 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = PoseOf(o) * offset;
    m.bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = m.bodies.back().get();
    body->setUserIndex3(figureOf(o));
    body->setSleepingThresholds(0.8f, 1.0f);
    const eng::RigidbodyConstraints c = rb->constraints();
    using RC = eng::RigidbodyConstraints;
    body->setLinearFactor(btVector3(eng::Has(c, RC::FreezePositionX) ? 0.f : 1.f,
                                    eng::Has(c, RC::FreezePositionY) ? 0.f : 1.f,
                                    eng::Has(c, RC::FreezePositionZ) ? 0.f : 1.f));
    body->setAngularFactor(btVector3(eng::Has(c, RC::FreezeRotationX) ? 0.f : 1.f,
                                     eng::Has(c, RC::FreezeRotationY) ? 0.f : 1.f,
                                     eng::Has(c, RC::FreezeRotationZ) ? 0.f : 1.f));
    // Bullet scales velocity by (1 - damping)^dt, so this form yields exp(-drag * dt). Drag 2
    // becomes damping 0.865, and a 0.02 s step keeps about 96% of the speed. Negative drag counts
    // as 0.
    body->setDamping(1.0f - std::exp(-std::max(rb->drag(), 0.0f)),
                     1.0f - std::exp(-std::max(rb->angularDrag(), 0.0f)));
    int group = mine.empty() ? 0 : kGroupDynamic, mask = mine.empty() ? 0 : kMaskDynamic;
    int flags = mine.empty() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      if (!mine.empty()) group = kGroupKinematic, mask = kMaskKinematic;
    }
    // Replaces the flags instead of adding to them, which clears the static flag Bullet sets on a
    // massless body; a kinematic body would otherwise be put to sleep on being added.
    body->setCollisionFlags(flags);
    // Must precede addRigidBody, which gives the world's gravity to dynamic bodies lacking this
    // flag.
    if (!rb->useGravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    m.world.addRigidBody(body, group, mask);
    if (!rb->useGravity()) body->setGravity(btVector3(0, 0, 0));
    if (kinematic)
      m.AddFollower(o, {body, offset, Impl::Target::Kind::Kinematic});
    else if (eng::Has(c, RC::FreezeAll))
      m.AddFollower(o, {body, offset, Impl::Target::Kind::Frozen});
  }
  m.world.performDiscreteCollisionDetection();  // the pair build of a scene load
}

// Everything leaves the world first, because Impl's members are destroyed before the base that
// holds the world.
PlainCopy::~PlainCopy() {
  Impl& m = *impl_;
  for (auto& b : m.bodies) m.world.removeRigidBody(b.get());
  for (auto& o : m.objects) m.world.removeCollisionObject(o.get());
}

int PlainCopy::bodies() const {
  return static_cast<int>(impl_->bodies.size());
}
int PlainCopy::objects() const {
  return static_cast<int>(impl_->objects.size());
}

void PlainCopy::Step(float seconds) {
  Impl& m = *impl_;
  // With 0 sub-steps Bullet advances once by the whole of `seconds` and keeps no remainder for the
  // next call.
  m.world.stepSimulation(seconds, 0, seconds);
  if (!m.stepped) {
    // Static objects pair with sleeping bodies in their first step only, as in the service.
    for (btCollisionObject* o : m.sleepAfterFirstStep) o->forceActivationState(ISLAND_SLEEPING);
    m.stepped = true;
  }
}

int PlainCopy::Follower(const eng::GameObject* object) const {
  auto it = impl_->followIndex.find(object);
  return it == impl_->followIndex.end() ? -1 : it->second;
}

const std::vector<eng::Ref<eng::GameObject>>& PlainCopy::followed() const {
  return impl_->followedObjects;
}

// The index is used directly as a subscript, so it must come from Follower and not be -1.
void PlainCopy::Move(int index, const eng::Vec3& position, const eng::Quat& rotation) {
  Impl& m = *impl_;
  const btTransform pose(ToBt(rotation), ToBt(position));
  for (const Impl::Target& t : m.follows[static_cast<size_t>(index)].targets) {
    const btTransform at = pose * t.offset;
    t.object->setWorldTransform(at);
    // Moved bodies are woken so that the next step refreshes their bounds; `true` is needed
    // because Bullet's activate otherwise ignores kinematic objects.
    switch (t.kind) {
      case Impl::Target::Kind::Kinematic:
        // The previous pose stays the interpolation pose: Bullet derives the velocity.
        t.object->activate(true);
        break;
      case Impl::Target::Kind::Frozen:
        // Both poses move together, so the change is a jump and not a motion.
        t.object->setInterpolationWorldTransform(at);
        t.object->activate(true);
        break;
      case Impl::Target::Kind::Static:
        t.object->setInterpolationWorldTransform(at);
        // Static objects are left asleep, so their bounds are brought up to date here.
        m.world.updateSingleAabb(t.object);
        break;
    }
  }
}

}  // namespace bench

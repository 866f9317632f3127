// The physics service: structure (which Bullet objects exist), the step (poses in, simulation,
// poses out), contact bookkeeping and notification delivery, and ray casts.
//
// INDEX
//   [setup]      Impl construction and teardown
//   [register]   components joining and leaving
//   [structure]  the flush that turns dirty components into Bullet objects
//   [step]       poses in, forces, Bullet's step, poses out
//   [contacts]   touching pairs, began/ended diff, trigger sweeps, delivery
//   [queries]    ray casts
//   [service]    the public PhysicsWorld members

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {

using SteadyClock = std::chrono::steady_clock;

double MicrosSince(SteadyClock::time_point t0) {
  return std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count();
}

// Scale is left out because a btTransform is rigid; it is baked into the shapes and centre offsets
// instead.
btTransform WorldPose(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// A root object has depth 0. The value orders parents before children in WriteBack, and a changed
// depth tells the sync code that an object was re-parented.
int DepthOf(const GameObject* o) {
  int d = 0;
  for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
  return d;
}

bool SameScale(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

/// Stamps of the objects from `o` up to (not including) `stop`.
uint64_t RelativeStamp(const GameObject* o, const GameObject* stop) {
  // The largest local stamp wins. Since `stop` is left out, moving a body as a whole does not
  // change the result for the colliders below it.
  uint64_t s = 0;
  for (const GameObject* p = o; p && p != stop; p = p->parent())
    s = std::max(s, p->transform().LocalStamp());
  return s;
}

/// The world pose of `o`'s parent as position, rotation and a uniform scale, in one walk up
/// the tree (the same composition the transform's matrices make when scales are uniform). False
/// when a scale on the way is not uniform and positive, or the tree is very deep.
bool ParentPose(const GameObject* o, Vec3& pos, Quat& rot, float& scale) {
  // Room for 32 ancestors; a 33rd makes the function give up, and WriteBack then sets the world
  // pose through the transform instead.
  const GameObject* chain[32];
  int n = 0;
  for (const GameObject* p = o->parent(); p; p = p->parent()) {
    if (n == 32) return false;
    chain[n++] = p;
  }
  pos = Vec3(0.0f);
  rot = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  scale = 1.0f;
  // Runs from the root (the last entry) down. Each position is placed with the rotation and scale
  // of the objects above it, before its own are folded in: a root at x = 10 with scale 2 and a
  // child at local x = 3 give 10 + 2 * 3 = 16.
  for (int i = n - 1; i >= 0; --i) {
    const Transform& t = chain[i]->transform();
    const Vec3& s = t.localScale();
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(s.x > 0) || std::abs(s.x - s.y) > 1e-6f * s.x || std::abs(s.x - s.z) > 1e-6f * s.x)
      return false;
    pos += rot * (scale * t.localPosition());
    rot = rot * t.localRotation();
    scale *= s.x;
  }
  return true;
}

// Removes the first match and keeps the order of the rest; an absent value is no error. The order
// matters for `solids`, whose positions double as child indices of the compound shape.
template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it != v.end()) v.erase(it);
}

/// A slot's position in the one list (statics, triggers, dynamics or kinematics) it is on.
int& ListIndex(ColliderSlot& c) {
  return c.listIndex;
}
// Needs the simulation record to exist, so only bodies that have been given one may go on a list.
int& ListIndex(BodySlot& b) {
  return b.sim->listIndex;
}

/// Removes slot `s` from a list that records each member's position in its ListIndex.
template <class Slots>
void ListRemove(std::vector<int>& list, Slots& slots, int s) {
  // The recorded position is checked against the list first, so a slot that is not on this list is
  // left alone. Erasing by shifting keeps the order: from {4, 7, 9}, removing 7 moves 9 to
  // position 1, records that in its slot, and sets the index of 7 to -1.
  const int i = ListIndex(slots[static_cast<size_t>(s)]);
  if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != s) return;
  list.erase(list.begin() + i);
  for (size_t k = static_cast<size_t>(i); k < list.size(); ++k)
    ListIndex(slots[static_cast<size_t>(list[k])]) = static_cast<int>(k);
  ListIndex(slots[static_cast<size_t>(s)]) = -1;
}

// A slot has a single index, so it must be off its old list before it is added to another.
template <class Slots>
void ListAdd(std::vector<int>& list, Slots& slots, int s) {
  ListIndex(slots[static_cast<size_t>(s)]) = static_cast<int>(list.size());
  list.push_back(s);
}

}  // namespace

// [setup] ----------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  // The world is handed raw pointers to the other four objects, so they are made first and have to
  // outlive it.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  world->setGravity(gravity);
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // Sleeping and static objects keep their bounds; we update the ones we move ourselves.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // Bullet's world must not see any of its objects freed before it: take everything out.
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].constraint) world->removeConstraint(joints[i].constraint.get());
  for (auto& b : bodies)
    if (b.inWorld && b.sim->body) world->removeRigidBody(b.sim->body.get());
  for (auto& c : colliders)
    if (c.object && c.listIndex >= 0) world->removeCollisionObject(c.object.get());
  // By now nothing is left in the Bullet world. Constraints are freed before the bodies they refer
  // to, and the world before the solver, broadphase, dispatcher and configuration it points at.
  joints.clear();
  bodies.clear();
  colliders.clear();
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
}

// Reuses the most recently freed index before growing the array. The slot is reset to defaults, so
// nothing of its former collider carries over; the session number given at registration tells the
// two apart.
int PhysicsWorld::Impl::AllocCollider() {
  int s;
  if (!freeColliders.empty()) {
    s = freeColliders.back();
    freeColliders.pop_back();
  } else {
    s = static_cast<int>(colliders.size());
    colliders.emplace_back();
  }
  colliders[static_cast<size_t>(s)] = ColliderSlot{};
  colliders[static_cast<size_t>(s)].used = true;
  return s;
}

int PhysicsWorld::Impl::AllocBody() {
  int s;
  if (!freeBodies.empty()) {
    s = freeBodies.back();
    freeBodies.pop_back();
  } else {
    s = static_cast<int>(bodies.size());
    bodies.emplace_back();
  }
  bodies[static_cast<size_t>(s)] = BodySlot{};
  bodies[static_cast<size_t>(s)].used = true;
  return s;
}

int PhysicsWorld::Impl::AllocJoint() {
  int s;
  if (!freeJoints.empty()) {
    s = freeJoints.back();
    freeJoints.pop_back();
  } else {
    s = static_cast<int>(joints.size());
    joints.emplace_back();
  }
  joints[static_cast<size_t>(s)] = JointSlot{};
  joints[static_cast<size_t>(s)].used = true;
  return s;
}

// The record is made when the first collider names this body as its owner. A null `sim` therefore
// means that the body has had no collider, and code reaching a body by other ways has to test for
// it.
PhysicsWorld::Impl::BodySim& PhysicsWorld::Impl::SimOf(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  if (!slot.sim) slot.sim = std::make_unique<BodySim>();
  return *slot.sim;
}

// Keys are body addresses that are compared but not dereferenced. The sorted flag is dropped only
// when a key arrives out of order: 10, 20, 20 stays sorted, a following 15 does not. A joint may
// be entered twice; the queued flag in MarkJoint absorbs the repeat.
void PhysicsWorld::Impl::AddWaiting(const void* rb, int joint) {
  if (!waitingJoints.empty() && waitingJoints.back().body > rb) waitingSorted = false;
  waitingJoints.push_back({rb, joint});
}

// Hands over the joints waiting for `rb` and marks their entries as taken by setting the joint to
// -1. Sorting is put off until a lookup needs it, so a run of additions costs one sort.
void PhysicsWorld::Impl::TakeWaiting(const void* rb, std::vector<int>& out) {
  if (waitingJoints.empty()) return;
  auto less = [](const WaitingJoint& a, const WaitingJoint& b) { return a.body < b.body; };
  if (!waitingSorted) {
    std::stable_sort(waitingJoints.begin(), waitingJoints.end(), less);
    waitingSorted = true;
  }
  auto [first, last] =
      std::equal_range(waitingJoints.begin(), waitingJoints.end(), WaitingJoint{rb, -1}, less);
  for (auto it = first; it != last; ++it) {
    if (it->joint < 0) continue;
    out.push_back(it->joint);
    it->joint = -1;
    ++waitingTaken;
  }
  // Taken entries stay in place (the list stays sorted) until they are half of it.
  if (waitingTaken * 2 > waitingJoints.size()) {
    // With 10 entries, the sixth one taken sets this off. erase_if keeps the order of the
    // remaining entries, so the sorted flag still holds.
    std::erase_if(waitingJoints, [](const WaitingJoint& w) { return w.joint < 0; });
    waitingTaken = 0;
  }
}

// [register] -------------------------------------------------------------------------------------

int PhysicsWorld::Impl::RegisterCollider(Collider* c) {
  // Only records and queues the collider; its shape and Bullet objects are made by the next Flush.
  // Sessions are handed out in rising order and are what pairs are keyed by, so a reused slot
  // index is not mistaken for its former collider.
  const int s = AllocCollider();
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  slot.collider = Ref<Collider>(c);
  slot.session = nextSession++;
  c->session_ = slot.session;
  MarkCollider(s);
  return s;
}

// Just empties the reference. The slot is freed later by RebuildCollider, after it has been taken
// out of the Bullet world or its body, so the index cannot be reused while something still points
// at it.
void PhysicsWorld::Impl::UnregisterCollider(int s) {
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  slot.collider.reset();
  // Its pairs are dropped without notifications: Live() fails for this session from now on.
  MarkCollider(s);
}

// With `shape` false the collider is still rebuilt, which renews its role, owner and offset, but
// the present shape is kept as long as the scale is the same.
void PhysicsWorld::Impl::ColliderChanged(int s, bool shape) {
  if (shape) colliders[static_cast<size_t>(s)].shapeDirty = true;
  MarkCollider(s);
}

// Pairs recorded under the old number stop being Live, so they end without a notification. If the
// colliders still touch in the next step, the pair has a new key and is reported as begun.
void PhysicsWorld::Impl::RenewSession(int s) {
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  slot.session = nextSession++;
  if (Collider* c = slot.collider.get()) c->session_ = slot.session;
  MarkCollider(s);
}

int PhysicsWorld::Impl::RegisterBody(Rigidbody* rb) {
  const int s = AllocBody();
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  slot.rb = Ref<Rigidbody>(rb);
  slot.object = rb->gameObject();
  rb->slot_ = s;
  // Colliders below it may now belong to it, and bodies below it to its figure.
  MarkSubtree(rb->gameObject());
  // MarkSubtree passes over a body whose `physics_` is not set, so the body itself is queued
  // explicitly. A double mark does no harm because of the queued flag.
  MarkBody(s);
  return s;
}

// The velocities are copied to the component while the reference and the Bullet body are both at
// hand. The Bullet body stays in the world until the next flush, which is why SyncBody,
// ApplyPending and WriteBack test `slot.rb` first. With `walk` false the subtree is not queued
// here.
void PhysicsWorld::Impl::UnregisterBody(int s, Rigidbody* rb, bool walk) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  GameObject* o = slot.object;
  if (rb && slot.inWorld && slot.sim->body && !slot.kinematic) {
    rb->velocity_ = FromBt(slot.sim->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(slot.sim->body->getAngularVelocity());
  }
  slot.rb.reset();
  slot.object = nullptr;
  MarkBody(s);
  // Its colliders go to the next body above or become static; bodies below change figure.
  if (o && walk) MarkSubtree(o);
}

// Plain property changes are applied in place, which spares taking the body and its joints apart.
// A body already queued is left to RebuildBody, which applies the properties too. Changes that
// decide the collision group or the list a body is on need `rebuild`, since ApplyProperties does
// not touch those.
void PhysicsWorld::Impl::BodyChanged(int s, bool rebuild) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  if (!rebuild && slot.inWorld && !slot.queued) {
    ApplyProperties(s);
    slot.sim->body->activate(true);
    return;
  }
  MarkBody(s);
}

int PhysicsWorld::Impl::RegisterJoint(Joint* j) {
  const int s = AllocJoint();
  joints[static_cast<size_t>(s)].joint = Ref<Joint>(j);
  MarkJoint(s);
  return s;
}

void PhysicsWorld::Impl::UnregisterJoint(int s) {
  joints[static_cast<size_t>(s)].joint.reset();
  MarkJoint(s);
}

// Dropping the frames makes RebuildJoint derive them from the current poses. A rebuild that a body
// causes keeps them, so the joint's rest pose survives it.
void PhysicsWorld::Impl::JointChanged(int s) {
  joints[static_cast<size_t>(s)].frames.reset();
  MarkJoint(s);
}

// Everything applied to a body between two steps gathers in one entry, found through the index in
// its slot. ApplyPending resets that index when it empties the list.
PhysicsWorld::Impl::PendingForces& PhysicsWorld::Impl::PendingOf(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  if (slot.pending < 0) {
    slot.pending = static_cast<int>(pending.size());
    pending.push_back({s, {}, {}, {}, {}});
  }
  return pending[static_cast<size_t>(slot.pending)];
}

// [structure] ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::MarkCollider(int s) {
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  dirty = true;
  // Keeps each index in the list at most once. Flush clears the flag just before rebuilding, so
  // work done during the rebuild can queue the same slot again.
  if (slot.queued) return;
  slot.queued = true;
  dirtyColliders.push_back(s);
}

void PhysicsWorld::Impl::MarkBody(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  dirty = true;
  if (slot.queued) return;
  slot.queued = true;
  dirtyBodies.push_back(s);
}

void PhysicsWorld::Impl::MarkJoint(int s) {
  JointSlot& slot = joints[static_cast<size_t>(s)];
  dirty = true;
  if (slot.queued) return;
  slot.queued = true;
  dirtyJoints.push_back(s);
}

// Takes in `o` itself and everything below it. Joints are not marked here because rebuilding a
// body queues the joints attached to it.
void PhysicsWorld::Impl::MarkSubtree(GameObject* o) {
  for (const auto& c : o->components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get())) {
      if (col->slot_ >= 0 && col->physics_) MarkCollider(col->slot_);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
      if (rb->slot_ >= 0 && rb->physics_) MarkBody(rb->slot_);
    }
  }
  for (int i = 0; i < o->childCount(); ++i) MarkSubtree(o->GetChild(i));
}

// A doomed body is passed over, so its colliders already resolve to the next body above.
int PhysicsWorld::Impl::BodySlotOn(const GameObject* o) {
  for (const auto& c : o->components())
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
      if (rb->slot_ >= 0 && rb->physics_ && !rb->doomed()) return rb->slot_;
  return -1;
}

int PhysicsWorld::Impl::OwnerOf(const GameObject* o) const {
  for (const GameObject* p = o; p; p = p->parent()) {
    const int s = BodySlotOn(p);
    if (s >= 0) return s;
  }
  return -1;
}

// The topmost body decides, and the +1 keeps 0 free for "no figure". If a body in slot 4 has
// another in slot 7 below it, both get figure 5; a body at slot 0 with none above gets 1.
int PhysicsWorld::Impl::FigureOf(const GameObject* o) const {
  int top = -1;
  for (const GameObject* p = o; p; p = p->parent()) {
    const int s = BodySlotOn(p);
    if (s >= 0) top = s;
  }
  return top + 1;
}

void PhysicsWorld::Impl::Flush() {
  // Colliders first (they tell bodies what to hold), then bodies, then joints; a rebuild may
  // queue more work, so go round until nothing is left.
  for (int round = 0; dirty && round < 16; ++round) {
    // Cleared before the work starts so that a mark made by a rebuild raises it again. Swapping
    // the lists into `work` likewise keeps new marks out of the loop that is running. If 16 rounds
    // do not settle everything, the flag stays set for the next call.
    dirty = false;
    std::vector<int> work;
    work.swap(dirtyColliders);
    for (int s : work) {
      colliders[static_cast<size_t>(s)].queued = false;
      RebuildCollider(s);
    }
    work.clear();
    work.swap(dirtyBodies);
    for (int s : work) {
      bodies[static_cast<size_t>(s)].queued = false;
      RebuildBody(s);
    }
    // Joints wait until no collider or body is queued, because a constraint needs both of its
    // bodies in the world and their centres of mass settled.
    if (!dirtyColliders.empty() || !dirtyBodies.empty()) {
      dirty = true;
      continue;
    }
    work.clear();
    work.swap(dirtyJoints);
    // Sorting by slot makes the order in which constraints join the solver independent of the
    // order in which joints were marked.
    std::sort(work.begin(), work.end());
    for (int s : work) {
      joints[static_cast<size_t>(s)].queued = false;
      RebuildJoint(s);
    }
    dirty = !dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty();
  }
  // Bullet bodies hold raw pointers to their shapes, so replaced shapes and compounds are kept
  // here until the rounds have given those bodies new ones.
  graveyard.clear();
}

// Colliders with the same kind and final dimensions share one Bullet shape, so a returned shape
// must not be altered in place. The cache holds weak references: a shape dies with its last
// holder. `volume` and `minHalf` are filled in on a cache hit too.
std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::ShapeFor(const Collider::Shape& s,
                                                               const Vec3& scale, float& volume,
                                                               float& minHalf) {
  using physics_detail::ShapeKey;
  const Vec3 a = glm::abs(scale);
  constexpr float kMin = 1e-4f;
  constexpr float kPi = 3.14159265358979f;
  ShapeKey key;
  float dims[3] = {0, 0, 0};
  switch (s.kind) {
    case Collider::Shape::Kind::Box: {
      // Size 1 x 2 x 4 at scale 2 gives half extents 1, 2, 4, volume 64 and `minHalf` 1. The lower
      // bound keeps a flat box from having no thickness or volume.
      const Vec3 he = glm::max(glm::abs(s.size) * a * 0.5f, Vec3(kMin));
      volume = 8.0f * he.x * he.y * he.z;
      minHalf = std::min({he.x, he.y, he.z});
      key.kind = ShapeKey::Kind::Box;
      dims[0] = he.x;
      dims[1] = he.y;
      dims[2] = he.z;
      break;
    }
    case Collider::Shape::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 under scale (1,
      // 3, 2) becomes 1.5.
      const float r = std::max(std::abs(s.size.x) * std::max({a.x, a.y, a.z}), kMin);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      minHalf = r;
      key.kind = ShapeKey::Kind::Sphere;
      dims[0] = r;
      break;
    }
    case Collider::Shape::Kind::Capsule: {
      const int k = std::clamp(s.axis, 0, 2);
      float radial = 0;
      for (int i = 0; i < 3; ++i)
        if (i != k) radial = std::max(radial, a[i]);
      // The radius takes the larger scale of the two axes across the capsule, the height the scale
      // along it.
      const float r = std::max(std::abs(s.size.x) * radial, kMin);
      const float h = std::abs(s.size.y) * a[k];
      // The given height includes both round ends, while Bullet wants only the straight part
      // between them. Radius 0.5 and height 2 leave 1; height 0.8 leaves 0, which amounts to a
      // sphere.
      const float cylinder = std::max(h - 2.0f * r, 0.0f);
      volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      minHalf = r;
      key.kind = k == 0   ? ShapeKey::Kind::CapsuleX
                 : k == 2 ? ShapeKey::Kind::CapsuleZ
                          : ShapeKey::Kind::CapsuleY;
      dims[0] = r;
      dims[1] = cylinder;
      break;
    }
  }
  // Dimensions are compared by their exact bits, so sizes that differ by the smallest rounding get
  // separate shapes.
  for (int i = 0; i < 3; ++i) key.size[i] = std::bit_cast<uint32_t>(dims[i]);

  // The lookup creates an empty entry when there is none, so a first use and an expired shape both
  // fall through to the creation below.
  std::weak_ptr<btCollisionShape>& entry = shapes[key];
  if (std::shared_ptr<btCollisionShape> shape = entry.lock()) return shape;
  std::shared_ptr<btCollisionShape> shape;
  switch (key.kind) {
    case ShapeKey::Kind::Box:
      shape.reset(new btBoxShape(btVector3(dims[0], dims[1], dims[2])));
      break;
    case ShapeKey::Kind::Sphere:
      shape.reset(new btSphereShape(dims[0]));
      break;
    case ShapeKey::Kind::CapsuleX:
      shape.reset(new btCapsuleShapeX(dims[0], dims[1]));
      break;
    case ShapeKey::Kind::CapsuleY:
      shape.reset(new btCapsuleShape(dims[0], dims[1]));
      break;
    case ShapeKey::Kind::CapsuleZ:
      shape.reset(new btCapsuleShapeZ(dims[0], dims[1]));
      break;
  }
  entry = shape;
  // Expired entries are swept only after the table has grown well past what the last sweep left:
  // with 100 left, the next sweep comes at 265 entries. The new entry is stored before this point
  // and so survives it.
  if (shapes.size() > 2 * shapesSwept + 64) {
    std::erase_if(shapes, [](const auto& e) { return e.second.expired(); });
    shapesSwept = shapes.size();
  }
  return shape;
}

// Undoes what RebuildCollider did for the slot's present role, so it has to run while `role` and
// `owner` still hold the old values. The collision object itself is kept for reuse.
void PhysicsWorld::Impl::DetachCollider(int s) {
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  switch (slot.role) {
    case ColliderSlot::Role::BodyChild:
      if (slot.owner >= 0) {
        EraseValue(SimOf(slot.owner).solids, s);
        MarkBody(slot.owner);
      }
      break;
    case ColliderSlot::Role::Trigger:
      if (slot.owner >= 0) EraseValue(SimOf(slot.owner).triggers, s);
      world->removeCollisionObject(slot.object.get());
      ListRemove(triggers, colliders, s);
      break;
    case ColliderSlot::Role::Static:
      world->removeCollisionObject(slot.object.get());
      ListRemove(statics, colliders, s);
      break;
    case ColliderSlot::Role::None:
      break;
  }
  slot.role = ColliderSlot::Role::None;
  slot.owner = -1;
}

// Detaches first and then works everything out afresh, so it gives the same result however often a
// collider is queued. A solid collider under a body becomes part of that body's shape; the others
// get a collision object of their own.
void PhysicsWorld::Impl::RebuildCollider(int s) {
  DetachCollider(s);
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  Collider* c = slot.collider.get();
  if (!c || !c->physics_) {
    // Gone: keep the shape alive until every body that held it has been rebuilt.
    if (slot.shape) graveyard.push_back(std::move(slot.shape));
    if (c) c->slot_ = -1;
    slot = ColliderSlot{};
    freeColliders.push_back(s);
    return;
  }
  GameObject* o = c->gameObject();
  const Vec3 scale = o->transform().lossyScale();
  if (slot.shapeDirty || !slot.shape || !SameScale(scale, slot.scale)) {
    if (slot.shape) graveyard.push_back(std::move(slot.shape));
    slot.shape = ShapeFor(c->shape(), scale, slot.volume, slot.minHalfExtent);
    slot.scale = scale;
    slot.shapeDirty = false;
  }
  // Scaled here but not rotated; multiplying by the pose does that. Centre (0, 1, 0) at scale 2
  // gives (0, 2, 0), and an object at x = 5 turned 90 degrees about Z then has its shape centred
  // at x = 3.
  slot.centerOffset = ToBt(c->center() * scale);
  slot.depth = DepthOf(o);
  slot.owner = OwnerOf(o);

  if (!c->isTrigger() && slot.owner >= 0) {
    slot.role = ColliderSlot::Role::BodyChild;
    SimOf(slot.owner).solids.push_back(s);
    MarkBody(slot.owner);
    return;
  }

  // Its own Bullet object: a static collider or a trigger.
  if (!slot.object) slot.object = std::make_unique<btCollisionObject>();
  btCollisionObject* obj = slot.object.get();
  obj->setCollisionShape(slot.shape.get());
  btTransform pose = WorldPose(o->transform());
  pose.setOrigin(pose * slot.centerOffset);
  obj->setWorldTransform(pose);
  obj->setInterpolationWorldTransform(pose);
  // Bullet hands back only its own objects, so the way home is stored in the user indices: the
  // kind in the first, the slot in the second, the figure in the third. ColliderOf and
  // SweepTriggers read them.
  obj->setUserIndex2(s);
  slot.stamp = o->transform().WorldStamp();
  int group, mask;
  if (c->isTrigger()) {
    slot.role = ColliderSlot::Role::Trigger;
    // Static, because SyncOwnObject moves triggers and the solver must not; without contact
    // response, so that overlaps still produce contact points but push nothing.
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->setUserIndex(kKindTrigger);
    if (slot.owner >= 0) {
      obj->setUserIndex3(FigureOf(bodies[static_cast<size_t>(slot.owner)].object));
      SimOf(slot.owner).triggers.push_back(s);
      group = kGroupBodyTrigger;
      mask = kMaskBodyTrigger;
    } else {
      obj->setUserIndex3(0);
      group = kGroupTrigger;
      mask = kMaskTrigger;
    }
    ListAdd(triggers, colliders, s);
  } else {
    slot.role = ColliderSlot::Role::Static;
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    obj->setUserIndex(kKindStatic);
    obj->setUserIndex3(0);
    group = kGroupStatic;
    mask = kMaskStatic;
    ListAdd(statics, colliders, s);
  }
  world->addCollisionObject(obj, group, mask);
  // Awake for its first step so that it pairs with sleeping bodies too.
  obj->forceActivationState(ISLAND_SLEEPING);
  // WakeStatic ignores an object that is already active. The forced sleep above lets it enter this
  // one in `woken`, from where SleepStatics puts it back to sleep after the step.
  WakeStatic(s);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  if (!slot.sim) return;  // never had a collider: never in the world, no constraint
  BodySim& sim = *slot.sim;
  // Constraints go before their bodies; they are made again once both are back.
  std::vector<int> js;
  // Taken into a local list because RemoveConstraint erases from the body's own `joints` while
  // this loop runs.
  js.swap(sim.joints);
  for (int j : js) {
    RemoveConstraint(j);
    MarkJoint(j);
  }
  if (!slot.inWorld) return;
  if (Rigidbody* rb = slot.rb.get()) {
    // The velocity is parked in the component, from where RebuildBody restores it. A kinematic
    // body's Bullet velocity only reflects how it was moved, so zero is stored in its place.
    rb->velocity_ = slot.kinematic ? Vec3(0.0f) : FromBt(sim.body->getLinearVelocity());
    rb->angularVelocity_ = slot.kinematic ? Vec3(0.0f) : FromBt(sim.body->getAngularVelocity());
  }
  world->removeRigidBody(sim.body.get());
  slot.inWorld = false;
  if (sim.listIndex >= 0) {
    // `kinematic` still describes how the body was added, since RebuildBody updates it after this
    // call; that is what selects the right list.
    if (slot.kinematic)
      ListRemove(kinematics, bodies, s);
    else
      ListRemove(dynamics, bodies, s);
  }
  if (sim.continuous) EraseValue(continuousBodies, s);
  sim.continuous = false;
}

// The body leaves the world before anything about it changes and goes back in at the end, with its
// shape, properties, pose and velocity set in that order. Its joints are taken apart on the way
// out and queued again.
void PhysicsWorld::Impl::RebuildBody(int s) {
  RemoveBodyFromWorld(s);
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  Rigidbody* rb = slot.rb.get();
  if (!rb || !rb->physics_) {
    // Gone: whatever still points at it goes back to be resolved again.
    if (slot.sim) {
      // The role is cleared so that the coming DetachCollider does not look for the collider in a
      // record that is about to vanish. Triggers below keep their role, because their own object
      // is still in the world and has to be removed.
      for (int c : slot.sim->solids) {
        colliders[static_cast<size_t>(c)].role = ColliderSlot::Role::None;
        colliders[static_cast<size_t>(c)].owner = -1;
        MarkCollider(c);
      }
      for (int c : slot.sim->triggers) {
        ColliderSlot& t = colliders[static_cast<size_t>(c)];
        t.owner = -1;
        MarkCollider(c);
      }
    }
    // The slot may be given to another body before the next step; cutting the entry loose keeps it
    // from receiving these forces.
    if (slot.pending >= 0) pending[static_cast<size_t>(slot.pending)].body = -1;
    if (rb) rb->slot_ = -1;
    slot = BodySlot{};
    freeBodies.push_back(s);
    return;
  }
  GameObject* o = slot.object;
  const int figure = FigureOf(o);
  // Triggers carry the figure number in their own collision object, so they are rebuilt when it
  // changes. Solid colliders need nothing: theirs is on the body.
  if (figure != slot.figure) {
    slot.figure = figure;
    if (slot.sim)
      for (int t : slot.sim->triggers) MarkCollider(t);
  }
  slot.depth = DepthOf(o);
  slot.kinematic = rb->isKinematic();
  // Takes no part without a collider.
  if (!slot.sim || (slot.sim->solids.empty() && slot.sim->triggers.empty())) return;
  BodySim& sim = *slot.sim;

  // Shape: the collider's own when it is the only one and sits on the body's object; else a
  // compound around the centre of mass.
  if (sim.compound) {
    graveyard.push_back(std::move(sim.compound));
  }
  btCollisionShape* shape = nullptr;
  sim.offObjectChildren = false;
  sim.ccdRadius = 0;
  // A body with triggers only still enters the world, so that it can move and carry them. It gets
  // the placeholder shape, no contact response and an empty collision group.
  if (sim.solids.empty()) {
    shape = &placeholder;
    sim.com = Vec3(0.0f);
    sim.ccdRadius = 0.1f;
  } else if (sim.solids.size() == 1 &&
             colliders[static_cast<size_t>(sim.solids[0])].collider->gameObject() == o) {
    ColliderSlot& c = colliders[static_cast<size_t>(sim.solids[0])];
    shape = c.shape.get();
    sim.com = FromBt(c.centerOffset);
    sim.ccdRadius = c.minHalfExtent;
  } else {
    // The centre of mass is the mean of the collider centres weighted by volume: volumes 1 and 3
    // at x = 0 and x = 4 put it at x = 3, and the children then sit at -3 and +1.
    const btTransform inv = WorldPose(o->transform()).inverse();
    std::vector<btTransform> locals;
    locals.reserve(sim.solids.size());
    btVector3 weighted(0, 0, 0);
    float total = 0;
    sim.ccdRadius = 1e9f;
    for (int cs : sim.solids) {
      ColliderSlot& c = colliders[static_cast<size_t>(cs)];
      GameObject* co = c.collider->gameObject();
      btTransform local = inv * WorldPose(co->transform());
      local.setOrigin(local * c.centerOffset);
      locals.push_back(local);
      // The lower bound keeps `total` above zero for the division that follows.
      const float v = std::max(c.volume, 1e-9f);
      weighted += local.getOrigin() * v;
      total += v;
      sim.ccdRadius = std::min(sim.ccdRadius, c.minHalfExtent);
      if (co != o) {
        sim.offObjectChildren = true;
        c.relStamp = RelativeStamp(co, o);
      }
    }
    const btVector3 com = weighted / total;
    sim.com = FromBt(com);
    // Children are added in the order of `solids`, so child i of the compound is solids[i].
    // ColliderOf relies on that to turn a contact's child index into a collider.
    sim.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(sim.solids.size()));
    for (size_t i = 0; i < sim.solids.size(); ++i) {
      btTransform child = locals[i];
      child.setOrigin(child.getOrigin() - com);
      sim.compound->addChildShape(child, colliders[static_cast<size_t>(sim.solids[i])].shape.get());
    }
    shape = sim.compound.get();
  }
  sim.scale = o->transform().lossyScale();

  if (!sim.body) {
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, shape);
    sim.body = std::make_unique<btRigidBody>(info);
  } else {
    sim.body->setCollisionShape(shape);
  }
  btRigidBody* body = sim.body.get();
  body->setUserIndex(kKindBody);
  body->setUserIndex2(s);
  body->setUserIndex3(slot.figure);
  // Comes after the shape is set, because the inertia is computed from it, and before the
  // velocities, which are multiplied by the axis factors it sets.
  ApplyProperties(s);

  btTransform pose = WorldPose(o->transform());
  // Bullet puts a body's origin at its centre of mass. An object at x = 10 with `com` at x = 3 and
  // no rotation has its body at x = 13; WriteBack takes the offset off again.
  pose.setOrigin(pose * ToBt(sim.com));
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  if (slot.kinematic) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body->setLinearVelocity(ToBt(rb->velocity_) * body->getLinearFactor());
    body->setAngularVelocity(ToBt(rb->angularVelocity_) * body->getAngularFactor());
  }
  body->setInterpolationLinearVelocity(body->getLinearVelocity());
  body->setInterpolationAngularVelocity(body->getAngularVelocity());

  int group, mask;
  if (sim.solids.empty()) {
    group = 0;
    mask = 0;
  } else if (slot.kinematic) {
    group = kGroupKinematic;
    mask = kMaskKinematic;
  } else {
    group = kGroupDynamic;
    mask = kMaskDynamic;
  }
  world->addRigidBody(body, group, mask);
  body->forceActivationState(ACTIVE_TAG);
  body->activate(true);
  slot.inWorld = true;
  // Records the pose just used, so the next SyncBody does not take it for a move from outside.
  sim.stamp = o->transform().WorldStamp();
  if (slot.kinematic) {
    ListAdd(kinematics, bodies, s);
  } else {
    ListAdd(dynamics, bodies, s);
    // The new body was added at the end of the list, whatever its depth; WriteBack sorts before it
    // next uses the order.
    dynamicsOrderDirty = true;
    if (rb->collisionDetectionMode() == CollisionDetectionMode::Continuous && !sim.solids.empty()) {
      sim.continuous = true;
      continuousBodies.push_back(s);
    }
  }

  // Joints on its object, and joints elsewhere that waited for it.
  for (Joint* j : o->GetComponents<Joint>())
    if (j->slot_ >= 0 && j->physics_) MarkJoint(j->slot_);
  std::vector<int> waited;
  TakeWaiting(rb, waited);
  for (int j : waited)
    if (joints[static_cast<size_t>(j)].used) MarkJoint(j);
}

// Works on the existing Bullet body, in or out of the world, and does nothing if there is none.
// The collision shape has to be set already.
void PhysicsWorld::Impl::ApplyProperties(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  Rigidbody* rb = slot.rb.get();
  if (!rb || !slot.sim || !slot.sim->body) return;
  BodySim& sim = *slot.sim;
  btRigidBody* body = sim.body.get();
  const RigidbodyConstraints c = rb->constraints();
  const btVector3 linear(Has(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                         Has(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                         Has(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f);
  const btVector3 angular(Has(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                          Has(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                          Has(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f);
  slot.frozenAll = Has(c, RigidbodyConstraints::FreezeAll);
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (sim.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (rb->isKinematic()) {
    body->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    // Bullet takes zero mass to mean immovable, so a dynamic body is given at least a tiny one.
    const float mass = std::max(rb->mass(), 1e-6f);
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
  }
  // setMassProps marks massless bodies static; ours are kinematic or dynamic, never static.
  body->setCollisionFlags(flags);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  body->updateInertiaTensor();
  // A frozen axis stops at once: Bullet's factors scale forces, not the velocity already there.
  body->setLinearVelocity(body->getLinearVelocity() * linear);
  body->setAngularVelocity(body->getAngularVelocity() * angular);
  // Bullet multiplies the velocity by (1 - damping)^dt, so this conversion yields exp(-drag * dt).
  // Drag 1 becomes a damping of about 0.632, leaving about 0.368 of the speed after one second.
  // Negative drag counts as none.
  body->setDamping(1.0f - std::exp(-std::max(rb->drag(), 0.0f)),
                   1.0f - std::exp(-std::max(rb->angularDrag(), 0.0f)));
  if (rb->useGravity()) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(gravity);
  } else {
    // The flag is needed as well as the zero vector, because Bullet gives the world's gravity to a
    // body without it when the body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  // Bullet's own thresholds (m/s, rad/s): slower than that for two seconds, a body sleeps.
  body->setSleepingThresholds(0.8f, 1.0f);
  // Bullet sweeps the body only in steps where it moves farther than the threshold. With a
  // smallest half extent of 0.5, that is more than 0.5 in one step, using a sphere of radius 0.45.
  if (rb->collisionDetectionMode() == CollisionDetectionMode::Continuous && sim.ccdRadius > 0) {
    body->setCcdMotionThreshold(sim.ccdRadius);
    body->setCcdSweptSphereRadius(sim.ccdRadius * 0.9f);
  } else {
    body->setCcdMotionThreshold(0);
    body->setCcdSweptSphereRadius(0);
  }
}

// Does nothing for a joint without a constraint. The joint is struck from the lists of both
// bodies, while its frames stay for the next build.
void PhysicsWorld::Impl::RemoveConstraint(int j) {
  JointSlot& js = joints[static_cast<size_t>(j)];
  if (!js.constraint) return;
  world->removeConstraint(js.constraint.get());
  js.constraint.reset();
  --activeJoints;
  for (int b : {js.bodyA, js.bodyB})
    if (b >= 0 && bodies[static_cast<size_t>(b)].sim)
      EraseValue(bodies[static_cast<size_t>(b)].sim->joints, j);
  js.bodyA = js.bodyB = -1;
}

// Builds the constraint only when both bodies are in the world. Otherwise the joint is entered as
// waiting for one of them, its own body first, and RebuildBody queues it again when that body
// arrives.
void PhysicsWorld::Impl::RebuildJoint(int j) {
  RemoveConstraint(j);
  JointSlot& js = joints[static_cast<size_t>(j)];
  Joint* joint = js.joint.get();
  if (!joint || !joint->physics_) {
    if (joint) joint->slot_ = -1;
    js = JointSlot{};
    freeJoints.push_back(j);
    return;
  }
  Rigidbody* own = joint->GetComponent<Rigidbody>();
  Rigidbody* other = joint->connectedBody();
  auto simulated = [&](Rigidbody* rb) {
    return rb && rb->slot_ >= 0 && rb->physics_ && bodies[static_cast<size_t>(rb->slot_)].inWorld;
  };
  if (!simulated(own)) {
    if (own) AddWaiting(own, j);
    return;
  }
  if (other == own) {
    log::Warning("Joint on \"" + joint->gameObject()->name() + "\" is connected to its own body");
    return;
  }
  if (other && !simulated(other)) {
    AddWaiting(other, j);
    return;
  }
  // Both are in the world, so both have their simulation records.
  BodySim& a = *bodies[static_cast<size_t>(own->slot_)].sim;
  BodySim* b = other ? bodies[static_cast<size_t>(other->slot_)].sim.get() : nullptr;

  // The frames are taken from the poses at the first build and kept, so a body that is rebuilt
  // after moving does not change what the joint regards as its rest position.
  if (!js.frames) {
    // The joint's frame: origin at the anchor, X along the axis (the twist axis; Bullet's hinge
    // turns about Z, so the hinge frame is turned to put the axis there).
    const Transform& ta = own->transform();
    Vec3 x = joint->axis();
    if (glm::dot(x, x) < 1e-12f) x = Vec3(1, 0, 0);
    x = glm::normalize(x);
    Vec3 y(0, 1, 0);
    if (auto* cone = dynamic_cast<ConeTwistJoint*>(joint)) y = cone->swingAxis;
    y -= x * glm::dot(x, y);
    // The wanted Y runs along X and leaves nothing after the projection, so another axis is
    // picked: world Y, or Z when X is itself close to Y. For X = (0, 1, 0) this gives Y = (0, 0,
    // 1) and Z = (1, 0, 0).
    if (glm::dot(y, y) < 1e-8f) {
      y = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
      y = glm::normalize(y - x * glm::dot(x, y));
    } else {
      y = glm::normalize(y);
    }
    Vec3 z = glm::cross(x, y);
    btMatrix3x3 basis;
    if (dynamic_cast<HingeJoint*>(joint)) {
      // Columns: (y, z, x) so that the frame's Z is the hinge axis.
      basis = btMatrix3x3(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    } else {
      basis = btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    }
    const btTransform poseA = WorldPose(ta);
    const btVector3 anchorWorld = ToBt(ta.TransformPoint(joint->anchor()));
    btTransform inA;
    inA.setBasis(basis);
    // TransformPoint applies the object's scale and the rigid inverse does not remove it, so the
    // anchor ends up in unscaled units: anchor x = 1 on an object of scale 2 lies at 2.
    inA.setOrigin(poseA.inverse() * anchorWorld);
    const btTransform worldFrame = poseA * inA;
    js.frames = std::make_unique<JointFrames>();
    js.frames->inA = inA;
    // Without a connected body the second frame is simply the world frame of the joint.
    js.frames->inB = b ? WorldPose(other->transform()).inverse() * worldFrame : worldFrame;
  }
  // The kept frames are relative to the objects, while Bullet measures from the centre of mass.
  // The offset is applied at each build because a body's centre of mass can change when its
  // colliders do.
  btTransform frameA = js.frames->inA;
  frameA.setOrigin(frameA.getOrigin() - ToBt(a.com));
  btTransform frameB = js.frames->inB;
  if (b) frameB.setOrigin(frameB.getOrigin() - ToBt(b->com));

  constexpr float kDeg = 3.14159265358979f / 180.0f;
  std::unique_ptr<btTypedConstraint> c;
  if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
    std::unique_ptr<btHingeConstraint> h =
        b ? std::make_unique<btHingeConstraint>(*a.body, *b->body, frameA, frameB)
          : std::make_unique<btHingeConstraint>(*a.body, frameA);
    if (hinge->useLimits) h->setLimit(hinge->minAngle * kDeg, hinge->maxAngle * kDeg);
    c = std::move(h);
  } else if (auto* cone = dynamic_cast<ConeTwistJoint*>(joint)) {
    std::unique_ptr<btConeTwistConstraint> ct =
        b ? std::make_unique<btConeTwistConstraint>(*a.body, *b->body, frameA, frameB)
          : std::make_unique<btConeTwistConstraint>(*a.body, frameA);
    ct->setLimit(std::max(cone->swingLimit1, 0.0f) * kDeg, std::max(cone->swingLimit2, 0.0f) * kDeg,
                 std::max(cone->twistLimit, 0.0f) * kDeg);
    c = std::move(ct);
  } else {
    return;  // a plain Joint has no behaviour of its own
  }
  world->addConstraint(c.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
  js.constraint = std::move(c);
  // These indices and the two `joints` lists must agree: RemoveConstraint follows them from joint
  // to body, RemoveBodyFromWorld from body to joint.
  js.bodyA = own->slot_;
  js.bodyB = other ? other->slot_ : -1;
  a.joints.push_back(j);
  if (b) b->joints.push_back(j);
  a.body->activate(true);
  if (b) b->body->activate(true);
  ++activeJoints;
}

// [step] -----------------------------------------------------------------------------------------

void PhysicsWorld::Impl::WakeStatic(int s) {
  btCollisionObject* obj = colliders[static_cast<size_t>(s)].object.get();
  // Bullet's dispatcher skips a pair in which both objects are inactive, so a moved static must be
  // active for sleeping bodies to notice it. The early return also keeps each slot in `woken` at
  // most once.
  if (!obj || obj->getActivationState() == ACTIVE_TAG) return;
  obj->forceActivationState(ACTIVE_TAG);
  woken.push_back(s);
}

// The role is checked because a slot may have been freed or become part of a body since it was
// woken.
void PhysicsWorld::Impl::SleepStatics() {
  for (int s : woken) {
    ColliderSlot& c = colliders[static_cast<size_t>(s)];
    if (c.object && (c.role == ColliderSlot::Role::Static || c.role == ColliderSlot::Role::Trigger))
      c.object->forceActivationState(ISLAND_SLEEPING);
  }
  woken.clear();
}

void PhysicsWorld::Impl::SyncChildren(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  BodySim& sim = *slot.sim;
  if (!sim.compound) return;
  for (int cs : sim.solids) {
    ColliderSlot& c = colliders[static_cast<size_t>(cs)];
    Collider* col = c.collider.get();
    if (!col) continue;
    GameObject* co = col->gameObject();
    if (co == slot.object) continue;
    const uint64_t rel = RelativeStamp(co, slot.object);
    // The stamp leaves out the body's own object, so only movement inside the body shows. Marking
    // the collider is enough, since detaching it queues its body.
    if (rel == c.relStamp) continue;
    // Moved inside its body (or moved elsewhere in the tree): rebuild the body around it.
    c.relStamp = rel;
    MarkCollider(cs);
  }
}

// Carries moves made through the transform over to Bullet. Structural changes are only marked here
// and handled by the flush at the end of SyncPoses.
void PhysicsWorld::Impl::SyncBody(int s) {
  BodySlot& slot = bodies[static_cast<size_t>(s)];
  if (!slot.rb) return;
  BodySim& sim = *slot.sim;
  if (sim.offObjectChildren) SyncChildren(s);
  const Transform& t = slot.object->transform();
  const uint64_t stamp = t.WorldStamp();
  // WriteBack stores the stamp after writing, so a body's own simulated motion ends here and only
  // moves from elsewhere go on.
  if (stamp == sim.stamp) return;
  sim.stamp = stamp;
  // Re-parented or re-scaled: ownership, figure or shapes may have changed.
  if (DepthOf(slot.object) != slot.depth || !SameScale(t.lossyScale(), sim.scale)) {
    MarkSubtree(slot.object);
    return;
  }
  btTransform pose = WorldPose(t);
  pose.setOrigin(pose * ToBt(sim.com));
  btRigidBody* body = sim.body.get();
  body->setWorldTransform(pose);
  if (!slot.kinematic) {
    // Moved by code, a tween or a moving parent: the body goes where the transform says.
    body->setInterpolationWorldTransform(pose);
  }
  // Kinematic bodies keep their previous pose as the interpolation pose: Bullet derives their
  // velocity from the move.
  body->activate(true);
}

void PhysicsWorld::Impl::SyncOwnObject(int s) {
  ColliderSlot& slot = colliders[static_cast<size_t>(s)];
  Collider* c = slot.collider.get();
  if (!c) return;
  const Transform& t = c->transform();
  const uint64_t stamp = t.WorldStamp();
  if (stamp == slot.stamp) return;
  slot.stamp = stamp;
  if (DepthOf(c->gameObject()) != slot.depth || !SameScale(t.lossyScale(), slot.scale)) {
    MarkCollider(s);
    return;
  }
  btTransform pose = WorldPose(t);
  pose.setOrigin(pose * slot.centerOffset);
  slot.object->setWorldTransform(pose);
  slot.object->setInterpolationWorldTransform(pose);
  // Forced updates of all bounds are switched off in the constructor, so without this call the
  // broadphase would keep the object at its old place.
  world->updateSingleAabb(slot.object.get());
  WakeStatic(s);
}

// The loops only mark work. The lists they walk are changed by Flush alone, which is why it waits
// until all four are done.
void PhysicsWorld::Impl::SyncPoses() {
  for (int s : kinematics) SyncBody(s);
  for (int s : dynamics) SyncBody(s);
  for (int s : statics) SyncOwnObject(s);
  for (int s : triggers) SyncOwnObject(s);
  if (dirty) Flush();
}

// Runs after the flush and the pose sync, so forces reach bodies that were built in this very
// step. What was gathered for a kinematic body or one outside the world is dropped.
void PhysicsWorld::Impl::ApplyPending() {
  for (const PendingForces& f : pending) {
    if (f.body < 0) continue;  // its slot was freed
    BodySlot& slot = bodies[static_cast<size_t>(f.body)];
    slot.pending = -1;
    if (slot.inWorld && !slot.kinematic && slot.rb) {
      btRigidBody* body = slot.sim->body.get();
      body->applyCentralForce(ToBt(f.force));
      body->applyCentralImpulse(ToBt(f.impulse));
      body->applyTorque(ToBt(f.torque));
      body->applyTorqueImpulse(ToBt(f.torqueImpulse));
      body->activate(true);
    }
  }
  pending.clear();
}

void PhysicsWorld::Impl::WriteBack() {
  if (dynamicsOrderDirty) {
    // Parents before children: a child's world pose is written against its parent's new pose.
    std::stable_sort(dynamics.begin(), dynamics.end(), [this](int x, int y) {
      return bodies[static_cast<size_t>(x)].depth < bodies[static_cast<size_t>(y)].depth;
    });
    // The sort moved the entries, and ListRemove finds them by their recorded position.
    for (size_t i = 0; i < dynamics.size(); ++i)
      bodies[static_cast<size_t>(dynamics[i])].sim->listIndex = static_cast<int>(i);
    dynamicsOrderDirty = false;
  }
  written.clear();
  for (int s : dynamics) {
    BodySlot& slot = bodies[static_cast<size_t>(s)];
    // A body frozen on every axis does not move by itself; it follows its transform.
    if (!slot.rb || slot.frozenAll) continue;
    BodySim& sim = *slot.sim;
    // Written while awake, and once more in the step it fell asleep in (it still moved then).
    const bool awake = sim.body->isActive();
    if (!awake && !sim.wasAwake) continue;
    sim.wasAwake = awake;
    const btTransform& w = sim.body->getWorldTransform();
    const Quat r = FromBt(w.getRotation());
    // Takes the centre-of-mass offset off again: a body at x = 13 with `com` at x = 3 and no
    // rotation puts its object at x = 10.
    const Vec3 p = FromBt(w.getOrigin()) - r * sim.com;
    Transform& t = slot.object->transform();
    Vec3 parentPos;
    Quat parentRot;
    float parentScale;
    // With the parent's pose at hand the local pose follows directly: a parent at x = 4 with scale
    // 2 and a body at world x = 10 give local x = 3. The other branch leaves uneven scales and
    // very deep trees to the transform.
    if (ParentPose(slot.object, parentPos, parentRot, parentScale)) {
      const Quat inv = glm::inverse(parentRot);
      t.SetLocalPosition(inv * (p - parentPos) / parentScale);
      t.SetLocalRotation(inv * r);
    } else {
      t.SetPositionAndRotation(p, r);
    }
    written.push_back(s);
  }
  // A second pass, because writing a parent can change the world stamps of bodies below it. Taken
  // inside the first loop, a stamp could be out of date by the end and look like an outside move.
  for (int s : written) {
    BodySlot& slot = bodies[static_cast<size_t>(s)];
    slot.sim->stamp = slot.object->transform().WorldStamp();
  }
}

// Notifications go out last, when the poses are written and the pairs collected, so handlers see
// the finished step. Components they add, remove or change are only marked, to be handled by the
// next flush.
void PhysicsWorld::Impl::Step(float dt) {
  const auto t0 = SteadyClock::now();
  auto mark = t0;
  auto lap = [&](double& into) {
    if (!profiling) return;
    const auto now = SteadyClock::now();
    into = std::chrono::duration<double, std::micro>(now - mark).count();
    mark = now;
  };
  Flush();
  lap(profile.structure);
  SyncPoses();
  ApplyPending();
  // Notes where each awake continuous body starts, before the simulation moves it; SweepTriggers
  // later compares this with where it ended.
  sweeps.clear();
  for (int s : continuousBodies) {
    const BodySim& sim = *bodies[static_cast<size_t>(s)].sim;
    if (sim.body->isActive()) sweeps.push_back({s, sim.body->getWorldTransform().getOrigin()});
  }
  lap(profile.sync);
  // Zero substeps makes Bullet advance once by exactly `dt`, with no time carried over and no
  // interpolated poses.
  world->stepSimulation(dt, 0, dt);
  SleepStatics();
  lap(profile.simulate);
  WriteBack();
  lap(profile.writeBack);
  CollectPairs();
  lap(profile.contacts);
  Dispatch();
  lap(profile.dispatch);
  if (profiling) profile.total = MicrosSince(t0);
}

// [contacts] -------------------------------------------------------------------------------------

int PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  switch (o->getUserIndex()) {
    case kKindBody: {
      // A Bullet body exists only for a slot with a simulation record.
      const BodySim& b = *bodies[static_cast<size_t>(o->getUserIndex2())].sim;
      // A body made of triggers only has no solid collider to name. Without a compound the single
      // solid is the answer, and an index outside the compound falls back to the first.
      if (b.solids.empty()) return -1;
      if (!b.compound) return b.solids[0];
      if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return b.solids[0];
      return b.solids[static_cast<size_t>(childIndex)];
    }
    case kKindStatic:
    case kKindTrigger:
      return o->getUserIndex2();
    default:
      return -1;
  }
}

// Slot indices are reused, so the session has to match as well before a remembered pair may be
// taken to mean the same collider.
bool PhysicsWorld::Impl::Live(int slot, uint32_t session) const {
  if (slot < 0 || slot >= static_cast<int>(colliders.size())) return false;
  const ColliderSlot& c = colliders[static_cast<size_t>(slot)];
  return c.used && c.session == session && c.collider;
}

Rigidbody* PhysicsWorld::Impl::OwnerBody(int s) const {
  const int owner = colliders[static_cast<size_t>(s)].owner;
  return owner >= 0 ? bodies[static_cast<size_t>(owner)].rb.get() : nullptr;
}

// The probe is a sphere moved along the centre of mass from the start to the end of the step. What
// it finds is added to `current`, where CollectPairs merges it with the ordinary contacts.
void PhysicsWorld::Impl::SweepTriggers() {
  // Bullet's own sweep skips objects without contact response, so a fast body would jump over
  // a thin trigger: sweep each fast continuous body against the triggers along its step.
  struct Hits : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    int figure = 0;
    std::vector<int> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || o->getUserIndex() != kKindTrigger) return false;
      if (!(proxy->m_collisionFilterMask & kGroupDynamic)) return false;
      // Triggers belonging to the same figure are ignored; figure 0 exempts nothing.
      return figure == 0 || o->getUserIndex3() != figure;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      found.push_back(r.m_hitCollisionObject->getUserIndex2());
      return m_closestHitFraction;  // keep 1: every trigger along the way
    }
  };
  for (const Sweep& sw : sweeps) {
    const BodySlot& slot = bodies[static_cast<size_t>(sw.body)];
    if (!slot.inWorld || slot.sim->solids.empty()) continue;
    const BodySim& sim = *slot.sim;
    const btVector3 to = sim.body->getWorldTransform().getOrigin();
    if ((to - sw.from).length() <= sim.ccdRadius) continue;
    btSphereShape probe(std::max(sim.ccdRadius, 1e-3f));
    Hits hits;
    hits.self = sim.body.get();
    hits.figure = slot.figure;
    btTransform from, target;
    from.setIdentity();
    from.setOrigin(sw.from);
    target.setIdentity();
    target.setOrigin(to);
    world->convexSweepTest(&probe, from, target, hits);
    // The probe stands for the whole body, so the hit is credited to its first solid collider.
    const int mine = sim.solids[0];
    const ColliderSlot& me = colliders[static_cast<size_t>(mine)];
    if (!me.collider) continue;
    for (int t : hits.found) {
      const ColliderSlot& other = colliders[static_cast<size_t>(t)];
      if (!other.collider) continue;
      Pair p;
      // Uses the same lower-session-first order as CollectPairs, so a trigger found both ways gets
      // the same key and is counted once.
      const bool mineFirst = me.session < other.session;
      p.a = mineFirst ? mine : t;
      p.b = mineFirst ? t : mine;
      p.sa = colliders[static_cast<size_t>(p.a)].session;
      p.sb = colliders[static_cast<size_t>(p.b)].session;
      p.key = (static_cast<uint64_t>(p.sa) << 32) | p.sb;
      p.trigger = true;
      current.push_back(p);
    }
  }
}

void PhysicsWorld::Impl::CollectPairs() {
  current.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    // A manifold with a compound shape can hold points from several collider pairs, so its points
    // are looked at one by one.
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // A point whose impulse acted is a touch, even at a gap: Bullet stops a fast continuous
      // body with a speculative contact that may turn it back before the two ever meet.
      if (pt.getDistance() > kTouchDistance && !(pt.getAppliedImpulse() > 0)) continue;
      const int c0 = ColliderOf(m->getBody0(), pt.m_index0);
      const int c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (c0 < 0 || c1 < 0 || c0 == c1) continue;
      const ColliderSlot& s0 = colliders[static_cast<size_t>(c0)];
      const ColliderSlot& s1 = colliders[static_cast<size_t>(c1)];
      if (!s0.collider || !s1.collider) continue;
      Pair p;
      // Bullet may list the two bodies in either order. Putting the lower session first gives a
      // stable key: sessions 3 and 8 always make 3 in the upper half and 8 in the lower.
      // `aIsBody0` remembers the order for the sign of the normal.
      p.aIsBody0 = s0.session < s1.session;
      p.a = p.aIsBody0 ? c0 : c1;
      p.b = p.aIsBody0 ? c1 : c0;
      p.sa = std::min(s0.session, s1.session);
      p.sb = std::max(s0.session, s1.session);
      p.key = (static_cast<uint64_t>(p.sa) << 32) | p.sb;
      p.trigger = s0.role == ColliderSlot::Role::Trigger || s1.role == ColliderSlot::Role::Trigger;
      p.manifold = m;
      p.point = k;
      current.push_back(p);
      if (!m->getBody0()->getCollisionShape()->isCompound() &&
          !m->getBody1()->getCollisionShape()->isCompound())
        break;  // one collider pair per manifold
    }
  }
  if (!sweeps.empty()) SweepTriggers();
  // Among equal keys, an entry with a manifold comes first, so the one that `unique` keeps has
  // contact data if there is any.
  std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) {
    return x.key < y.key || (x.key == y.key && x.manifold != nullptr && y.manifold == nullptr);
  });
  current.erase(std::unique(current.begin(), current.end(),
                            [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                current.end());

  // Ended first, then began, each in key order.
  events.clear();
  size_t i = 0, j = 0;
  began.clear();
  // Merges two lists sorted by key. With previous {1, 4} and current {4, 6}, pair 1 has ended, 4
  // goes on without an event and 6 has begun. `previous` is sorted because it was the last step's
  // `current`.
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
      const Pair& p = previous[i++];
      if (Live(p.a, p.sa) && Live(p.b, p.sb)) events.push_back({false, p, {}, {}});
    } else if (i == previous.size() || current[j].key < previous[i].key) {
      const Pair& p = current[j++];
      Event e{true, p, {}, {}};
      // Pairs found by the trigger sweep have no manifold; their point and normal keep the initial
      // values, and trigger notifications do not pass them on.
      if (p.manifold) {
        const btManifoldPoint& pt = p.manifold->getContactPoint(p.point);
        e.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from body 1 towards body 0.
        const Vec3 normal = FromBt(pt.m_normalWorldOnB);
        e.normalOnA = p.aIsBody0 ? normal : -normal;
      }
      began.push_back(e);
    } else {
      ++i;
      ++j;
    }
  }
  events.insert(events.end(), began.begin(), began.end());
  for (Pair& p : current) p.manifold = nullptr;  // not valid after this step
  previous.swap(current);
}

// Tells the components on the collider's own object, then those on its body's object if that is a
// different one. The collider must be live on entry, which Dispatch checks.
void PhysicsWorld::Impl::Deliver(const Pair& p, bool aSide, const Event& e) {
  const int self = aSide ? p.a : p.b;
  const int other = aSide ? p.b : p.a;
  Collider* me = colliders[static_cast<size_t>(self)].collider.get();
  GameObject* targets[2] = {me->gameObject(), nullptr};
  if (Rigidbody* rb = OwnerBody(self); rb && rb->gameObject() != targets[0])
    targets[1] = rb->gameObject();
  const Ref<GameObject> refs[2] = {Ref<GameObject>(targets[0]), Ref<GameObject>(targets[1])};
  std::vector<Ref<Component>> comps;
  for (const Ref<GameObject>& ref : refs) {
    GameObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) continue;
    comps.clear();
    // A copy of weak references, since a handler may add or remove components while the list is
    // being walked.
    for (const auto& c : o->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& cref : comps) {
      Component* c = cref.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      // An earlier handler may have disabled or destroyed either side: then nobody else hears.
      if (!Live(p.a, p.sa) || !Live(p.b, p.sb)) return;
      Collider* them = colliders[static_cast<size_t>(other)].collider.get();
      if (p.trigger) {
        if (e.began)
          c->OnTriggerEnter(them);
        else
          c->OnTriggerExit(them);
        continue;
      }
      Collision col;
      col.collider = them;
      col.rigidbody = OwnerBody(other);
      col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : them->gameObject();
      col.thisCollider = colliders[static_cast<size_t>(self)].collider.get();
      col.point = e.point;
      // Turned round for the second side, so that each receiver gets the normal pointing towards
      // its own collider.
      col.normal = aSide ? e.normalOnA : -e.normalOnA;
      if (e.began)
        c->OnCollisionEnter(col);
      else
        c->OnCollisionExit(col);
    }
  }
}

// The events are moved into a local batch, leaving the member empty while handlers run. The check
// is repeated between the two sides because the first side's handlers may have removed either
// collider.
void PhysicsWorld::Impl::Dispatch() {
  if (events.empty()) return;
  std::vector<Event> batch;
  batch.swap(events);
  for (const Event& e : batch) {
    const Pair& p = e.pair;
    if (!Live(p.a, p.sa) || !Live(p.b, p.sb)) continue;
    Deliver(p, true, e);
    if (!Live(p.a, p.sa) || !Live(p.b, p.sb)) continue;
    Deliver(p, false, e);
  }
}

// [queries] --------------------------------------------------------------------------------------

bool PhysicsWorld::Impl::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 RaycastHit* hit, uint32_t layerMask) {
  // Brings the structure up to date but does not read moved transforms; those are seen after
  // SyncTransforms or the next step.
  if (dirty) Flush();
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
  // The cap keeps the end point finite when a caller passes an infinite distance.
  const float dist = std::min(maxDistance, 1e7f);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction / len * dist);

  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    Closest(const btVector3& a, const btVector3& b, const Impl& impl, uint32_t mask)
        : ClosestRayResultCallback(a, b), impl_(impl), mask_(mask) {}
    // Layer n is accepted when bit n of the mask is set, so layer 3 needs the value 8. Layers
    // outside 0 to 31 never match.
    bool Accept(int s) const {
      if (s < 0) return false;
      const Collider* c = impl_.colliders[static_cast<size_t>(s)].collider.get();
      if (!c) return false;
      const int layer = c->gameObject()->layer();
      return layer >= 0 && layer < 32 && (mask_ >> layer) & 1u;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // A body without solid colliders (triggers only) is in no broadphase group. Layers are
      // checked per hit (addSingleResult), which spares the lookups for the many candidates
      // whose shapes the ray misses; a rejected hit leaves the closest one as it was.
      return proxy->m_collisionFilterGroup != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // For a compound shape Bullet reports the child's index in this field, which ColliderOf
      // turns into the collider that was hit.
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const int s = impl_.ColliderOf(r.m_collisionObject, child);
      if (!Accept(s)) return m_closestHitFraction;
      slot = s;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const Impl& impl_;
    uint32_t mask_;
    int slot = -1;
  };
  Closest cb(from, to, *this, layerMask);
  world->rayTest(from, to, cb);
  if (!cb.hasHit() || cb.slot < 0) return false;
  if (hit) {
    Collider* c = colliders[static_cast<size_t>(cb.slot)].collider.get();
    hit->collider = c;
    hit->gameObject = c->gameObject();
    hit->rigidbody = OwnerBody(cb.slot);
    hit->bodyObject = hit->rigidbody ? hit->rigidbody->gameObject() : nullptr;
    hit->point = FromBt(cb.m_hitPointWorld);
    btVector3 n = cb.m_hitNormalWorld;
    if (n.length2() > 0) n.normalize();
    hit->normal = FromBt(n);
    // The fraction runs along the capped ray: 0.25 of a length of 40 is a distance of 10.
    hit->distance = cb.m_closestHitFraction * dist;
  }
  return true;
}

// [service] --------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Runs while `impl_` still exists. Clearing the link and the slot leaves the components with no
// pointer to a service that is gone.
PhysicsWorld::~PhysicsWorld() {
  // Components that are still registered (a World torn down out of order) forget us.
  for (auto& c : impl_->colliders)
    if (Collider* col = c.collider.get()) {
      col->physics_ = nullptr;
      col->slot_ = -1;
    }
  for (auto& b : impl_->bodies)
    if (Rigidbody* rb = b.rb.get()) {
      rb->physics_ = nullptr;
      rb->slot_ = -1;
    }
  for (auto& j : impl_->joints)
    if (Joint* jt = j.joint.get()) {
      jt->physics_ = nullptr;
      jt->slot_ = -1;
    }
}

Vec3 PhysicsWorld::gravity() const {
  return FromBt(impl_->gravity);
}

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->gravity = ToBt(g);
  impl_->world->setGravity(impl_->gravity);
  for (int s : impl_->dynamics) impl_->bodies[static_cast<size_t>(s)].sim->body->activate(true);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit* hit, uint32_t layerMask) {
  return impl_->Raycast(origin, direction, maxDistance, hit, layerMask);
}

// The flush comes first so that poses are copied to current bodies; SyncPoses flushes once more if
// it finds re-parented or re-scaled objects.
void PhysicsWorld::SyncTransforms() {
  impl_->Flush();
  impl_->SyncPoses();
}

// Detects collisions without advancing time. No notifications result: contacts found here are
// reported as begun by the first step that still has them.
void PhysicsWorld::Prepare() {
  SyncTransforms();
  impl_->world->performDiscreteCollisionDetection();
}

// A registered body without a collider counts in `bodies` but not in `simulatedBodies`.
// `touchingPairs` is the count from the last finished step and includes trigger overlaps.
PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  for (const auto& b : impl_->bodies) {
    if (!b.used || !b.rb) continue;
    ++s.bodies;
    if (!b.inWorld) continue;
    ++s.simulatedBodies;
    if (b.sim->body->isActive()) ++s.awakeBodies;
  }
  s.staticColliders = static_cast<int>(impl_->statics.size());
  s.triggers = static_cast<int>(impl_->triggers.size());
  s.joints = impl_->activeJoints;
  s.touchingPairs = static_cast<int>(impl_->previous.size());
  return s;
}

void PhysicsWorld::SetProfiling(bool on) {
  impl_->profiling = on;
}
const PhysicsWorld::StepProfile& PhysicsWorld::lastStep() const {
  return impl_->profile;
}

void PhysicsWorld::OnFixedStep(float stepSeconds) {
  impl_->Step(stepSeconds);
}

void PhysicsWorld::OnSceneSwitched() {
  Prepare();
}

}  // namespace eng

#pragma once
// Internals of the physics service: the Bullet world and the tables that tie Bullet objects to
// components. Only engine/physics/*.cpp include this file.
//
// Bullet objects carry no pointers of ours: user index = kind (body, static collider, trigger),
// user index 2 = slot in the matching table, user index 3 = figure id (bodies that share their
// topmost rigid body never pair). Slots hold Refs to their components and are released at the
// next flush after their component left.
//
// Memory: a level holds many more rigid bodies than simulated ones (a living enemy's bones
// have their colliders off), so a body's slot is small and its Bullet body, shapes and lists
// live in a BodySim made only when a collider joins it; forces, joint frames and joints
// waiting for a body are kept apart for the few that have them. Slots live in fixed chunks
// (SlotTable), so a slot never moves.

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics.h"

namespace eng {

namespace physics_detail {

enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindStatic = 2, kKindTrigger = 3 };

// Broadphase groups: who may pair with whom.
enum Group : int {
  kGroupDynamic = 1 << 0,
  kGroupKinematic = 1 << 1,
  kGroupStatic = 1 << 2,
  kGroupTrigger = 1 << 3,      // trigger without a rigid body
  kGroupBodyTrigger = 1 << 4,  // trigger that belongs to a rigid body
};
constexpr int kMaskDynamic =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupBodyTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger | kGroupBodyTrigger;

/// Shapes closer than this count as touching (metres).
constexpr float kTouchDistance = 0.01f;

inline btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// A collider shape's kind and its scaled size, compared bit for bit.
struct ShapeKey {
  enum class Kind : uint32_t { Box, Sphere, CapsuleX, CapsuleY, CapsuleZ } kind = Kind::Box;
  uint32_t size[3] = {0, 0,
                      0};  // the float bits of the half extents, radius or radius and cylinder
  bool operator==(const ShapeKey&) const = default;
};
struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.kind) * 0x9E3779B97F4A7C15ull;
    for (uint32_t v : k.size) h = (h ^ v) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct ColliderSlot {
  enum class Role { None, BodyChild, Static, Trigger };
  bool used = false;
  bool queued = false;  // on the dirty list
  bool shapeDirty = true;
  Ref<Collider> collider;  // empty once the collider left the simulation
  uint32_t session = 0;    // pair-key id of this stay

  // Built state.
  Role role = Role::None;
  int owner = -1;                             // body slot (BodyChild, or a trigger of a body)
  std::shared_ptr<btCollisionShape> shape;    // shared by colliders of the same size (ShapeFor)
  std::unique_ptr<btCollisionObject> object;  // own Bullet object (Static, Trigger)
  int listIndex = -1;                         // in statics or triggers
  Vec3 scale{1.0f};                           // lossy scale the shape was built for
  btVector3 centerOffset{0, 0, 0};            // scaled centre in the object's frame
  float volume = 0;
  float minHalfExtent = 0;
  uint64_t stamp = 0;     // own object's WorldStamp when last synced (Static, Trigger)
  uint64_t relStamp = 0;  // BodyChild on another object: stamps between it and the body
  int depth = 0;
};

/// The part of a body's record that only a body with colliders needs: made when the first
/// collider joins it, kept until its slot is freed. Most rigid bodies of a level (the bones of
/// living figures, whose colliders are off) never have one.
struct BodySim {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<int> solids;    // collider slots; compound child i is solids[i]
  std::vector<int> triggers;  // trigger collider slots that belong to this body
  std::vector<int> joints;    // joint slots whose constraint uses this body
  uint64_t stamp = 0;
  Vec3 scale{1.0f};
  Vec3 com{0.0f};  // centre of mass in the object's frame (metres, unscaled frame)
  float ccdRadius = 0;
  int listIndex = -1;  // in dynamics or kinematics
  bool offObjectChildren = false;
  bool wasAwake = false;
  bool continuous = false;
};

struct BodySlot {
  Ref<Rigidbody> rb;             // empty once the rigid body left
  GameObject* object = nullptr;  // valid while rb is set
  std::unique_ptr<BodySim> sim;  // once a collider joined
  int figure = 0;
  int depth = 0;
  int pending = -1;  // entry in the pending forces, -1 for none
  bool used = false;
  bool queued = false;
  bool inWorld = false;  // then `sim` is set
  bool kinematic = false;
  bool frozenAll = false;

  /// The centre of mass in the object's frame (zero before the body was built).
  Vec3 com() const { return sim ? sim->com : Vec3(0.0f); }
};

/// Forces and impulses waiting for the next step (one entry per body that has any).
struct PendingForces {
  int body = -1;  // -1 once the slot was freed
  Vec3 force{0.0f}, impulse{0.0f}, torque{0.0f}, torqueImpulse{0.0f};
};

/// Where a joint's two bodies were when it first took effect.
struct JointFrames {
  btTransform inA =
      btTransform::getIdentity();  // in the objects' frames (or world for B without a body)
  btTransform inB = btTransform::getIdentity();
};

struct JointSlot {
  Ref<Joint> joint;
  std::unique_ptr<btTypedConstraint> constraint;
  std::unique_ptr<JointFrames> frames;  // empty until known
  int bodyA = -1, bodyB = -1;
  bool used = false;
  bool queued = false;
};

/// A joint waiting for a rigid body to join the simulation. The body is named by address: it
/// may have no slot while it waits (disabled).
struct WaitingJoint {
  const void* body;
  int joint;
};

/// Slots in chunks of a fixed size: a slot stays where it is while the table grows, and the
/// table holds at most one chunk more than it needs (a vector would hold up to twice as many
/// and copy them all on each growth).
template <class T>
class SlotTable {
 public:
  static constexpr size_t kChunk = 256;
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  /// Adds a default slot at the end.
  T& emplace_back() {
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
    return (*this)[size_++];
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

  template <class Table, class V>
  class Iterator {
   public:
    Iterator(Table* table, size_t i) : table_(table), i_(i) {}
    V& operator*() const { return (*table_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    Table* table_;
    size_t i_;
  };
  Iterator<SlotTable, T> begin() { return {this, 0}; }
  Iterator<SlotTable, T> end() { return {this, size_}; }
  Iterator<const SlotTable, const T> begin() const { return {this, 0}; }
  Iterator<const SlotTable, const T> end() const { return {this, size_}; }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};

/// A touching collider pair of one step, keyed by the two sessions (lower first).
struct Pair {
  uint64_t key = 0;
  int a = -1, b = -1;  // collider slots of the lower and the higher session
  uint32_t sa = 0, sb = 0;
  bool trigger = false;
  const btPersistentManifold* manifold = nullptr;
  int point = -1;
  bool aIsBody0 = true;
};

struct Event {
  bool began = false;
  Pair pair;
  Vec3 point{0.0f};
  Vec3 normalOnA{0.0f};  // from b towards a
};

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int fa = a->getUserIndex3();
    return fa == 0 || fa != b->getUserIndex3();
  }
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using ColliderSlot = physics_detail::ColliderSlot;
  using BodySlot = physics_detail::BodySlot;
  using BodySim = physics_detail::BodySim;
  using PendingForces = physics_detail::PendingForces;
  using JointSlot = physics_detail::JointSlot;
  using Pair = physics_detail::Pair;
  using Event = physics_detail::Event;

  Impl();
  ~Impl();

  // Registration (from the components) ---------------------------------------------------------
  int RegisterCollider(Collider* c);
  void UnregisterCollider(int slot);
  void ColliderChanged(int slot, bool shape);
  /// A new stay for the collider (trigger flag changed): its pairs end silently.
  void RenewSession(int slot);
  int RegisterBody(Rigidbody* rb);
  /// `walk`: re-resolve everything below it (false only from a destructor).
  void UnregisterBody(int slot, Rigidbody* rb, bool walk);
  /// `rebuild`: the body must be taken out and put back (kinematic flag); otherwise the
  /// properties are applied in place.
  void BodyChanged(int slot, bool rebuild);
  int RegisterJoint(Joint* j);
  void UnregisterJoint(int slot);
  void JointChanged(int slot);
  /// The body's entry in the forces waiting for the next step, made on first use.
  PendingForces& PendingOf(int slot);

  // Structure -----------------------------------------------------------------------------------
  void MarkCollider(int slot);
  void MarkBody(int slot);
  void MarkJoint(int slot);
  void MarkSubtree(GameObject* o);
  void Flush();
  void RebuildCollider(int slot);
  void DetachCollider(int slot);
  void RebuildBody(int slot);
  void RemoveBodyFromWorld(int slot);
  void ApplyProperties(int slot);
  void RebuildJoint(int slot);
  void RemoveConstraint(int slot);
  /// The Bullet shape of a collider at a lossy scale, shared with every collider of the same
  /// kind and size; its volume and smallest half extent go to `volume` and `minHalf`.
  std::shared_ptr<btCollisionShape> ShapeFor(const Collider::Shape& s, const Vec3& scale,
                                             float& volume, float& minHalf);
  int AllocCollider();
  int AllocBody();
  int AllocJoint();
  /// The body's simulation record, made on first use.
  BodySim& SimOf(int bodySlot);
  /// Joint `joint` waits for the rigid body at `rb` to join the simulation.
  void AddWaiting(const void* rb, int joint);
  /// Appends the joints waiting for `rb` to `out` (in the order they began to wait) and takes
  /// them off the waiting list.
  void TakeWaiting(const void* rb, std::vector<int>& out);
  /// Slot of the enabled rigid body on `o` or its nearest ancestor; -1 for none.
  int OwnerOf(const GameObject* o) const;
  /// Figure id of a body object: 1 + slot of the topmost enabled rigid body at or above it.
  int FigureOf(const GameObject* o) const;
  static int BodySlotOn(const GameObject* o);

  // Step ----------------------------------------------------------------------------------------
  void Step(float dt);
  void SyncPoses();
  void SyncBody(int slot);
  void SyncOwnObject(int slot);
  void SyncChildren(int slot);
  void ApplyPending();
  void WriteBack();
  void CollectPairs();
  void SweepTriggers();
  void Dispatch();
  /// Hands one side of a pair's event to the components of its collider's object and of its
  /// rigid body's object.
  void Deliver(const Pair& p, bool aSide, const Event& e);
  bool Live(int slot, uint32_t session) const;
  /// Collider slot of a Bullet object (child index for compound bodies); -1 for none.
  int ColliderOf(const btCollisionObject* o, int childIndex) const;
  Rigidbody* OwnerBody(int colliderSlot) const;
  void WakeStatic(int colliderSlot);
  void SleepStatics();

  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
               uint32_t layerMask);

  // Bullet --------------------------------------------------------------------------------------
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  physics_detail::PairFilter filter;
  btSphereShape placeholder{0.1f};  // shape of a body that has only triggers
  btVector3 gravity{0, -9.81f, 0};

  // Tables --------------------------------------------------------------------------------------
  physics_detail::SlotTable<ColliderSlot> colliders;
  physics_detail::SlotTable<BodySlot> bodies;
  physics_detail::SlotTable<JointSlot> joints;
  std::vector<int> freeColliders, freeBodies, freeJoints;
  std::vector<int> dirtyColliders, dirtyBodies, dirtyJoints;
  bool dirty = false;

  std::vector<int> dynamics, kinematics;  // body slots in the world
  std::vector<int> statics, triggers;     // collider slots with their own Bullet object
  std::vector<int> continuousBodies;      // dynamic body slots that sweep for triggers
  bool dynamicsOrderDirty = false;
  std::vector<int> woken;  // static and trigger slots awake for one step
  std::vector<physics_detail::PendingForces> pending;  // in the order the bodies got them
  // Joints waiting for a body, by the body's address; sorted by it (stably) when
  // `waitingSorted`. Entries taken off read joint -1 until the next compaction.
  std::vector<physics_detail::WaitingJoint> waitingJoints;
  bool waitingSorted = true;
  size_t waitingTaken = 0;
  std::vector<std::shared_ptr<btCollisionShape>> graveyard;  // let go at the end of a flush
  // Collider shapes by kind and size: the copies of one template share theirs. Entries whose
  // shape has gone are dropped when the table has grown well past its last sweep.
  std::unordered_map<physics_detail::ShapeKey, std::weak_ptr<btCollisionShape>,
                     physics_detail::ShapeKeyHash>
      shapes;
  size_t shapesSwept = 0;
  uint32_t nextSession = 1;
  int activeJoints = 0;

  // Contacts ------------------------------------------------------------------------------------
  std::vector<Pair> previous, current;
  std::vector<Event> events, began;
  struct Sweep {
    int body;
    btVector3 from;
  };
  std::vector<Sweep> sweeps;
  std::vector<int> written;

  bool profiling = false;
  StepProfile profile;
};

}  // namespace eng

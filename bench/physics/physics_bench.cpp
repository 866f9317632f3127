// Physics benchmark: F enemy figures (a kinematic root with a capsule, a frozen head sphere on
// its own body, ten kinematic box bones with their colliders off and joints between them) on a
// ground, one figure killed every ten steps (capsule and head off, root body destroyed, bones
// dynamic with colliders on), ten 1000 m ray casts per step, 500 steps.
//
// The same bodies run three times in one process:
//   ours       our physics layer (components and the PhysicsWorld service);
//   reference  plain Bullet calls with the layer's policy: a body without an enabled collider is
//              not in the Bullet world (a living figure's bones join it at the kill), every body
//              may fall asleep when idle (the standing roots and the frozen heads do), a static
//              object sleeps after its first step, bodies of one figure never pair (an overlap
//              filter on a figure id) and the broadphase groups are the layer's;
//   naive      plain Bullet where the bones stay in the world from the start as never-sleeping
//              kinematic bodies (masked out of collisions while alive) and the roots never sleep:
//              what a layer without that policy would cost.
// Prints microseconds per step for each, the share of a step spent on contact began/ended
// bookkeeping, the ray-cast cost against Bullet's own ray query, the worst step after the first
// against the median, the bodies awake after a step (on average: the same in ours and the
// same-policy reference when the policies match), and the heap bytes of the built world
// (heap_bytes; ours: the physics service and its Bullet objects, over the same scene without the
// service; the plain runs: Bullet's world and bodies), as counters of the benchmarks
// "physics-f10-vs-bullet", "physics-vs-bullet" (F = 100) and "physics-f1000-vs-bullet" (the naive
// runs: "naive-bullet-fF"). The shared main prints their "RATIO" lines (ours over the same-policy
// reference), "RATIO physics-vs-naive-bullet" (ours over the naive reference at F = 100; "-f10-",
// "-f1000-" beside it) and, from the growth of the heap between 100 and 1000 figures, the bytes per
// figure of ours ("FIGURE physics-bytes-per-figure"), of the same-policy reference
// ("physics-bullet-bytes-per-figure") and their difference, the service's own records
// ("physics-slot-bytes-per-figure"). Three interleaved repetitions; ratios of medians.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/plain_bullet.h"
#include "bench/ratio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using eng::Vec3;

constexpr int kSteps = 500;
constexpr int kKillEvery = 10;
constexpr int kRays = 10;
constexpr float kStep = 0.02f;
constexpr float kSpacing = 3.0f;
// Ragdoll bones get a strong angular drag, as ragdolls usually do (Bullet's own ragdoll demo
// damps 0.85 a second), so that they come to rest and sleep; the same for both runs.
constexpr float kBoneAngularDrag = 2.0f;

double Micros(SteadyClock::time_point a, SteadyClock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

/// Heap bytes in use (what the allocator has handed out and not taken back).
double HeapBytes() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// The figure's layout, shared by both runs -----------------------------------------------------

struct BoneSpec {
  const char* name;
  int parent;  // index of the parent bone, -1 for the hips (under the figure)
  Vec3 local;  // position relative to the parent bone (or the root for the hips)
  Vec3 size;   // box
  bool hinge;  // elbow or knee
};

constexpr BoneSpec kBones[10] = {
    {"Hips", -1, {0, 1.0f, 0}, {0.30f, 0.20f, 0.18f}, false},
    {"Chest", 0, {0, 0.35f, 0}, {0.34f, 0.30f, 0.20f}, false},
    {"UpperArmL", 1, {-0.28f, 0.10f, 0}, {0.26f, 0.09f, 0.09f}, false},
    {"LowerArmL", 2, {-0.26f, 0, 0}, {0.24f, 0.08f, 0.08f}, true},
    {"UpperArmR", 1, {0.28f, 0.10f, 0}, {0.26f, 0.09f, 0.09f}, false},
    {"LowerArmR", 4, {0.26f, 0, 0}, {0.24f, 0.08f, 0.08f}, true},
    {"ThighL", 0, {-0.10f, -0.25f, 0}, {0.12f, 0.40f, 0.12f}, false},
    {"ShinL", 6, {0, -0.42f, 0}, {0.10f, 0.40f, 0.10f}, true},
    {"ThighR", 0, {0.10f, -0.25f, 0}, {0.12f, 0.40f, 0.12f}, false},
    {"ShinR", 8, {0, -0.42f, 0}, {0.10f, 0.40f, 0.10f}, true},
};

Vec3 FigurePosition(int i, int figures) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(figures))));
  return {(i % side - side / 2) * kSpacing, 0, (i / side) * kSpacing + 10.0f};
}

/// World position of a bone of a figure standing at `base` (bones have no rotation).
Vec3 BoneWorld(const Vec3& base, int b) {
  Vec3 p = base;
  for (int k = b; k >= 0; k = kBones[k].parent) p += kBones[k].local;
  return p;
}

/// The anchor of a bone's joint: the point where it meets its parent (in the bone's space).
Vec3 BoneAnchor(int b) {
  return -kBones[b].local * 0.5f;
}

/// The k-th ray of the run: from a shooter towards a point of the figure field.
void Ray(int k, int figures, Vec3& from, Vec3& dir) {
  from = {0.0f, 1.6f, -20.0f};
  const Vec3 target =
      FigurePosition((k * 7919) % figures, figures) + Vec3(0, 0.6f + (k % 5) * 0.25f, 0);
  dir = glm::normalize(target - from);
}

struct Result {
  std::vector<double> steps;  // microseconds per step
  double rays = 0;            // microseconds in ray casts
  double contacts = 0;        // bookkeeping (our layer only)
  double stepped = 0;         // profiled physics steps (our layer only)
  double simulate = 0;        // of which inside Bullet's step
  double sync = 0, writeBack = 0;
  double bytes = 0;  // heap bytes of the built world (see the file comment)
  double awake = 0;  // awake bodies after each step, summed over the steps
  int hits = 0;
};

// Our layer -------------------------------------------------------------------------------------

struct OurFigure {
  eng::GameObject* root;
  eng::GameObject* head;
  std::vector<eng::GameObject*> bones;
};

/// Builds the ground and the figures in `world` (with or without its physics service).
std::vector<OurFigure> BuildOurs(eng::World& world, int figures) {
  eng::GameObject* ground = world.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<eng::BoxCollider>()->SetSize({2000, 1, 2000});

  std::vector<OurFigure> all;
  all.reserve(static_cast<size_t>(figures));
  for (int i = 0; i < figures; ++i) {
    OurFigure f;
    const Vec3 base = FigurePosition(i, figures);
    f.root = world.CreateObject("Enemy");
    f.root->SetTag("Body");
    f.root->transform().SetPosition(base);
    f.root->AddComponent<eng::Rigidbody>()->SetKinematic(true);
    auto* capsule = f.root->AddComponent<eng::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    eng::GameObject* figure = world.CreateObject("Figure", f.root);
    world.CreateObject("Mesh", figure);
    world.CreateObject("Armature", figure);
    f.head = world.CreateObject("Head", figure);
    f.head->SetTag("Head");
    f.head->transform().SetLocalPosition({0, 1.7f, 0});
    f.head->AddComponent<eng::SphereCollider>()->SetRadius(0.15f);
    f.head->AddComponent<eng::Rigidbody>()->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
    eng::GameObject* armature = figure->GetChild(1);
    for (int b = 0; b < 10; ++b) {
      const BoneSpec& spec = kBones[b];
      eng::GameObject* parent =
          spec.parent < 0 ? armature : f.bones[static_cast<size_t>(spec.parent)];
      eng::GameObject* bone = world.CreateObject(spec.name, parent);
      bone->transform().SetLocalPosition(spec.local);
      auto* rb = bone->AddComponent<eng::Rigidbody>();
      rb->SetKinematic(true);
      rb->SetMass(3.0f);
      rb->SetAngularDrag(kBoneAngularDrag);
      auto* box = bone->AddComponent<eng::BoxCollider>();
      box->SetSize(spec.size);
      box->SetEnabled(false);
      if (spec.parent >= 0) {
        eng::Joint* j;
        if (spec.hinge) {
          auto* h = bone->AddComponent<eng::HingeJoint>();
          h->useLimits = true;
          h->minAngle = -5;
          h->maxAngle = 120;
          j = h;
        } else {
          j = bone->AddComponent<eng::ConeTwistJoint>();
        }
        j->SetConnectedBody(
            f.bones[static_cast<size_t>(spec.parent)]->GetComponent<eng::Rigidbody>());
        j->SetAnchor(BoneAnchor(b));
        j->SetAxis(spec.hinge ? Vec3(0, 0, 1) : glm::normalize(spec.local));
      }
      f.bones.push_back(bone);
    }
    all.push_back(std::move(f));
  }
  return all;
}

/// Heap bytes the same scene holds without the physics service.
double BytesWithoutPhysics(int figures) {
  const double before = HeapBytes();
  eng::World world;
  world.time().SetTimeScale(0);
  const std::vector<OurFigure> all = BuildOurs(world, figures);
  return HeapBytes() - before;
}

Result RunOurs(int figures) {
  eng::log::SetEchoToStderr(false);
  const double scene = BytesWithoutPhysics(figures);
  const double before = HeapBytes();
  eng::World world;
  auto& physics = world.AddService<eng::PhysicsWorld>();
  physics.SetProfiling(true);
  world.time().SetTimeScale(0);  // the benchmark drives the steps itself
  std::vector<OurFigure> all = BuildOurs(world, figures);
  physics.Prepare();  // what a scene load does

  Result r;
  r.bytes = HeapBytes() - before - scene;
  r.steps.reserve(kSteps);
  int killed = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto t0 = SteadyClock::now();
    if (step % kKillEvery == 0 && killed < figures) {
      OurFigure& f = all[static_cast<size_t>(killed++)];
      f.root->GetComponent<eng::CapsuleCollider>()->SetEnabled(false);
      eng::Destroy(f.root->GetComponent<eng::Rigidbody>());
      f.head->GetComponent<eng::SphereCollider>()->SetEnabled(false);
      for (eng::GameObject* b : f.bones) {
        b->GetComponent<eng::Rigidbody>()->SetKinematic(false);
        b->GetComponent<eng::Collider>()->SetEnabled(true);
      }
    }
    const auto t1 = SteadyClock::now();
    for (int k = 0; k < kRays; ++k) {
      Vec3 from, dir;
      Ray(step * kRays + k, figures, from, dir);
      eng::RaycastHit hit;
      if (physics.Raycast(from, dir, 1000, &hit)) ++r.hits;
    }
    const auto t2 = SteadyClock::now();
    physics.OnFixedStep(kStep);
    const auto t3 = SteadyClock::now();
    r.steps.push_back(Micros(t0, t3));
    r.rays += Micros(t1, t2);
    r.contacts += physics.lastStep().contacts;
    r.stepped += physics.lastStep().total;
    r.simulate += physics.lastStep().simulate;
    r.sync += physics.lastStep().sync;
    r.writeBack += physics.lastStep().writeBack;
    r.awake += physics.stats().awakeBodies;
    world.Frame(kStep);  // end of frame: frees what was destroyed (no step at time scale 0)
  }
  eng::log::SetEchoToStderr(true);
  return r;
}

// Plain Bullet ----------------------------------------------------------------------------------

/// How a plain run keeps its bodies (see the file comment).
enum class Policy { kSame, kNaive };

// The layer's broadphase groups, mirrored: who may pair with whom.
constexpr int kGroupDynamic = 1 << 0;
constexpr int kGroupKinematic = 1 << 1;
constexpr int kGroupStatic = 1 << 2;
constexpr int kMaskDynamic = kGroupDynamic | kGroupKinematic | kGroupStatic;
constexpr int kMaskKinematic = kGroupDynamic;
constexpr int kMaskStatic = kGroupDynamic;

struct PlainWorld : bench::PlainBulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  explicit PlainWorld(Policy policy) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);  // as our layer runs it
    if (policy == Policy::kSame) UseFigureFilter();
  }
  ~PlainWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& b : bodies)
      if (b->isInWorld()) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }
  btRigidBody* Body(btCollisionShape* shape, const Vec3& pos, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(pos.x, pos.y, pos.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setSleepingThresholds(0.8f, 1.0f);  // the layer's (and Bullet's) thresholds
    return bodies.back().get();
  }
  template <class S, class... A>
  S* Shape(A... args) {
    shapes.push_back(std::make_unique<S>(args...));
    return static_cast<S*>(shapes.back().get());
  }
};

struct PlainFigure {
  btRigidBody* root;
  btRigidBody* head;
  btRigidBody* bones[10];
};

/// Makes a living figure's bone a dynamic ragdoll bone (out of the world while it changes).
void MakeDynamic(PlainWorld& w, btRigidBody* bone, btCollisionShape* shape, Policy policy) {
  if (bone->isInWorld()) w.world.removeRigidBody(bone);
  btVector3 inertia;
  shape->calculateLocalInertia(3.0f, inertia);
  bone->setMassProps(3.0f, inertia);
  bone->setCollisionFlags(bone->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
  bone->forceActivationState(ACTIVE_TAG);
  bone->setDamping(0, 1 - std::exp(-kBoneAngularDrag));  // as our layer turns drag into damping
  bone->updateInertiaTensor();
  if (policy == Policy::kSame)
    w.world.addRigidBody(bone, kGroupDynamic, kMaskDynamic);
  else
    w.world.addRigidBody(bone);
}

void AddJoints(PlainWorld& w, PlainFigure& f) {
  for (int b = 1; b < 10; ++b) {
    const BoneSpec& spec = kBones[b];
    btRigidBody* a = f.bones[b];
    btRigidBody* p = f.bones[spec.parent];
    const Vec3 anchor = BoneAnchor(b);
    const Vec3 inParent = spec.local + anchor;
    // The joint frame as our layer builds it: X along the axis, Y the default swing axis
    // (0, 1, 0) made square to it.
    const Vec3 x = spec.hinge ? Vec3(0, 0, 1) : glm::normalize(spec.local);
    Vec3 y = Vec3(0, 1, 0) - x * x.y;
    if (glm::dot(y, y) < 1e-8f) {
      y = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
      y -= x * glm::dot(x, y);
    }
    y = glm::normalize(y);
    const Vec3 z = glm::cross(x, y);
    btTransform fa, fb;
    if (spec.hinge) {
      btMatrix3x3 m(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
      fa = btTransform(m, btVector3(anchor.x, anchor.y, anchor.z));
      fb = btTransform(m, btVector3(inParent.x, inParent.y, inParent.z));
      auto h = std::make_unique<btHingeConstraint>(*a, *p, fa, fb);
      h->setLimit(-5 * SIMD_RADS_PER_DEG, 120 * SIMD_RADS_PER_DEG);
      w.constraints.push_back(std::move(h));
    } else {
      btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
      fa = btTransform(m, btVector3(anchor.x, anchor.y, anchor.z));
      fb = btTransform(m, btVector3(inParent.x, inParent.y, inParent.z));
      auto c = std::make_unique<btConeTwistConstraint>(*a, *p, fa, fb);
      c->setLimit(30 * SIMD_RADS_PER_DEG, 30 * SIMD_RADS_PER_DEG, 20 * SIMD_RADS_PER_DEG);
      w.constraints.push_back(std::move(c));
    }
    w.world.addConstraint(w.constraints.back().get(), true);
  }
}

Result RunBullet(int figures, Policy policy) {
  const bool same = policy == Policy::kSame;
  const double before = HeapBytes();
  auto owned = std::make_unique<PlainWorld>(policy);
  PlainWorld& w = *owned;
  btCollisionShape* groundShape = w.Shape<btBoxShape>(btVector3(1000, 0.5f, 1000));
  btCollisionObject* ground = nullptr;
  if (same) {
    // A static collider is a plain collision object, as in our layer.
    w.statics.push_back(std::make_unique<btCollisionObject>());
    ground = w.statics.back().get();
    ground->setCollisionShape(groundShape);
    ground->getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    w.world.addCollisionObject(ground, kGroupStatic, kMaskStatic);
  } else {
    w.world.addRigidBody(w.Body(groundShape, {0, -0.5f, 0}, 0));
  }

  btCollisionShape* capsule = w.Shape<btCapsuleShape>(0.3f, 1.2f);
  btCollisionShape* headShape = w.Shape<btSphereShape>(0.15f);
  btCollisionShape* boneShapes[10];
  for (int b = 0; b < 10; ++b)
    boneShapes[b] =
        w.Shape<btBoxShape>(btVector3(kBones[b].size.x, kBones[b].size.y, kBones[b].size.z) * 0.5f);

  std::vector<PlainFigure> all(static_cast<size_t>(figures));
  for (int i = 0; i < figures; ++i) {
    PlainFigure& f = all[static_cast<size_t>(i)];
    const Vec3 base = FigurePosition(i, figures);
    f.root = w.Body(capsule, base + Vec3(0, 0.9f, 0), 0);
    f.root->setCollisionFlags(f.root->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    f.head = w.Body(headShape, base + Vec3(0, 1.7f, 0), 1);
    f.head->setLinearFactor(btVector3(0, 0, 0));
    f.head->setAngularFactor(btVector3(0, 0, 0));
    if (same) {
      // A massless body is marked static by Bullet, which puts it to sleep at once; our layer
      // keeps kinematic bodies kinematic only, so that they sleep when idle like any other.
      f.root->setCollisionFlags(f.root->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
      f.root->setUserIndex3(i + 1);
      f.head->setUserIndex3(i + 1);
      w.world.addRigidBody(f.root, kGroupKinematic, kMaskKinematic);
      w.world.addRigidBody(f.head, kGroupDynamic, kMaskDynamic);
    } else {
      f.root->setActivationState(DISABLE_DEACTIVATION);
      w.world.addRigidBody(f.root);
      w.world.addRigidBody(f.head);
      // The head sits in the capsule's top: keep the pair out as our layer's figure rule does.
      f.head->setIgnoreCollisionCheck(f.root, true);
    }
    // With the layer's policy a bone's collider is off: no Bullet body until the kill.
    if (same) continue;
    for (int b = 0; b < 10; ++b) {
      btRigidBody* bone = w.Body(boneShapes[b], BoneWorld(base, b), 0);
      bone->setCollisionFlags(bone->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      bone->setActivationState(DISABLE_DEACTIVATION);
      // Always present; its collider is "off": it pairs with nothing until the kill.
      w.world.addRigidBody(bone, btBroadphaseProxy::StaticFilter, 0);
      f.bones[b] = bone;
    }
  }
  w.world.performDiscreteCollisionDetection();  // the pair build, at load as for our layer

  Result r;
  r.bytes = HeapBytes() - before;
  r.steps.reserve(kSteps);
  int killed = 0;
  for (int step = 0; step < kSteps; ++step) {
    const auto t0 = SteadyClock::now();
    if (step % kKillEvery == 0 && killed < figures) {
      PlainFigure& f = all[static_cast<size_t>(killed++)];
      w.world.removeRigidBody(f.root);
      w.world.removeRigidBody(f.head);
      if (same) {
        const Vec3 base = FigurePosition(killed - 1, figures);
        for (int b = 0; b < 10; ++b) {
          f.bones[b] = w.Body(boneShapes[b], BoneWorld(base, b), 0);
          f.bones[b]->setUserIndex3(killed);
        }
      }
      for (int b = 0; b < 10; ++b) MakeDynamic(w, f.bones[b], boneShapes[b], policy);
      // Bones of one figure never collide (our layer's figure rule), joined or not: the same
      // figure id keeps them apart where the filter runs.
      if (!same)
        for (int b = 0; b < 10; ++b)
          for (int c = b + 1; c < 10; ++c) f.bones[b]->setIgnoreCollisionCheck(f.bones[c], true);
      AddJoints(w, f);
    }
    const auto t1 = SteadyClock::now();
    for (int k = 0; k < kRays; ++k) {
      Vec3 from, dir;
      Ray(step * kRays + k, figures, from, dir);
      const btVector3 a(from.x, from.y, from.z);
      const btVector3 b = a + btVector3(dir.x, dir.y, dir.z) * 1000.0f;
      btCollisionWorld::ClosestRayResultCallback cb(a, b);
      w.world.rayTest(a, b, cb);
      if (cb.hasHit()) ++r.hits;
    }
    const auto t2 = SteadyClock::now();
    w.world.stepSimulation(kStep, 0, kStep);
    // Our layer lets a static object pair with sleeping bodies in its first step only.
    if (same && step == 0) ground->forceActivationState(ISLAND_SLEEPING);
    const auto t3 = SteadyClock::now();
    r.steps.push_back(Micros(t0, t3));
    r.rays += Micros(t1, t2);
    for (const auto& b : w.bodies)
      if (b->isInWorld() && b->isActive() && !b->isStaticObject()) ++r.awake;
  }
  return r;
}

// Reporting -------------------------------------------------------------------------------------

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double WorstAfterFirst(const std::vector<double>& v) {
  return v.size() < 2 ? 0 : *std::max_element(v.begin() + 1, v.end());
}

/// Benchmark name for F figures: F = 100 is the one the RATIO line names "physics-vs-bullet".
std::string NameFor(int figures) {
  return figures == 100 ? "physics-vs-bullet"
                        : "physics-f" + std::to_string(figures) + "-vs-bullet";
}

std::string NaiveNameFor(int figures) {
  return "naive-bullet-f" + std::to_string(figures);
}

void Report(benchmark::State& state, const Result& r) {
  state.SetIterationTime(Mean(r.steps) * kSteps / 1e6);
  state.counters["us_per_step"] = Mean(r.steps);
  state.counters["ray_us"] = r.rays / (kSteps * kRays);
  state.counters["worst_vs_median"] = WorstAfterFirst(r.steps) / Median(r.steps);
  state.counters["first_step_us"] = r.steps.front();
  state.counters["ray_hits"] = r.hits;
  state.counters["awake_bodies"] = r.awake / kSteps;
  state.counters["heap_bytes"] = r.bytes;
}

void OurLayer(benchmark::State& state, int figures) {
  for (auto _ : state) {
    const Result r = RunOurs(figures);
    Report(state, r);
    // Where the layer's own time goes, as shares of its physics step.
    state.counters["bookkeeping_pct"] = 100.0 * r.contacts / r.stepped;
    state.counters["bullet_pct"] = 100.0 * r.simulate / r.stepped;
    state.counters["sync_pct"] = 100.0 * r.sync / r.stepped;
    state.counters["writeback_pct"] = 100.0 * r.writeBack / r.stepped;
  }
}

void PlainBullet(benchmark::State& state, int figures, Policy policy) {
  for (auto _ : state) Report(state, RunBullet(figures, policy));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (int figures : {10, 100, 1000}) {
    const std::string name = NameFor(figures);
    benchmark::RegisterBenchmark((name + "/ours").c_str(), OurLayer, figures)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), PlainBullet, figures, Policy::kSame)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(NaiveNameFor(figures).c_str(), PlainBullet, figures,
                                 Policy::kNaive)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // What the policy wins: ours over the always-present reference.
    const std::string ratio = figures == 100
                                  ? "physics-vs-naive-bullet"
                                  : "physics-f" + std::to_string(figures) + "-vs-naive-bullet";
    bench::AddRatio(ratio, [name, figures](const bench::Results& r) -> std::optional<double> {
      const auto ours = r.seconds(name + "/ours");
      const auto naive = r.seconds(NaiveNameFor(figures));
      if (!ours || !naive || *naive <= 0) return std::nullopt;
      return *ours / *naive;
    });
  }
  // Heap bytes per figure, from the growth between 100 and 1000 figures (the worlds' fixed
  // costs cancel): our service with its Bullet objects, plain Bullet with the same policy, and
  // the difference, the service's own records.
  auto perFigure = [](const bench::Results& r,
                      const std::string& benchmark) -> std::optional<double> {
    const auto a = r.counter(NameFor(100) + benchmark, "heap_bytes");
    const auto b = r.counter(NameFor(1000) + benchmark, "heap_bytes");
    if (!a || !b) return std::nullopt;
    return (*b - *a) / 900.0;
  };
  bench::AddFigure("physics-bytes-per-figure", "bytes",
                   [perFigure](const bench::Results& r) { return perFigure(r, "/ours"); });
  bench::AddFigure("physics-bullet-bytes-per-figure", "bytes",
                   [perFigure](const bench::Results& r) { return perFigure(r, "/reference"); });
  bench::AddFigure("physics-slot-bytes-per-figure", "bytes",
                   [perFigure](const bench::Results& r) -> std::optional<double> {
                     const auto ours = perFigure(r, "/ours"), ref = perFigure(r, "/reference");
                     if (!ours || !ref) return std::nullopt;
                     return *ours - *ref;
                   });
  return true;
}();

}  // namespace

#include "runtime/autoplay/sight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/enemy.h"
#include "gameplay/hazards.h"
#include "gameplay/main_camera.h"
#include "gameplay/sniper_holder.h"

namespace sight {

namespace {

/// The rifle casts this far.
constexpr float kRayLength = gameplay::SniperHolder::kRayLength;
/// How far past a passed prop's surface the ray starts again.
constexpr float kStepPast = 0.002f;

bool Within(float v, eng::Vec2 range) {
  return v >= range.x - 1e-4f && v <= range.y + 1e-4f;
}

float MaxAbs(const eng::Vec3& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

bool Usable(const eng::Collider* c) {
  return c && c->isActiveAndEnabled();
}

/// Where a ray from `o` along `d` leaves the axis-aligned box [lo, hi] (slab test); negative
/// when it misses the box or leaves it behind `o`.
float ExitBox(const eng::Vec3& o, const eng::Vec3& d, const eng::Vec3& lo, const eng::Vec3& hi) {
  float enter = -1e30f, exit = 1e30f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1;
      continue;
    }
    float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    exit = std::min(exit, b);
  }
  return enter <= exit ? exit : -1;
}

/// The distance along the ray (origin `o`, unit direction `d`) at which it has left every
/// collider of `prop`, measured from `o`; 0 when it is outside them all.
float ExitProp(const eng::GameObject* prop, const eng::Vec3& o, const eng::Vec3& d) {
  float out = 0;
  for (const eng::Collider* c : prop->GetComponentsInChildren<eng::Collider>()) {
    if (!Usable(c) || OwnerOf(c) != prop) continue;
    const eng::Collider::Shape s = c->shape();
    // In the collider's own space the shape is a box (spheres and capsules by their bounds);
    // distances along the ray are the same parameter in both spaces.
    const eng::Mat4 toLocal = c->transform().worldToLocal();
    const eng::Vec3 lo_ = eng::Vec3(toLocal * eng::Vec4(o, 1.0f));
    const eng::Vec3 ld = eng::Vec3(toLocal * eng::Vec4(d, 0.0f));
    eng::Vec3 half(0.0f);
    switch (s.kind) {
      case eng::Collider::Shape::Kind::Box:
        half = 0.5f * s.size;
        break;
      case eng::Collider::Shape::Kind::Sphere:
        half = eng::Vec3(s.size.x);
        break;
      case eng::Collider::Shape::Kind::Capsule:
        half = eng::Vec3(s.size.x);
        half[s.axis] = std::max(s.size.x, 0.5f * s.size.y);
        break;
    }
    out = std::max(out, ExitBox(lo_, ld, c->center() - half, c->center() + half));
  }
  return out;
}

}  // namespace

Angles AnglesOf(const eng::Vec3& d) {
  return {glm::degrees(std::atan2(d.x, d.z)),
          glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)))};
}

eng::Quat ViewRotation(Angles a) {
  return eng::QuatFromEuler({-a.pitch, a.yaw, 0.0f});
}

bool Rig::Find(const eng::World& world, Rig& out) {
  auto* view = world.FindObjectOfType<gameplay::MainCamera>();
  auto* rifle = world.FindObjectOfType<gameplay::SniperHolder>();
  if (!view || !rifle || !rifle->raystartpoint) return false;
  out.camera = view->gameObject();
  out.muzzle = rifle->raystartpoint.get();
  out.yawRange = view->XClamp;
  out.pitchRange = view->YClamp;
  return true;
}

Aim AimWith(const Rig& rig, Angles a) {
  const eng::Transform& cam = rig.camera->transform();
  const eng::Transform& muzzle = rig.muzzle->transform();
  // The muzzle's pose in the camera's frame stays as it is; only the camera turns.
  const eng::Quat inverse = glm::inverse(cam.rotation());
  const eng::Vec3 offset = inverse * (muzzle.position() - cam.position());
  const eng::Vec3 forward = inverse * muzzle.forward();
  const eng::Quat turned = ViewRotation(a);
  Aim out;
  out.angles = a;
  out.origin = cam.position() + turned * offset;
  out.direction = glm::normalize(turned * forward);
  out.inRange = Within(a.yaw, rig.yawRange) && Within(a.pitch, rig.pitchRange);
  return out;
}

Aim AimAt(const Rig& rig, const eng::Vec3& point) {
  // Start from the camera's own centre, then correct for where the muzzle sits and points.
  Angles a = AnglesOf(point - rig.camera->transform().position());
  for (int i = 0; i < 4; ++i) {
    const Aim aim = AimWith(rig, a);
    const Angles want = AnglesOf(point - aim.origin);
    const Angles have = AnglesOf(aim.direction);
    a.yaw += want.yaw - have.yaw;
    a.pitch += want.pitch - have.pitch;
  }
  return AimWith(rig, a);
}

bool IsProp(const eng::GameObject* o) {
  return o &&
         (o->GetComponent<gameplay::BlackObstacles>() ||
          o->GetComponent<gameplay::OrangeObstacles>() || o->GetComponent<gameplay::DangerBomb>());
}

eng::GameObject* OwnerOf(const eng::Collider* c) {
  if (!c) return nullptr;
  if (eng::Rigidbody* body = c->attachedRigidbody()) return body->gameObject();
  return c->gameObject();
}

Look Cast(eng::PhysicsWorld& physics, const Aim& aim, bool throughProps) {
  Look out;
  eng::Vec3 origin = aim.origin;
  float travelled = 0;
  // A handful of props in a row at most; the bound keeps a pathological scene finite.
  for (int guard = 0; guard < 32; ++guard) {
    eng::RaycastHit hit;
    if (!physics.Raycast(origin, aim.direction, kRayLength - travelled, &hit)) return out;
    if (!out.first) out.first = hit.collider;
    eng::GameObject* owner = OwnerOf(hit.collider);
    const bool passed = std::find(out.props.begin(), out.props.end(), owner) != out.props.end();
    if (!passed && !(throughProps && IsProp(owner))) {
      out.hit = hit.collider;
      out.point = hit.point;
      out.distance = travelled + hit.distance;
      return out;
    }
    if (!passed) out.props.push_back(owner);
    // Go on from where the ray leaves the prop: a ray that starts inside a shape may or may not
    // meet it again, so the prop's own extent decides.
    const float past = std::max(ExitProp(owner, hit.point, aim.direction), 0.0f) + kStepPast;
    travelled += hit.distance + past;
    origin = hit.point + aim.direction * past;
    if (travelled >= kRayLength) return out;
  }
  return out;
}

Zones ZonesOf(const gameplay::Enemy& enemy) {
  Zones z;
  const eng::GameObject* root = enemy.gameObject();
  const eng::GameObject* figure = root->childCount() > 0 ? root->GetChild(0) : nullptr;
  const eng::GameObject* head = figure && figure->childCount() > 2 ? figure->GetChild(2) : nullptr;
  if (auto* sphere = head ? head->GetComponent<eng::SphereCollider>() : nullptr; Usable(sphere)) {
    const eng::Transform& t = head->transform();
    const eng::Vec3 c = t.TransformPoint(sphere->center());
    const float r = sphere->radius() * MaxAbs(t.lossyScale());
    z.head = sphere;
    z.headPoints.push_back(c);
    for (const eng::Vec3& d :
         {eng::Vec3(0, 1, 0), eng::Vec3(0, -1, 0), eng::Vec3(1, 0, 0), eng::Vec3(-1, 0, 0)})
      z.headPoints.push_back(c + d * (0.55f * r));
  }
  if (auto* capsule = root->GetComponent<eng::CapsuleCollider>(); Usable(capsule)) {
    const eng::Transform& t = root->transform();
    eng::Vec3 axis(0.0f);
    axis[static_cast<int>(capsule->direction())] = 1.0f;
    const float half = std::max(0.0f, 0.5f * capsule->height() - capsule->radius());
    z.body = capsule;
    for (float f : {0.0f, 0.5f, -0.5f, 0.85f, -0.85f})
      z.bodyPoints.push_back(t.TransformPoint(capsule->center() + axis * (half * f)));
  }
  return z;
}

bool IsZone(const Zones& z, const eng::Collider* c) {
  return c && (c == z.head || c == z.body);
}

}  // namespace sight

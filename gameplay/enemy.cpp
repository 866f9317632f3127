/*
 * Turns an enemy into a limp black figure when its body zone or its head zone is hit. Both kills
 * work on one bone list: Enemy::Awake fills it, the two Start methods switch the bones' colliders
 * off, and ReleaseBones frees them at the kill. A bullet hit runs the kill first and then adds the
 * effects, with the zone's tag as the guard against a second round, while `once` guards the kill
 * itself. A kill also takes the walker off the list in `characters`, which halts and restarts the
 * walkers still on it. PushRagdoll has a bone to push only after the release.
 */
#include "gameplay/enemy.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/figure_animator.h"
#include "gameplay/hit_marker.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/soundmanager.h"

namespace gameplay {

ENGINE_REGISTER(Enemy)
ENGINE_REGISTER(Head)
ENGINE_REGISTER(characters)

void Enemy::Reflect(eng::TypeBuilder<Enemy>& t) {
  t.Field("ragdollRb", &Enemy::ragdollRb)
      .Field("characters", &Enemy::characters)
      .Field("Ui", &Enemy::Ui)
      .Field("once", &Enemy::once)
      .Method("Body", &Enemy::Body)
      .Method("ragdoll", &Enemy::ragdoll);
}

void Head::Reflect(eng::TypeBuilder<Head>& t) {
  t.Field("characters", &Head::characters)
      .Field("Ui", &Head::Ui)
      .Field("_enemy", &Head::_enemy)
      .Field("once", &Head::once)
      .Method("_Head", &Head::_Head)
      .Method("ragdoll", &Head::ragdoll);
}

void characters::Reflect(eng::TypeBuilder<characters>& t) {
  t.Field("followers", &characters::followers)
      .Method("stopenemeyFollow", &characters::stopenemeyFollow)
      .Method("startenemyFollow", &characters::startenemyFollow);
}

namespace {

void EnableCollider(eng::GameObject* o, bool on) {
  if (!o) return;
  if (auto* c = o->GetComponent<eng::Collider>()) c->SetEnabled(on);
}

template <class C>
void DisableOn(eng::GameObject* o) {
  if (!o) return;
  if (auto* c = o->GetComponent<C>()) c->SetEnabled(false);
}

/// How fast a released knee starts to buckle, metres per second along the figure's facing: a
/// straight leg standing on the ground would otherwise hold the figure up like a stilt.
constexpr float kKneeGive = 1.2f;

/// Frees every bone of `bones`: dynamic, collider back on; the knees start to give.
void ReleaseBones(const std::vector<eng::Ref<eng::Rigidbody>>& bones) {
  // Two passes: every bone is dynamic before the first knee is pushed, so no push pulls on a
  // neighbour that is still kinematic.
  for (const auto& rb : bones) {
    if (!rb) continue;
    rb->SetKinematic(false);
    EnableCollider(rb->gameObject(), true);
  }
  for (const auto& rb : bones) {
    // A hinge joint is what marks a bone as a knee here.
    if (!rb || !rb->GetComponent<eng::HingeJoint>()) continue;
    eng::Vec3 ahead = rb->transform().forward();
    // Only the horizontal facing counts, and it is normalised again, so a tilted shin still gets
    // the full speed: forward (0.6, 0.8, 0) becomes (1, 0, 0) and the push (1.2, 0, 0). A shin
    // that faces straight up or down has no such direction and is skipped, since normalising a
    // zero vector gives NaN.
    ahead.y = 0;
    if (glm::length(ahead) > 1e-4f)
      rb->AddForce(glm::normalize(ahead) * kKneeGive, eng::ForceMode::VelocityChange);
  }
}

/// World centre of the collider on `rb`'s object (its own position without one).
eng::Vec3 BoneCentre(const eng::Rigidbody& rb) {
  const eng::Transform& t = rb.transform();
  const auto* c = rb.GetComponent<eng::Collider>();
  return c ? t.TransformPoint(c->center()) : t.position();
}

/// Takes the walker on `root` out of the container and removes its walking components.
void RemoveWalking(eng::GameObject* root, gameplay::characters* container) {
  if (!root) return;
  auto* follower = root->GetComponent<eng::SplineFollower>();
  // Only the list entry goes here. The follower component must still exist for this lookup, so
  // DestroyWalking has to come later.
  if (container && follower) container->Remove(follower);
}

void DestroyWalking(eng::GameObject* root) {
  if (!root) return;
  if (auto* f = root->GetComponent<eng::SplineFollower>()) eng::Destroy(f);
  if (auto* p = root->GetComponent<eng::SplinePath>()) eng::Destroy(p);
}

void SpawnBlood(Ingamemanager* ui, eng::GameObject* other) {
  if (!ui || !other) return;
  eng::ParticleSystem* tmpl = ui->Bloodparticle.get();
  if (!tmpl) return;
  // The burst appears at the object that was hit but keeps the template's own rotation.
  eng::GameObject* copy = other->world().Instantiate(
      tmpl->gameObject(), other->transform().position(), tmpl->transform().rotation());
  if (!copy) return;
  if (auto* ps = copy->GetComponent<eng::ParticleSystem>()) ps->Play();
}

void SpawnCoin(Ingamemanager* ui, eng::GameObject* other) {
  if (!ui || !other) return;
  eng::GameObject* tmpl = ui->Coin3d.get();
  if (!tmpl) return;
  // The offset is along the world axes, whatever way `other` faces: a hit object at (1, 0, 5)
  // gives a coin at (3, 2, 5).
  other->world().Instantiate(tmpl, other->transform().position() + eng::Vec3(2, 2, 0),
                             tmpl->transform().rotation());
}

}  // namespace

eng::Rigidbody* PushRagdoll(eng::GameObject* enemyRoot, const eng::Vec3& point,
                            const eng::Vec3& impulse) {
  if (!enemyRoot) return nullptr;
  eng::Rigidbody* nearest = nullptr;
  float best = 0;
  // Call this after the kill: living bones are kinematic and would all be passed over. The root is
  // excluded explicitly because a head kill, unlike a body kill, leaves its rigid body in place.
  for (eng::Rigidbody* rb : enemyRoot->GetComponentsInChildren<eng::Rigidbody>()) {
    // The free bones only: not the root's body, not the frozen head zone, not a living bone.
    if (rb->gameObject() == enemyRoot || rb->isKinematic() ||
        rb->constraints() != eng::RigidbodyConstraints::None)
      continue;
    const float d = glm::distance(BoneCentre(*rb), point);
    // On equal distances the bone that comes first in the hierarchy stays chosen.
    if (!nearest || d < best) nearest = rb, best = d;
  }
  if (!nearest) return nullptr;
  nearest->AddForce(impulse, eng::ForceMode::Impulse);
  // The impulse alone would only shift the bone; arm × impulse adds the spin of a hit away from
  // its centre. With the point 0.5 m above the centre and an impulse of (0, 0, 10), the torque is
  // (5, 0, 0).
  nearest->AddTorque(glm::cross(point - BoneCentre(*nearest), impulse), eng::ForceMode::Impulse);
  return nearest;
}

void Blacken(eng::GameObject* skin) {
  if (!skin) return;
  auto* renderer = skin->GetComponent<eng::MeshRenderer>();
  if (!renderer) return;
  const eng::Color black{0.0f, 0.0f, 0.0f, 1.0f};
  // Taking the own copy changes which material the renderer draws with. FigureSkin::LateUpdate
  // notices that and hands the black copy to the parts, so this one write darkens the whole
  // figure.
  eng::Material& own = renderer->material();
  own.SetColor("_BaseColor", black);
  own.SetColor("_EmissionColor", black);
}

// Enemy -------------------------------------------------------------------------------------------

void Enemy::Awake() {
  characters = world().FindObjectOfType<gameplay::characters>();
  Ui = world().FindObjectOfType<Ingamemanager>();
  ragdollRb.clear();
  // Every body of the enemy in hierarchy order: the root's own first, the head zone's last;
  // the bones are the ones in between.
  std::vector<eng::Rigidbody*> bodies = gameObject()->GetComponentsInChildren<eng::Rigidbody>();
  // Writing the bound as i + 1 < size keeps an empty list from wrapping around, as size() - 1
  // would. With 14 bodies the bones are entries 1 to 12; with two or fewer there are none.
  for (size_t i = 1; i + 1 < bodies.size(); ++i) ragdollRb.emplace_back(bodies[i]);
}

void Enemy::Start() {
  // The bones' colliders stay off while the enemy lives, so that only the two hit zones can be
  // struck; ReleaseBones turns them on again.
  for (const auto& rb : ragdollRb)
    if (rb) EnableCollider(rb->gameObject(), false);
}

void Enemy::bullethit(eng::GameObject* other) {
  if (!other) return;
  eng::log::Info(other->tag());
  // Keep what the kill needs: Body() removes this component.
  eng::World& w = world();
  eng::GameObject* root = gameObject();
  if (root->CompareTag("Body")) {
    Body();
    soundmanager::PlayClip(&soundmanager::bodyhit);
    PlayBloodparticle(other);
    coininstatiation(other);
    // Without its tag the root no longer passes the test above, so a later hit brings no second
    // sound, burst or coin. The obstacles are armed on every hit with a non-null `other`, tagged
    // or not.
    root->SetTag("Untagged");
  }
  BlackObstacles::ArmAll(w);
}

void Enemy::Body() {
  if (once) return;
  eng::GameObject* root = gameObject();
  eng::GameObject* figure = root->GetChild(0);
  // Both hit zones go off before ragdoll() switches the bones' colliders on, because the zones
  // overlap the limbs and would push them apart.
  DisableOn<eng::CapsuleCollider>(root);
  if (auto* rb = root->GetComponent<eng::Rigidbody>()) eng::Destroy(rb);
  if (figure) {
    DisableOn<eng::SphereCollider>(figure->GetChild(2));
    // The animator has to stop before the release, or its LateUpdate would keep writing bone
    // rotations over the physics.
    DisableOn<FigureAnimator>(figure);
    Blacken(figure->GetChild(0));
  }
  ragdoll();
  // The order matters: the walker leaves the list while its follower still exists, the kill is
  // then counted with the list already up to date, and the walking components go last.
  RemoveWalking(root, characters.get());
  if (Ingamemanager* ui = Ui.get()) ui->EnemyCount();
  DestroyWalking(root);
  eng::Destroy(this);
  once = true;
}

void Enemy::ragdoll() {
  ReleaseBones(ragdollRb);
}

void Enemy::PlayBloodparticle(eng::GameObject* other) {
  SpawnBlood(Ui.get(), other);
}

void Enemy::coininstatiation(eng::GameObject* other) {
  SpawnCoin(Ui.get(), other);
}

// Head --------------------------------------------------------------------------------------------

void Head::Awake() {
  characters = world().FindObjectOfType<gameplay::characters>();
  Ui = world().FindObjectOfType<Ingamemanager>();
  // The head sits two levels below the root: its parent is the figure, its grandparent the enemy.
  // If either is absent, `_enemy` stays null and ragdoll() releases nothing.
  eng::GameObject* parent = gameObject()->parent();
  eng::GameObject* grandparent = parent ? parent->parent() : nullptr;
  _enemy = grandparent ? grandparent->GetComponent<Enemy>() : nullptr;
  if (auto* sphere = GetComponent<eng::SphereCollider>()) sphere->SetTrigger(false);
  // The head zone's body belongs to the figure file (so that the enemy's bone list does not
  // depend on which of the two is created first); one is added only when it is missing.
  auto* rb = GetComponent<eng::Rigidbody>();
  if (!rb) rb = gameObject()->AddComponent<eng::Rigidbody>();
  // Besides holding the zone still, the freeze is how PushRagdoll tells this body from the free
  // bones.
  rb->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
}

void Head::Start() {
  // Repeats what Enemy::Start does on the same list; switching a collider off twice changes
  // nothing.
  if (Enemy* e = _enemy.get())
    for (const auto& rb : e->ragdollRb)
      if (rb) EnableCollider(rb->gameObject(), false);
}

void Head::bullethit(eng::GameObject* other) {
  eng::log::Info(gameObject()->tag());
  eng::World& w = world();
  if (gameObject()->CompareTag("Head")) {
    _Head();
    soundmanager::PlayClip(&soundmanager::headshot);
    // `other` may be null here, unlike in Enemy::bullethit: the marker then falls back to the
    // head's own position, the coin and the burst are left out, and the obstacles are still armed.
    HitMarker::ShowAll(w, other ? other->transform().position() : transform().position());
    coininstatiation(other);
    PlayBloodparticle(other);
    gameObject()->SetTag("Untagged");
  }
  BlackObstacles::ArmAll(w);
}

void Head::_Head() {
  if (once) return;
  eng::GameObject* figure = gameObject()->parent();
  eng::GameObject* root = figure ? figure->parent() : nullptr;
  DisableOn<eng::SphereCollider>(gameObject());
  DisableOn<eng::CapsuleCollider>(root);
  if (figure) {
    DisableOn<FigureAnimator>(figure);
    Blacken(figure->GetChild(0));
  }
  // Must run before the Enemy is destroyed below, since the bone list belongs to that component.
  ragdoll();
  RemoveWalking(root, characters.get());
  if (Ingamemanager* ui = Ui.get()) ui->EnemyCount();
  DestroyWalking(root);
  if (root)
    if (auto* e = root->GetComponent<Enemy>()) eng::Destroy(e);
  once = true;
}

void Head::ragdoll() {
  if (Enemy* e = _enemy.get()) ReleaseBones(e->ragdollRb);
}

void Head::PlayBloodparticle(eng::GameObject* other) {
  SpawnBlood(Ui.get(), other);
}

void Head::coininstatiation(eng::GameObject* other) {
  SpawnCoin(Ui.get(), other);
}

// characters --------------------------------------------------------------------------------------

void characters::Awake() {
  followers.clear();
  eng::GameObject* self = gameObject();
  // Only direct children are looked at, so a walker nested deeper is neither listed nor reported.
  for (int i = 0; i < self->childCount(); ++i) {
    eng::GameObject* child = self->GetChild(i);
    if (auto* f = child->GetComponent<eng::SplineFollower>())
      followers.emplace_back(f);
    else
      eng::log::Warning("characters: \"" + child->Path() + "\" has no SplineFollower");
  }
}

void characters::stopenemeyFollow() {
  for (const auto& f : followers) {
    if (!f) continue;
    // FigureAnimator reads this flag each frame, so a halted figure also changes from its walk
    // clip to idle.
    f->SetAutoFollow(false);
    if (auto* rb = f->gameObject()->GetComponent<eng::Rigidbody>())
      rb->SetConstraints(eng::RigidbodyConstraints::FreezeAll);
  }
}

void characters::startenemyFollow() {
  for (const auto& f : followers) {
    if (!f) continue;
    // The reverse order of stopenemeyFollow: the body is unfrozen before the follower moves it
    // again. None clears every constraint on the body, not just those set by the stop.
    if (auto* rb = f->gameObject()->GetComponent<eng::Rigidbody>())
      rb->SetConstraints(eng::RigidbodyConstraints::None);
    f->SetAutoFollow(true);
  }
}

bool characters::Remove(const eng::SplineFollower* follower) {
  const auto before = followers.size();
  // Every entry equal to `follower` goes, so duplicates leave together. A null argument would
  // match empty references and report true, which is why RemoveWalking tests the follower first.
  std::erase_if(followers,
                [&](const eng::Ref<eng::SplineFollower>& f) { return f.get() == follower; });
  return followers.size() != before;
}

}  // namespace gameplay

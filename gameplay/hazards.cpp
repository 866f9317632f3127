/*
 * Turns collisions of two kinds of physics props into chain reactions. A hit pushes the struck
 * prop and arms the black obstacles, whose own touch can set off a bomb in turn. A bomb also
 * swells its sphere collider for a moment so that it reaches bodies nearby, and a delayed call
 * shrinks it again. The explosion effect comes from the level manager, which the bomb looks up
 * once when it wakes.
 */
#include "gameplay/hazards.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/routines/delayed_calls.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/soundmanager.h"

namespace gameplay {

ENGINE_REGISTER(OrangeObstacles)
ENGINE_REGISTER(DangerBomb)

void OrangeObstacles::Reflect(eng::TypeBuilder<OrangeObstacles>&) {}

void OrangeObstacles::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Bullet")) return;
  ExplosionPush(GetComponent<eng::Rigidbody>(), 2000.0f, 2000.0f);
  BlackObstacles::ArmAll(world());
  soundmanager::PlayClip(&soundmanager::wallhit);
}

void DangerBomb::Reflect(eng::TypeBuilder<DangerBomb>& t) {
  t.Field("Ui", &DangerBomb::Ui).Method("normalradius", &DangerBomb::normalradius);
}

void DangerBomb::Awake() {
  Ui = world().FindObjectOfType<Ingamemanager>();
}

void DangerBomb::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* other = collision.gameObject;
  if (!other) return;
  if (other->CompareTag("Bullet") || other->name().find("Black") != std::string::npos) {
    eng::log::Info("Black");
    eng::Rigidbody* rb = GetComponent<eng::Rigidbody>();
    // The constraints go before the push, because a body still frozen by them would not move.
    if (rb) rb->SetConstraints(eng::RigidbodyConstraints::None);
    ExplosionPush(rb, 1000.0f, 1000.0f);
    if (auto* sphere = GetComponent<eng::SphereCollider>()) sphere->SetRadius(kSwollenRadius);
    // The call finds its target by name, so the string has to match the one registered in Reflect;
    // otherwise the sphere would stay at radius 4.
    eng::CallLater(this, "normalradius", kSwellSeconds);
    BlackObstacles::ArmAll(world());
    PlayBombparticle(other);
  }
  // Not an else branch: an object tagged Body whose name contains "Black" sets the bomb off and is
  // also reported to its Enemy.
  if (other->CompareTag("Body")) {
    if (auto* enemy = other->GetComponent<Enemy>()) enemy->Body();
    soundmanager::PlayClip(&soundmanager::bomb);
    eng::log::Info("body");
  }
}

void DangerBomb::normalradius() {
  if (auto* sphere = GetComponent<eng::SphereCollider>()) sphere->SetRadius(kNormalRadius);
}

void DangerBomb::PlayBombparticle(eng::GameObject* other) {
  Ingamemanager* ui = Ui.get();
  eng::ParticleSystem* tmpl = ui ? ui->Bombparticle.get() : nullptr;
  if (!tmpl || !other) return;
  eng::GameObject* copy = world().Instantiate(tmpl->gameObject(), other->transform().position(),
                                              tmpl->transform().rotation());
  if (!copy) return;
  if (auto* ps = copy->GetComponent<eng::ParticleSystem>()) ps->Play();
}

}  // namespace gameplay

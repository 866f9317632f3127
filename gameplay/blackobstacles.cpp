/*
 * Turns a bullet's entry into a push and a scene-wide arming, and a later loss of contact with an
 * enemy's head or body into a kill. OnTriggerEnter sets `hitwithbullet` through ArmAll, and
 * OnCollisionExit ignores contacts until that flag is set. A kill enlarges the box collider, and a
 * delayed call shrinks it again.
 */
#include "gameplay/blackobstacles.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/routines/delayed_calls.h"
#include "gameplay/enemy.h"
#include "gameplay/soundmanager.h"

namespace gameplay {

ENGINE_REGISTER(BlackObstacles)

void BlackObstacles::Reflect(eng::TypeBuilder<BlackObstacles>& t) {
  // Swell schedules this method by name, so the string here and the one there must stay the same.
  t.Field("hitwithbullet", &BlackObstacles::hitwithbullet)
      .Method("normalradius", &BlackObstacles::normalradius);
}

void ExplosionPush(eng::Rigidbody* body, float strength, float radius) {
  if (body) body->AddExplosionForce(strength, kExplosionCentre, radius);
}

void BlackObstacles::ArmAll(eng::World& world) {
  for (BlackObstacles* b : world.FindObjectsOfType<BlackObstacles>()) b->hitwithbullet = true;
}

void BlackObstacles::Awake() {
  // Discards any value the field was given before, so an obstacle starts unarmed.
  hitwithbullet = false;
}

void BlackObstacles::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Bullet")) return;
  ExplosionPush(GetComponent<eng::Rigidbody>(), 5000.0f, 5000.0f);
  ArmAll(world());
  soundmanager::PlayClip(&soundmanager::wallhit);
}

void BlackObstacles::OnCollisionExit(const eng::Collision& collision) {
  if (!hitwithbullet) return;
  eng::GameObject* other = collision.gameObject;
  if (!other) return;
  if (other->CompareTag("Head")) {
    if (auto* head = other->GetComponent<Head>()) head->_Head();
    if (auto* rb = other->GetComponent<eng::Rigidbody>()) rb->SetKinematic(false);
    Swell();
  } else if (other->CompareTag("Body")) {
    auto* enemy = other->GetComponent<Enemy>();
    // No Enemy means no kill here, so the box keeps its size.
    if (!enemy) return;
    enemy->Body();
    // The body kill has removed the root's own body already; nothing is left to release.
    if (auto* rb = other->GetComponent<eng::Rigidbody>()) rb->SetKinematic(false);
    Swell();
    eng::log::Info("Black exit");
  }
}

void BlackObstacles::Swell() {
  if (auto* box = GetComponent<eng::BoxCollider>()) box->SetSize(eng::Vec3(kSwollenSize));
  eng::CallLater(this, "normalradius", kSwellSeconds);
}

void BlackObstacles::normalradius() {
  if (auto* box = GetComponent<eng::BoxCollider>()) box->SetSize(eng::Vec3(kNormalSize));
}

}  // namespace gameplay

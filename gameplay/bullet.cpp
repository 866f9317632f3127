#include "gameplay/bullet.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "gameplay/bullet_camera.h"
#include "gameplay/enemy.h"
#include "gameplay/hit_marker.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/stop_bullet_follow_camera.h"

namespace gameplay {

ENGINE_REGISTER(Bullet)
ENGINE_REGISTER(BulletFlightEnd)

namespace {

/// Steps 2 to 4 of the end of a flight: time scale 1, physics step 0.02 s, walkers on, the kept
/// chase camera removed.
void RestoreAfterFlight(eng::World& world, gameplay::characters* walkers,
                        StopBulletFollowCamera* stop) {
  eng::Clock& clock = world.time();
  clock.SetTimeScale(1.0f);
  clock.SetFixedDeltaTime(SniperHolder::kNormalFixedStep);
  if (walkers) walkers->startenemyFollow();
  if (stop) stop->destroyfollowcamera();
}

}  // namespace

void Bullet::Reflect(eng::TypeBuilder<Bullet>& t) {
  t.Field("BulletSpeed", &Bullet::BulletSpeed)
      .Field("HitPush", &Bullet::HitPush)
      .Field("_stopbulletcamera", &Bullet::_stopbulletcamera)
      .Field("characters", &Bullet::characters);
  eng::RoutineOperation(t, "unscope", &Bullet::unscope);
}

void BulletFlightEnd::Reflect(eng::TypeBuilder<BulletFlightEnd>& t) {
  t.Field("_stopbulletcamera", &BulletFlightEnd::_stopbulletcamera)
      .Field("characters", &BulletFlightEnd::characters);
}

void Bullet::Awake() {
  _stopbulletcamera = world().FindObjectOfType<StopBulletFollowCamera>();
  characters = world().FindObjectOfType<gameplay::characters>();
  level_ = world().FindObjectOfType<Ingamemanager>();
  if (level_) shot_ = level_->ShotFired();
}

void Bullet::FixedUpdate() {
  eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
  eng::Camera* view = eng::Camera::main(world());
  if (!body || !view) return;
  const float step = world().time().fixedDeltaTime();
  const eng::Vec3 velocity = body->velocity();
  if (glm::length(velocity) > 1e-3f) heading_ = glm::normalize(velocity);
  body->AddForce(view->transform().forward() * BulletSpeed * step, eng::ForceMode::Impulse);
}

void Bullet::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* other = collision.gameObject;
  if (!other) return;
  eng::log::Info(other->tag());
  const Ingamemanager::ShotContact contact(level_.get(), shot_, other);
  const bool ends = other->CompareTag("Body") || other->CompareTag("Head") ||
                    other->CompareTag("EndWall") || other->CompareTag("Obstacle");
  const eng::Vec3 struck = ends ? StruckPoint(collision) : collision.point;
  // The ragdoll bone a kill's push went into: the kill cam watches it fall.
  eng::Rigidbody* bone = nullptr;
  // The tag is read anew for each test: a hit enemy retags itself "Untagged".
  if (other->CompareTag("Body")) {
    if (Enemy* enemy = other->GetComponent<Enemy>()) {
      enemy->bullethit(other);
      if (!other->CompareTag("Body")) bone = PushRagdoll(other, struck, heading_ * HitPush);
    }
    StartUnscope();
  }
  if (other->CompareTag("Head")) {
    if (Head* head = other->GetComponent<Head>()) {
      head->bullethit(other);
      eng::GameObject* figure = other->parent();
      if (!other->CompareTag("Head")) {
        if (figure) bone = PushRagdoll(figure->parent(), struck, heading_ * HitPush);
        // The mark goes where this bullet struck the head, and falls with the bone hit there.
        HitMarker::ShowAll(world(), struck, bone ? bone->gameObject() : other);
      }
    }
    StartUnscope();
  }
  // A head shot's kill cam turns to the first thing the bullet strikes.
  if (ends)
    if (BulletCamera* cam = BulletCamera::Of(world(), gameObject()))
      cam->Hit(struck, bone ? bone->gameObject() : nullptr);
  if (other->CompareTag("EndWall")) StartUnscope();
  if (other->CompareTag("Obstacle")) StartUnscope();
}

void Bullet::OnTriggerEnter(eng::Collider* other) {
  // A black obstacle reacts to the bullet in its trigger; the shot may have set off a chain.
  if (!other) return;
  const Ingamemanager::ShotContact contact(level_.get(), shot_, other->gameObject());
}

eng::Vec3 Bullet::StruckPoint(const eng::Collision& collision) {
  // A fast bullet's contact may be reported across a gap; the point where its line of flight
  // meets the touched collider is where it struck (before the hit takes the collider away).
  eng::PhysicsWorld* physics = world().service<eng::PhysicsWorld>();
  if (!physics || !collision.collider) return collision.point;
  constexpr float kBack = 1.0f;
  const uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::layers::Bullet);
  eng::RaycastHit hit;
  if (physics->Raycast(transform().position() - heading_ * kBack, heading_, 2 * kBack, &hit,
                       mask) &&
      hit.collider == collision.collider)
    return hit.point;
  return collision.point;
}

void Bullet::StartUnscope() {
  // Later contacts leave this time alone, since HandOverFlightEnd measures the remaining wait from
  // the first one.
  if (firstContact_ < 0) firstContact_ = world().time().timeAsDouble();
  eng::StartRoutine(this, unscope(), "unscope");
}

eng::Routine Bullet::unscope() {
  co_await eng::WaitSeconds(1.0);
  // Runs before Destroy so that OnDestroy finds flightEnded_ set and does not restore a second
  // time.
  EndFlight();
  // Destroying the bullet also ends every other unscope still waiting on it.
  eng::Destroy(gameObject());
}

void Bullet::EndFlight() {
  flightEnded_ = true;
  RestoreAfterFlight(world(), characters.get(), _stopbulletcamera.get());
}

void Bullet::OnDestroy() {
  if (!flightEnded_) EndFlight();
}

void Bullet::HandOverFlightEnd() {
  if (flightEnded_ || firstContact_ < 0 || doomed()) return;
  eng::World& w = world();
  const double left = firstContact_ + 1.0 - w.time().timeAsDouble();
  // Due in this very frame (the wall took the bullet in the physics step before its end of
  // flight ran): it ends now, as it would have, not a frame later on a keeper.
  if (left <= 1e-6) {
    EndFlight();
    return;
  }
  flightEnded_ = true;
  eng::GameObject* keeper = w.CreateObject("BulletFlightEnd");
  keeper->transform().SetPosition(transform().position());
  auto* end = keeper->AddComponent<BulletFlightEnd>();
  end->_stopbulletcamera = _stopbulletcamera;
  end->characters = characters;
  // The chase camera stays where the bullet stopped until the flight ends; a tap may still
  // skip it through the scene's chase-camera trigger.
  if (gameObject()->childCount() > 0) {
    eng::GameObject* chase = gameObject()->GetChild(0);
    chase->SetParent(keeper, true);
    if (_stopbulletcamera && !_stopbulletcamera->_Bulletfollowcamera)
      _stopbulletcamera->_Bulletfollowcamera = chase;
  }
  eng::StartRoutine(end, end->Finish(left), "Finish");
}

eng::Routine BulletFlightEnd::Finish(double seconds) {
  co_await eng::WaitSeconds(seconds);
  flightEnded_ = true;
  RestoreAfterFlight(world(), characters.get(), _stopbulletcamera.get());
  eng::Destroy(gameObject());
}

void BulletFlightEnd::OnDestroy() {
  // Reached with the flag unset when the object goes before Finish has run its course.
  if (!flightEnded_) RestoreAfterFlight(world(), characters.get(), _stopbulletcamera.get());
  flightEnded_ = true;
}

}  // namespace gameplay

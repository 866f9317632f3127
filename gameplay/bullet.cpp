#include "gameplay/bullet.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "gameplay/enemy.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/stop_bullet_follow_camera.h"

namespace gameplay {

ENGINE_REGISTER(Bullet)

void Bullet::Reflect(eng::TypeBuilder<Bullet>& t) {
  t.Field("BulletSpeed", &Bullet::BulletSpeed)
      .Field("_stopbulletcamera", &Bullet::_stopbulletcamera)
      .Field("characters", &Bullet::characters);
  eng::RoutineOperation(t, "unscope", &Bullet::unscope);
}

void Bullet::Awake() {
  _stopbulletcamera = world().FindObjectOfType<StopBulletFollowCamera>();
  characters = world().FindObjectOfType<gameplay::characters>();
}

void Bullet::FixedUpdate() {
  eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
  eng::Camera* view = eng::Camera::main(world());
  if (!body || !view) return;
  const float step = world().time().fixedDeltaTime();
  body->AddForce(view->transform().forward() * BulletSpeed * step, eng::ForceMode::Impulse);
}

void Bullet::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* other = collision.gameObject;
  if (!other) return;
  eng::log::Info(other->tag());
  // The tag is read anew for each test: a hit enemy retags itself "Untagged".
  if (other->CompareTag("Body")) {
    if (Enemy* enemy = other->GetComponent<Enemy>()) enemy->bullethit(other);
    eng::StartRoutine(this, unscope(), "unscope");
  }
  if (other->CompareTag("Head")) {
    if (Head* head = other->GetComponent<Head>()) head->bullethit(other);
    eng::StartRoutine(this, unscope(), "unscope");
  }
  if (other->CompareTag("EndWall")) eng::StartRoutine(this, unscope(), "unscope");
  if (other->CompareTag("Obstacle")) eng::StartRoutine(this, unscope(), "unscope");
}

eng::Routine Bullet::unscope() {
  co_await eng::WaitSeconds(1.0);
  EndFlight();
  // Destroying the bullet also ends every other unscope still waiting on it.
  eng::Destroy(gameObject());
}

void Bullet::EndFlight() {
  flightEnded_ = true;
  eng::Clock& clock = world().time();
  clock.SetTimeScale(1.0f);
  clock.SetFixedDeltaTime(SniperHolder::kNormalFixedStep);
  if (characters) characters->startenemyFollow();
  if (_stopbulletcamera) _stopbulletcamera->destroyfollowcamera();
}

void Bullet::OnDestroy() {
  if (!flightEnded_) EndFlight();
}

}  // namespace gameplay

/*
 * Removes bullets that reach the wall, letting each pass on its pending end of flight first.
 */
#include "gameplay/end_wall.h"

#include "engine/core/type_builder.h"
#include "gameplay/bullet.h"

namespace gameplay {

ENGINE_REGISTER(EndWall)

void EndWall::Reflect(eng::TypeBuilder<EndWall>&) {}

void EndWall::OnTriggerEnter(eng::Collider* other) {
  if (!other) return;
  eng::GameObject* o = other->gameObject();
  if (!o->CompareTag("Bullet")) return;
  // Must precede Destroy: otherwise the bullet's OnDestroy would end the flight immediately.
  if (Bullet* bullet = o->GetComponent<Bullet>()) bullet->HandOverFlightEnd();
  eng::Destroy(o);
}

}  // namespace gameplay

/*
 * Takes the chase camera off a bullet that enters the trigger and removes it on a later tap.
 * OnTriggerEnter fills the one reference that Update and destroyfollowcamera work on.
 */
#include "gameplay/stop_bullet_follow_camera.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace gameplay {

ENGINE_REGISTER(StopBulletFollowCamera)

void StopBulletFollowCamera::Reflect(eng::TypeBuilder<StopBulletFollowCamera>& t) {
  t.Field("_Bulletfollowcamera", &StopBulletFollowCamera::_Bulletfollowcamera)
      .Method("destroyfollowcamera", &StopBulletFollowCamera::destroyfollowcamera);
}

void StopBulletFollowCamera::OnTriggerEnter(eng::Collider* other) {
  eng::GameObject* bullet = other ? other->gameObject() : nullptr;
  // A bullet left without children, as when its only child was a chase camera already destroyed,
  // is ignored.
  if (!bullet || !bullet->CompareTag("Bullet") || bullet->childCount() == 0) return;
  // Must come before the detach, after which the bullet has no child 0 to fetch.
  _Bulletfollowcamera = bullet->GetChild(0);
  // The children keep their world pose and stop following the bullet.
  bullet->DetachChildren();
}

void StopBulletFollowCamera::Update() {
  const eng::Input* input = world().service<eng::Input>();
  if (input && input->pointerDownThisFrame() && _Bulletfollowcamera) destroyfollowcamera();
}

void StopBulletFollowCamera::destroyfollowcamera() {
  if (_Bulletfollowcamera) eng::Destroy(_Bulletfollowcamera.get());
}

}  // namespace gameplay

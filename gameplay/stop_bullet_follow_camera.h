#pragma once
/// A trigger volume on the bullet's way. A bullet (tag "Bullet") with children that enters it
/// loses them: its chase camera (child 0) stays where it is and watches the bullet fly on into
/// the target. A tap while that camera is kept removes it.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class StopBulletFollowCamera : public eng::Component {
  ENGINE_COMPONENT(StopBulletFollowCamera, eng::Component)

 public:
  /// The chase camera last taken off a bullet; absent once destroyed.
  eng::Ref<eng::GameObject> _Bulletfollowcamera;

  /// Destroys the kept chase camera, if any.
  void destroyfollowcamera();

  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
};

}  // namespace gameplay

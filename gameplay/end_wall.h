#pragma once
/// An invisible trigger volume behind the level: every object tagged "Bullet" that enters it is
/// destroyed at once. An end of flight that a contact of the bullet has already started keeps
/// its schedule (see `Bullet::HandOverFlightEnd`). Nothing else is touched.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"

namespace gameplay {

class EndWall : public eng::Component {
  ENGINE_COMPONENT(EndWall, eng::Component)

 public:
  void OnTriggerEnter(eng::Collider* other) override;
};

}  // namespace gameplay

#pragma once
/// An invisible trigger volume behind the level: every object tagged "Bullet" that enters it is
/// destroyed at once (with any end-of-flight routine still waiting on it). Nothing else is
/// touched.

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

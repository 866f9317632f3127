#pragma once
/// Sends the player straight on to the stored level when it is created: scene "level"
/// (default 2) while it is below the last index, otherwise a scene drawn from 1 to N − 2 (N the
/// number of scenes).

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class MainMenu : public eng::Component {
  ENGINE_COMPONENT(MainMenu, eng::Component)

 public:
  void Awake() override;
};

}  // namespace gameplay

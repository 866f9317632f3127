#pragma once
/// The rifle's finish: once the golden gunner is unlocked in the menu (ui/character_card.h), the
/// parts listed in `plated` are gold-plated when the level starts, each keeping its light and
/// dark against the others (a light wooden stock turns bright gold, a dark receiver deep gold).

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"

namespace gameplay {

class RifleSkin : public eng::Component {
  ENGINE_COMPONENT(RifleSkin, eng::Component)

 public:
  std::vector<eng::Ref<eng::MeshRenderer>> plated;

  /// The gold of a part whose colour was `c`.
  static eng::Color Gold(const eng::Color& c);

 protected:
  void Start() override;
};

}  // namespace gameplay

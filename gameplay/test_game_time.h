#pragma once
/// Developer aid: shows the running game time on the text label of its own object, as
/// "Time: 12.34" (seconds since the start, slower while the time scale is below 1). Only with the
/// setting "dev.game_time" on: otherwise the label is switched off when the component is
/// created and the component does nothing.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace gameplay {

class Test_GameTime : public eng::Component {
  ENGINE_COMPONENT(Test_GameTime, eng::Component)

 public:
  /// The label on this object (taken when created).
  eng::Ref<eng::ui::Text> timeText;

  /// Whether the settings of `world` ask for the label.
  static bool Shown(const eng::World& world);

  void Awake() override;
  void Update() override;
};

}  // namespace gameplay

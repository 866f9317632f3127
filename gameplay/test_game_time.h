#pragma once
/// Developer aid: shows the running game time on the text label of its own object, as
/// "Time: 12.34" (seconds since the start, slower while the time scale is below 1).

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

  void Awake() override;
  void Update() override;
};

}  // namespace gameplay

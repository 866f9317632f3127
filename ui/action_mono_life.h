#pragma once
/// The lifecycle moments of a scene object as event lists set in the scene: when the component
/// is created, each time it becomes active, at its first frame, each time it becomes inactive,
/// and when it is destroyed. An empty list does nothing.
///
///   {"type": "ActionMonoLife",
///    "enableEvent": [{"target": {"ref": "Panel", "component": "Sfx"}, "operation": "Play"}]}

#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ui {

class ActionMonoLife : public eng::Component {
  ENGINE_COMPONENT(ActionMonoLife, eng::Component)

 public:
  eng::EventList awakeEvent;
  eng::EventList enableEvent;
  eng::EventList startEvent;
  eng::EventList disableEvent;
  eng::EventList destroyEvent;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace ui

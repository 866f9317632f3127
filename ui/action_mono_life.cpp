/*
 * Passes each lifecycle callback of the component on to the event list for that moment, while
 * Reflect publishes the five lists under their field names, so that a scene can fill them without
 * any code of its own.
 */
#include "ui/action_mono_life.h"

#include "engine/core/type_builder.h"

namespace ui {

ENGINE_REGISTER(ActionMonoLife)
void ActionMonoLife::Reflect(eng::TypeBuilder<ActionMonoLife>& t) {
  t.Field("awakeEvent", &ActionMonoLife::awakeEvent)
      .Field("enableEvent", &ActionMonoLife::enableEvent)
      .Field("startEvent", &ActionMonoLife::startEvent)
      .Field("disableEvent", &ActionMonoLife::disableEvent)
      .Field("destroyEvent", &ActionMonoLife::destroyEvent);
}

void ActionMonoLife::Awake() {
  awakeEvent.Invoke();
}
void ActionMonoLife::OnEnable() {
  enableEvent.Invoke();
}
void ActionMonoLife::Start() {
  startEvent.Invoke();
}
void ActionMonoLife::OnDisable() {
  disableEvent.Invoke();
}
void ActionMonoLife::OnDestroy() {
  destroyEvent.Invoke();
}

}  // namespace ui

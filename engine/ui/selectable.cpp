// Selectable, Button and Toggle.

#include "engine/ui/selectable.h"

#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

// Selectable -------------------------------------------------------------------------------------

ENGINE_REGISTER(Selectable)
void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Method("SetInteractable", &Selectable::SetInteractable);
}

bool Selectable::IsInteractable() const {
  // The group lookup comes last, so a selectable that already fails the cheaper tests skips it.
  // UiSystem::DrawLayers repeats these conditions with group results it has gathered, so a change
  // here belongs there too.
  return interactable && isActiveAndEnabled() && !doomed() &&
         GroupStateOf(gameObject()).interactable;
}

Color Selectable::CurrentTint() const {
  return TintFor(IsInteractable());
}

Graphic* Selectable::TargetGraphic() const {
  // An unset or dead reference falls through to this object's own Graphic, which may be absent, so
  // callers must handle null.
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pointerDown_ = true;
}
void Selectable::OnPointerUp(const PointerEventData&) {
  pointerDown_ = false;
}
void Selectable::OnPointerEnter(const PointerEventData&) {
  pointerInside_ = true;
}
void Selectable::OnPointerExit(const PointerEventData&) {
  // pointerDown_ stays set, so sliding back over while still holding shows the pressed look again.
  pointerInside_ = false;
}
void Selectable::OnDisable() {
  // UiSystem sends events only to active, enabled components, so a release or exit while disabled
  // would never arrive and the pressed look would stick.
  pointerDown_ = pointerInside_ = false;
}

// Button -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Button)
void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void WhenClicked(Button* button, Component* owner, std::function<void()> fn) {
  if (button) button->onClick.AddListener(Ref<Component>(owner), std::move(fn));
}

void Button::Press() {
  // Checked at the call, since a listener or game code may have disabled the button after the
  // press began.
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

// Toggle -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Toggle)
void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  t.Field("isOn", &Toggle::isOn)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Field("graphic", &Toggle::graphic)
      .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  // Stored before the listeners run, so they read the new value, and one that sets the same value
  // again returns early instead of recursing.
  isOn = on;
  onValueChanged.Invoke(Arg::Flag(on));
}

void Toggle::OnPointerClick(const PointerEventData&) {
  // Only clicks are gated; SetIsOn called from code also changes a toggle that is not
  // interactable.
  if (!IsInteractable()) return;
  SetIsOn(!isOn);
}

}  // namespace eng::ui

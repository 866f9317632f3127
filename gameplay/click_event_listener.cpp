/*
 * Hands an object's pointer events on to the stored handlers and keeps the pressed state between
 * press and release.
 */
#include "gameplay/click_event_listener.h"

#include "engine/core/type_builder.h"

namespace gameplay {

ENGINE_REGISTER(ClickEventListener)

void ClickEventListener::Reflect(eng::TypeBuilder<ClickEventListener>&) {}

ClickEventListener* ClickEventListener::Get(eng::GameObject* object) {
  if (!object) return nullptr;
  if (auto* listener = object->GetComponent<ClickEventListener>()) return listener;
  return object->AddComponent<ClickEventListener>();
}

void ClickEventListener::OnPointerClick(const eng::ui::PointerEventData& e) {
  // Only a count of exactly 2 counts as double: a count of 3 runs the click handler again.
  if (e.clickCount == 2)
    _doubleClickedHandler(e);
  else
    _clickedHandler(e);
}

void ClickEventListener::OnPointerDown(const eng::ui::PointerEventData& e) {
  // Set before the handler runs, so a handler that asks IsPressed already sees the new state.
  _isPressed = true;
  _onPointerDownHandler(e);
}

void ClickEventListener::OnPointerUp(const eng::ui::PointerEventData& e) {
  _isPressed = false;
  _onPointerUpHandler(e);
}

void ClickEventListener::OnDrag(const eng::ui::PointerEventData& e) {
  _onDragHandler(e);
}

}  // namespace gameplay

/*
 * Turns pointer events into a stick vector and a running sum of its changes. Press records which
 * pointer holds the stick, OnDrag turns each further point into a difference, and TakeMovement
 * drains the sum for its caller. The three vectors are static and so shared by all instances,
 * while the hold itself (isDragging, pointerId) belongs to one.
 */
#include "gameplay/joystick_control.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace gameplay {

eng::Vec2 JoyStickControl::inputVector{0.0f};
eng::Vec2 JoyStickControl::delta{0.0f};
eng::Vec2 JoyStickControl::moved{0.0f};

eng::Vec2 JoyStickControl::TakeMovement() {
  const eng::Vec2 m = moved;
  moved = eng::Vec2(0.0f);
  return m;
}

ENGINE_REGISTER(JoyStickControl)

void JoyStickControl::Reflect(eng::TypeBuilder<JoyStickControl>& t) {
  t.Field("background", &JoyStickControl::background)
      .Field("handle", &JoyStickControl::handle)
      .Field("radius", &JoyStickControl::radius)
      .Field("isDragging", &JoyStickControl::isDragging);
}

void JoyStickControl::Awake() {
  if (background) radius = 0.5f * background->rect().width;
}

eng::Vec2 JoyStickControl::StickAt(eng::Vec2 screenPoint) const {
  eng::Vec2 p{0.0f};
  // With no base, or a point that cannot be converted, the old position is returned, so OnDrag
  // sees a change of zero instead of a jump.
  if (!background || !eng::ui::ScreenPointToLocalPointInRectangle(*background, screenPoint, p))
    return inputVector;
  // A base without width would make every stick position infinite.
  return radius > 0.0f ? p / radius : eng::Vec2(0.0f);
}

void JoyStickControl::PlaceHandle() {
  if (handle) handle->SetAnchoredPosition(inputVector * radius);
}

void JoyStickControl::Press(const eng::ui::PointerEventData& e) {
  // The press position goes into inputVector but not into moved, so landing off centre turns
  // nothing. With radius 50, a press at local (25, 0) gives 0.5 and a drag to (35, 0) then adds
  // 0.2.
  inputVector = StickAt(e.position);
  PlaceHandle();
  isDragging = true;
  pointerId = e.pointerId;
}

void JoyStickControl::OnPointerDown(const eng::ui::PointerEventData& e) {
  if (!Foreign(e)) Press(e);
}

void JoyStickControl::OnInitializePotentialDrag(eng::ui::PointerEventData& e) {
  e.useDragThreshold = false;
}

void JoyStickControl::OnBeginDrag(const eng::ui::PointerEventData& e) {
  // The drag of a press the stick took goes on from the press point: starting it again here
  // would drop the first move.
  if (!isDragging) Press(e);
}

void JoyStickControl::OnDrag(const eng::ui::PointerEventData& e) {
  if (!isDragging || Foreign(e)) return;
  const eng::Vec2 n = StickAt(e.position);
  delta = n - inputVector;
  moved += delta;
  inputVector = n;
  PlaceHandle();
}

void JoyStickControl::OnPointerUp(const eng::ui::PointerEventData& e) {
  if (!Foreign(e)) Release();
}

void JoyStickControl::OnDisable() {
  moved = eng::Vec2(0.0f);
  if (isDragging) Release();
}

void JoyStickControl::Release() {
  // moved is left as it is, so drags just before the release can still be taken; OnDisable clears
  // it separately.
  inputVector = eng::Vec2(0.0f);
  delta = eng::Vec2(0.0f);
  if (handle) handle->SetAnchoredPosition(eng::Vec2(0.0f));
  isDragging = false;
  pointerId = -1;
}

}  // namespace gameplay

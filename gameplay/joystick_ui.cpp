/*
 * Moves a joystick's ring, knob and arrow from pointer events and derives a direction from them.
 * Awake hooks the handlers to a listener on the touch area and puts the widget at rest. A press
 * places the ring and records where the knob stands, each drag measures the finger from there, and
 * a release goes back to rest through RestoreJoystick. Points are local to the ring, so they
 * depend on where it stands at that moment.
 */
#include "gameplay/joystick_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/render/camera.h"
#include "gameplay/click_event_listener.h"

namespace gameplay {

ENGINE_REGISTER(JoystickUI)

void JoystickUI::Reflect(eng::TypeBuilder<JoystickUI>& t) {
  t.Field("m_joyRadius", &JoystickUI::m_joyRadius)
      .Field("m_joyRangeBeginPos", &JoystickUI::m_joyRangeBeginPos)
      .Field("m_joyCenterBeginPos", &JoystickUI::m_joyCenterBeginPos)
      .Field("m_joystickEvent", &JoystickUI::m_joystickEvent)
      .Field("playerMoveDir", &JoystickUI::playerMoveDir)
      .Field("joystickDrag", &JoystickUI::joystickDrag)
      .Field("joystickBg", &JoystickUI::joystickBg)
      .Field("joystickHandle", &JoystickUI::joystickHandle)
      .Field("joystickArrow", &JoystickUI::joystickArrow)
      .Field("UICamera", &JoystickUI::UICamera)
      .Field("isFree", &JoystickUI::isFree)
      .Method("RestoreJoystick", &JoystickUI::RestoreJoystick)
      .Method("ShowJoystick", &JoystickUI::ShowJoystick);
}

void JoystickUI::Awake() {
  if (joystickDrag) {
    m_joystickEvent = ClickEventListener::Get(joystickDrag->gameObject());
    m_joystickEvent->SetPointerDownHandler({this, &JoystickUI::OnPointerDown});
    m_joystickEvent->SetPointerUpHandler({this, &JoystickUI::OnPointerUp});
    m_joystickEvent->SetDragHandler({this, &JoystickUI::OnDrag});
    joystickDrag->transform().SetLocalPosition(eng::Vec3(0.0f));
  }
  // Outside free mode ShowJoystick does nothing, so the ring has to be switched on here; in free
  // mode RestoreJoystick hides it again at once.
  if (joystickBg) joystickBg->gameObject()->SetActive(true);
  RestoreJoystick();
}

void JoystickUI::RestoreJoystick() {
  ShowJoystick(false);
  if (joystickHandle) joystickHandle->SetAnchoredPosition(eng::Vec2(0.0f));
  if (joystickBg) joystickBg->SetAnchoredPosition(eng::Vec2(0.0f));
  if (joystickArrow) joystickArrow->transform().SetLocalEulerAngles(eng::Vec3(0.0f));
}

void JoystickUI::ShowJoystick(bool isShow) {
  if (isFree && joystickBg) joystickBg->gameObject()->SetActive(isShow);
}

eng::Vec2 JoystickUI::RingPoint(eng::Vec2 screenPoint) const {
  eng::Vec2 p{0.0f};
  if (joystickBg) eng::ui::ScreenPointToLocalPointInRectangle(*joystickBg, screenPoint, p);
  return p;
}

void JoystickUI::OnPointerDown(const eng::ui::PointerEventData& e) {
  // The point is read before the ring moves: RestoreJoystick left the ring at (0, 0), and the
  // local point becomes its new anchored position. Later points are measured from the moved ring.
  m_joyRangeBeginPos = RingPoint(e.position);
  if (isFree && joystickBg) joystickBg->SetAnchoredPosition(m_joyRangeBeginPos);
  if (joystickHandle) m_joyCenterBeginPos = joystickHandle->anchoredPosition();
  ShowJoystick(true);
}

void JoystickUI::OnDrag(const eng::ui::PointerEventData& e) {
  const eng::Vec2 o = RingPoint(e.position) - m_joyCenterBeginPos;
  const float length = glm::length(o);
  // The cutoff avoids dividing by zero when the finger is on the centre. With radius 100, an
  // offset of (120, 160) has length 200 and direction (0.6, 0.8), which puts the knob at (60, 80).
  const eng::Vec2 u = length > 0.00001f ? o / length : eng::Vec2(0.0f);
  if (joystickHandle) joystickHandle->SetAnchoredPosition(u * std::min(m_joyRadius, length));
  if (joystickArrow) {
    // The turn about the depth axis that brings "up" onto the previous direction (a turn of
    // +90 degrees brings up to the left), in [0, 360).
    float angle = 0.0f;
    if (playerMoveDir.x != 0.0f || playerMoveDir.y != 0.0f)
      angle = glm::degrees(std::atan2(-playerMoveDir.x, playerMoveDir.y));
    // atan2 gives -180 to 180, so a direction to the right, (1, 0), comes out as -90 and becomes
    // 270.
    if (angle < 0.0f) angle += 360.0f;
    joystickArrow->transform().SetLocalRotation(
        glm::angleAxis(glm::radians(angle), eng::Vec3(0.0f, 0.0f, 1.0f)));
  }
  playerMoveDir = eng::Vec3(u.x, u.y, 0.0f);
}

void JoystickUI::OnPointerUp(const eng::ui::PointerEventData&) {
  RestoreJoystick();
}

}  // namespace gameplay

#pragma once
/// A free-floating joystick widget: in free mode the ring appears where the finger goes down
/// and hides on release; the knob follows the finger up to `m_joyRadius` pixels from the ring's
/// centre, and an arrow turns toward the direction of movement. Its events come through a
/// `ClickEventListener` on the touch area. Its direction, `playerMoveDir`, is for whoever wants
/// it.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class Camera;
}

namespace gameplay {

class ClickEventListener;

class JoystickUI : public eng::Component {
  ENGINE_COMPONENT(JoystickUI, eng::Component)

 public:
  /// Furthest the knob moves from its centre, canvas units.
  float m_joyRadius = 100.0f;
  /// The press point, local to the ring.
  eng::Vec2 m_joyRangeBeginPos{0.0f};
  /// The knob's anchored position at the press.
  eng::Vec2 m_joyCenterBeginPos{0.0f};
  /// The relay on the touch area (found or added when created).
  eng::Ref<ClickEventListener> m_joystickEvent;
  /// The last direction of movement: unit length or zero, depth 0.
  eng::Vec3 playerMoveDir{0.0f};
  eng::Ref<eng::ui::RectTransform> joystickDrag;
  eng::Ref<eng::ui::RectTransform> joystickBg;
  eng::Ref<eng::ui::RectTransform> joystickHandle;
  /// Turned toward the direction of the previous drag event.
  eng::Ref<eng::GameObject> joystickArrow;
  /// The camera of the interface. The game's canvases are screen overlays, whose points need no
  /// camera to convert; it is kept for scenes that name one.
  eng::Ref<eng::Camera> UICamera;
  /// The ring is placed at the press and hidden on release.
  bool isFree = true;

  /// Hides the ring (free mode), centres knob and ring, straightens the arrow.
  void RestoreJoystick();
  /// Shows or hides the ring, in free mode only.
  void ShowJoystick(bool isShow);

  void OnPointerDown(const eng::ui::PointerEventData& e);
  void OnPointerUp(const eng::ui::PointerEventData& e);
  void OnDrag(const eng::ui::PointerEventData& e);

  void Awake() override;

 private:
  /// The pointer as a local point of the ring.
  eng::Vec2 RingPoint(eng::Vec2 screenPoint) const;
};

}  // namespace gameplay

#pragma once
/// The aiming joystick: a user-interface component on the joystick's touch area. A press or a
/// drag puts the knob under the finger and publishes, class-wide, the stick position
/// (`inputVector`, in units of the base's half width) and its change at the last drag event
/// (`delta`), which the main camera turns by every frame. Release zeroes both.
///
/// Nothing limits the stick: `inputVector` may be longer than 1 and the knob follows the finger
/// outside the base. `delta` is written only by drag events and the release; between two drag
/// events it keeps its value.
///
/// The view turns by how far the finger has moved, not by `delta`: every drag event adds its
/// change to `moved`, which the main camera takes (and clears) once a frame, so a finger held
/// still turns nothing and no movement is lost or counted twice. The stick follows every pixel:
/// it turns the interface's drag threshold off for its presses, so even a drag of a few pixels
/// turns the view a little. The stick follows the pointer (finger) that pressed it: while it is
/// held, the presses, drags and releases of other fingers (a second thumb landing on its touch
/// area) leave it alone. A joystick that goes away while held (its scene is left) lets go as
/// a release would and forgets the movement not yet taken, so that the class-wide values do not
/// turn the next scene's view.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"

namespace gameplay {

class JoyStickControl : public eng::Component,
                        public eng::ui::PointerDownHandler,
                        public eng::ui::InitializePotentialDragHandler,
                        public eng::ui::BeginDragHandler,
                        public eng::ui::DragHandler,
                        public eng::ui::PointerUpHandler {
  ENGINE_COMPONENT(JoyStickControl, eng::Component)

 public:
  /// The joystick base; the finger is measured in its local coordinates.
  eng::Ref<eng::ui::RectTransform> background;
  /// The knob.
  eng::Ref<eng::ui::RectTransform> handle;
  /// Half the width of `background`, canvas units (computed when created).
  float radius = 1.0f;
  /// A press is in progress.
  bool isDragging = false;
  /// The pointer of the press in progress.
  int pointerId = -1;

  /// Stick position in units of `radius`; (0, 0) at rest.
  static eng::Vec2 inputVector;
  /// Change of `inputVector` at the last drag event; (0, 0) at rest.
  static eng::Vec2 delta;
  /// Change of `inputVector` over the drag events since the view last took it.
  static eng::Vec2 moved;

  static float Horizontal() { return inputVector.x; }
  static float Vertical() { return inputVector.y; }
  static eng::Vec2 GetDelta() { return delta; }
  /// `moved`, cleared.
  static eng::Vec2 TakeMovement();

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const eng::ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(eng::ui::PointerEventData& e) override;
  void OnBeginDrag(const eng::ui::PointerEventData& e) override;
  void OnDrag(const eng::ui::PointerEventData& e) override;
  void OnPointerUp(const eng::ui::PointerEventData& e) override;

 private:
  /// The pointer in `background`'s local space, in units of `radius`.
  eng::Vec2 StickAt(eng::Vec2 screenPoint) const;
  void Press(const eng::ui::PointerEventData& e);
  /// Whether `e` belongs to another pointer than the one holding the stick.
  bool Foreign(const eng::ui::PointerEventData& e) const {
    return isDragging && e.pointerId != pointerId;
  }
  void PlaceHandle();
  void Release();
};

}  // namespace gameplay

#pragma once
/// Pointer events of the user interface: the data every handler receives and the handler
/// interfaces a component implements to receive them.
///
/// ROUTING (done by UiSystem in the Input phase, for each pointer on its own: the mouse and
/// every finger have their own press, drag and hover)
/// | event       | goes to                                                                    |
/// |-------------|----------------------------------------------------------------------------|
/// | enter/exit  | the topmost raycast target under the pointer and its ancestors             |
/// | down        | the first of the topmost raycast target and its ancestors that handles     |
/// |             | down; failing that, the first that handles click (it then "took" the press)|
/// | potential   | at the press, the object that will get the drag events (below), if it     |
/// | drag        | handles it: it may turn the drag threshold off for this press             |
/// | begin drag  | the first of the hit target and its ancestors that handles drag, once the  |
/// |             | pointer has moved `UiOptions::dragThreshold` pixels from the press point    |
/// |             | (at its first move when the threshold is off)                              |
/// | drag        | that same object, on every move while dragging, wherever the pointer is    |
/// | up          | the object that took the press, wherever the pointer is                    |
/// | click       | the object that took the press, only if the release is over it (the first  |
/// |             | click handler above the release point is that object) and no drag moved    |
/// |             | the press to another object                                                |
/// | end drag    | the drag object, after up and click                                        |
/// The click count is 2 (3, ...) when the same object took the previous press less than
/// `UiOptions::doubleClickSeconds` of real time before.
///
/// Only components that are enabled on active objects receive events. A handler may change the
/// interface (deactivate a window, destroy an object); later events of the same press then go
/// to nothing.

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
}

namespace eng::ui {

/// What a pointer handler receives. Positions in screen pixels, origin at the bottom left.
struct PointerEventData {
  Vec2 position{0.0f};
  /// Where the press began.
  Vec2 pressPosition{0.0f};
  /// Movement since the previous event of this pointer.
  Vec2 delta{0.0f};
  /// 1 for a single click, 2 for a double click, ...
  int clickCount = 0;
  /// Real seconds (since start) of the press.
  double clickTime = 0;
  bool dragging = false;
  /// Whether the drag waits for the pointer to pass `UiOptions::dragThreshold`; a potential-drag
  /// handler may set it false at the press (a joystick that follows every pixel).
  bool useDragThreshold = true;
  /// Whether a release over the press object would still be a click.
  bool eligibleForClick = false;
  /// The object that took the press (absent when nothing took it).
  Ref<GameObject> pointerPress;
  /// The object receiving drag events.
  Ref<GameObject> pointerDrag;
  /// The topmost raycast target under the pointer at this event.
  Ref<GameObject> pointerCurrentRaycast;
  /// The pointer of the event (kMousePointer, or a finger 1 and up; engine/input/input.h).
  int pointerId = 0;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace eng::ui

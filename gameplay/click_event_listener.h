#pragma once
/// A small relay of pointer events: whoever wants the clicks, presses, releases and drags of an
/// interface object gives this component one handler for each (`Get` finds or adds it). A click
/// whose click count is 2 goes to the double-click handler only.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/events.h"
#include "framework/event_action.h"

namespace gameplay {

class ClickEventListener : public eng::Component,
                           public eng::ui::PointerClickHandler,
                           public eng::ui::PointerDownHandler,
                           public eng::ui::PointerUpHandler,
                           public eng::ui::DragHandler {
  ENGINE_COMPONENT(ClickEventListener, eng::Component)

 public:
  /// A handler of one pointer event; it stops running once its object is gone.
  using Handler = fw::EventAction<const eng::ui::PointerEventData&>;

  /// The listener on `object`, added first when it has none; nullptr for an absent object.
  static ClickEventListener* Get(eng::GameObject* object);

  /// Between a press and its release.
  bool IsPressed() const { return _isPressed; }

  /// Each stores one handler, replacing the previous one.
  void SetClickEventHandler(Handler handler) { _clickedHandler = std::move(handler); }
  void SetDoubleClickEventHandler(Handler handler) { _doubleClickedHandler = std::move(handler); }
  void SetPointerDownHandler(Handler handler) { _onPointerDownHandler = std::move(handler); }
  void SetPointerUpHandler(Handler handler) { _onPointerUpHandler = std::move(handler); }
  void SetDragHandler(Handler handler) { _onDragHandler = std::move(handler); }

  void OnPointerClick(const eng::ui::PointerEventData& e) override;
  void OnPointerDown(const eng::ui::PointerEventData& e) override;
  void OnPointerUp(const eng::ui::PointerEventData& e) override;
  void OnDrag(const eng::ui::PointerEventData& e) override;

 private:
  Handler _clickedHandler;
  Handler _doubleClickedHandler;
  Handler _onPointerDownHandler;
  Handler _onPointerUpHandler;
  Handler _onDragHandler;
  bool _isPressed = false;
};

}  // namespace gameplay

#pragma once
/// Buttons and toggles.
///
/// Both are Selectables: `interactable` (and every fade group above, see CanvasGroup) decides
/// whether they react; their `targetGraphic` (by default the Graphic on their own object) is
/// tinted with `pressedColor` while the pointer holds them and is over them, with
/// `disabledColor` while they are not interactable. A click (see engine/ui/events.h: the
/// release over the object that took the press) runs a button's `onClick` list, or flips a
/// toggle and runs its `onValueChanged` list with the new value (a "dynamic" call of the list
/// receives it as a flag).

#include <functional>

#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
  ENGINE_COMPONENT(Selectable, Component)

 public:
  bool interactable = true;
  /// Tinted for the pressed and disabled looks; unset: the Graphic on this object.
  Ref<Graphic> targetGraphic;
  Color normalColor{1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool on) { interactable = on; }
  /// Own flag, enabled and active, and every fade group above allows it.
  bool IsInteractable() const;
  /// Held down by the pointer, which is over it.
  bool isPressed() const { return pointerDown_ && pointerInside_; }
  /// The tint its target graphic shows now.
  Color CurrentTint() const;
  /// The same for a caller that already knows IsInteractable().
  Color TintFor(bool isInteractable) const {
    return !isInteractable ? disabledColor : isPressed() ? pressedColor : normalColor;
  }
  /// The target graphic (the field, else the Graphic on this object).
  Graphic* TargetGraphic() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 protected:
  void OnDisable() override;

 private:
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

class Button : public Selectable, public PointerClickHandler {
  ENGINE_COMPONENT(Button, Selectable)

 public:
  /// Run on every click while interactable.
  EventList onClick;

  /// Runs onClick if the button is active and interactable (what a click does).
  void Press();
  void OnPointerClick(const PointerEventData& e) override;
};

/// Runs `fn` on every click of `button` while `owner` lives (nothing for an absent button).
void WhenClicked(Button* button, Component* owner, std::function<void()> fn);

class Toggle : public Selectable, public PointerClickHandler {
  ENGINE_COMPONENT(Toggle, Selectable)

 public:
  bool isOn = true;
  /// Run with the new value (Arg::Flag) whenever isOn changes through SetIsOn or a click.
  EventList onValueChanged;
  /// Shown while on, hidden while off with everything drawn below it (a check mark, an "on"
  /// face with its label).
  Ref<Graphic> graphic;

  /// Changes the value; runs onValueChanged when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn = on; }
  void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace eng::ui

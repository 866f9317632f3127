#pragma once
/// Toasts: a one-line notice that rises from its place, fades and destroys itself.
///
///   ui::Toast::MakeToast({.text = "已领取 100 金币"});
///
/// Each toast is a copy of the template "Utilities/Toast" at the scene root: a root canvas with,
/// below it, the object that carries the Toast component and its background image; the label
/// is that object's child. Before Show, the toast's rectangle spans the canvas, and Show sizes
/// and places it from that rectangle. The copy is destroyed when the fade-out ends,
/// `duration` + 0.3 s after it was made (game time).

#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace ui {

/// Where a toast sits on the canvas. LEFT and RIGHT are mirrored: the positions whose names
/// contain LEFT lie right of the centre, those with RIGHT left of it.
enum class ToastPos : int32_t {
  CENTER = 0,
  TOP = 1,
  TOP_LEFT = 2,
  LEFT = 3,
  BOTTOM_LEFT = 4,
  BOTTOM = 5,
  BOTTOM_RIGHT = 6,
  RIGHT = 7,
  TOP_RIGHT = 8,
};

/// The background's width: LENGTH_LONG the canvas width, LENGTH_SHORT half of it.
enum class ToastLength : int32_t { LENGTH_SHORT = 2, LENGTH_LONG = 3 };

struct ToastObj {
  std::string text;
  /// Seconds of rising before the fade-out.
  float duration = 2.0f;
  ToastPos pos = ToastPos::BOTTOM;
  ToastLength length = ToastLength::LENGTH_SHORT;
};

class Toast : public eng::Component {
  ENGINE_COMPONENT(Toast, eng::Component)

 public:
  eng::Ref<eng::ui::Image> toastBg;
  eng::Ref<eng::ui::Text> toastText;

  /// Makes a toast from the template and shows it. Returns its Toast, or nullptr (error
  /// logged) when the template or its Toast component is missing.
  static Toast* MakeToast(const ToastObj& toastObj);

  /// Sizes the background, sets the label, places the toast by `pos` (offsets from the
  /// canvas centre by a fifth of its width and two fifths of its height) and starts the
  /// fade-out.
  void Show(const ToastObj& toastObj);
  /// Moves `bgNode` up 100 units over `duration`, then up another 100 while fading out over
  /// 0.3 s, then destroys the toast (the whole copy MakeToast made, else its own object).
  eng::Routine FadeOutAndDestroy(float duration, eng::Ref<eng::ui::RectTransform> bgNode);

 private:
  /// The copy MakeToast made this toast in.
  eng::Ref<eng::GameObject> copyRoot_;
};

}  // namespace ui

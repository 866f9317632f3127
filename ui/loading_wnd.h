#pragma once
/// The loading window shown while ScenarioMgr switches scenes. Its label shows the switch's
/// clock as a whole percentage ("0%" at its first frame); a bar, when the template has one,
/// follows the label. Its open-finish gives the switch the go-ahead to load; its hide-finish
/// deactivates it until the next switch.

#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/ui_window_entity.h"

namespace ui {

class LoadingWnd : public UIWindowEntity {
  ENGINE_COMPONENT(LoadingWnd, UIWindowEntity)

 public:
  /// The percentage label (may be absent).
  eng::Ref<eng::ui::Text> progressBar;
  /// The filled part of the bar (may be absent), anchored at the bar's left edge: its right
  /// anchor follows the percentage shown.
  eng::Ref<eng::ui::RectTransform> progressFill;

  /// For `progress` up to 1: the label becomes the whole percentage and "%" (100 from 0.98 on,
  /// else progress × 100 truncated). Values above 1, and values that are not finite (NaN,
  /// ±infinity), change nothing.
  void Refresh(float progress);

  void OnOpenFinish() override;
  void OnHideFinish() override;

 protected:
  void Start() override;

 private:
  void Show(int percent);
};

}  // namespace ui

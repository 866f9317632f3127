/*
 * Shows a scene switch's progress as label and bar, and tells ScenarioMgr when the opening
 * animation has ended, which its switch routine waits for before loading.
 */
#include "ui/loading_wnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "ui/scenario_mgr.h"

namespace ui {

ENGINE_REGISTER(LoadingWnd)

void LoadingWnd::Reflect(eng::TypeBuilder<LoadingWnd>& t) {
  t.Field("progressBar", &LoadingWnd::progressBar)
      .Field("progressFill", &LoadingWnd::progressFill)
      .Method("Refresh", &LoadingWnd::Refresh);
}

void LoadingWnd::Start() {
  Show(0);
}

void LoadingWnd::Refresh(float progress) {
  // Not a number, or infinite, says nothing about the progress (and has no whole percentage).
  if (!std::isfinite(progress) || progress > 1.0f) return;
  // 0.979 truncates to 97, while 0.98 already gives 100.
  Show(progress >= 0.98f ? 100 : static_cast<int>(progress * 100.0f));
}

void LoadingWnd::Show(int percent) {
  if (eng::ui::Text* label = progressBar.get()) label->SetText(std::to_string(percent) + "%");
  if (eng::ui::RectTransform* fill = progressFill.get()) {
    // Refresh lets negative progress through, so the clamp keeps the anchor within 0 to 1; 45
    // percent gives 0.45.
    fill->anchorMax.x = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  }
}

void LoadingWnd::OnOpenFinish() {
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world())) mgr->StartLoadTargetScene = true;
}

void LoadingWnd::OnHideFinish() {
  SetVisible(false);
}

}  // namespace ui

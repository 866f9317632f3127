/*
 * Registers both groups, which reflect nothing of their own; each showing of the in-game group
 * puts away a pause window left open.
 */
#include "ui/game_groups.h"

#include "engine/core/type_builder.h"
#include "ui/game_windows.h"
#include "ui/ui_mgr.h"

namespace ui {

ENGINE_REGISTER(MenuGroup)
ENGINE_REGISTER(InGameGroup)

void MenuGroup::Reflect(eng::TypeBuilder<MenuGroup>&) {}
void InGameGroup::Reflect(eng::TypeBuilder<InGameGroup>&) {}

void InGameGroup::OnShow() {
  UIGroupEntity::OnShow();
  UIMgr::OpenWnd<InGameWnd>();
  UIMgr::CloseWnd<PauseWnd>();
}

}  // namespace ui

#pragma once
/// The game's two groups: the menu's interface and the interface over a level. Which of them
/// shows is decided after each scene switch (ui/scenario_mgr.h).

#include "ui/ui_group_entity.h"

namespace ui {

/// The menu group: the base behaviour.
class MenuGroup : public UIGroupEntity {
  ENGINE_COMPONENT(MenuGroup, UIGroupEntity)
};

/// The in-game group: draws at priority 2 (sorting order 200), above the menu's. Showing it
/// opens the in-game window and closes the pause window.
class InGameGroup : public UIGroupEntity {
  ENGINE_COMPONENT(InGameGroup, UIGroupEntity)

 public:
  int Priority() const override { return 2; }
  void OnShow() override;
};

}  // namespace ui

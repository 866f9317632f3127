#include "ui/game_groups.h"

#include "engine/core/type_builder.h"

namespace ui {

ENGINE_REGISTER(MenuGroup)
ENGINE_REGISTER(InGameGroup)

void MenuGroup::Reflect(eng::TypeBuilder<MenuGroup>&) {}
void InGameGroup::Reflect(eng::TypeBuilder<InGameGroup>&) {}

}  // namespace ui

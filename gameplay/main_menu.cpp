/*
 * Awake leaves the choice of scene to ui::SceneToEnter and requests that load at once.
 */
#include "gameplay/main_menu.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "ui/level_progress.h"

namespace gameplay {

ENGINE_REGISTER(MainMenu)

void MainMenu::Reflect(eng::TypeBuilder<MainMenu>&) {}

void MainMenu::Awake() {
  world().LoadScene(ui::SceneToEnter(world()));
}

}  // namespace gameplay

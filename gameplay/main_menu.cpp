#include "gameplay/main_menu.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/level_navigation.h"

namespace gameplay {

ENGINE_REGISTER(MainMenu)

void MainMenu::Reflect(eng::TypeBuilder<MainMenu>&) {}

void MainMenu::Awake() {
  eng::World& w = world();
  eng::Prefs* prefs = w.service<eng::Prefs>();
  const int level = StoredLevel(prefs);
  const int scenes = w.sceneCount();
  if (level < scenes - 1)
    w.LoadScene(StoredLevel(prefs));
  else
    w.LoadScene(w.random().Range(1, scenes - 1));  // 1 .. N - 2
}

}  // namespace gameplay

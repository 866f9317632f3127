#pragma once
/// For test programs: a World from the game's recipe for a level without the outside world (no
/// HTTP, native part, panels or adverts), with in-memory preferences and scripted input, and the
/// services a level test reaches.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui_system.h"
#include "runtime/recipe.h"

namespace testsupport {

struct LevelServices {
  eng::Prefs* prefs = nullptr;
  eng::Input* input = nullptr;
  /// The scripted finger and keys (owned by the Input service).
  eng::ScriptedInput* script = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::ui::UiSystem* ui = nullptr;
};

/// Installs the level services on a screen of `width` x `height` pixels (a real window of the GL
/// flavour `api` when not `headless`, without waiting for the display).
inline LevelServices InstallLevelServices(eng::World& world, int width, int height,
                                          bool headless = true,
                                          eng::GlApi api = eng::GlApi::Gl33Core) {
  runtime::Recipe recipe;
  std::string error;
  EXPECT_TRUE(recipe.settings.Set("render.api", eng::GlApiName(api), error)) << error;
  recipe.services = runtime::ServiceSet::Gameplay();
  recipe.memoryPrefs = true;
  recipe.scriptedInput = true;
  recipe.headless = headless;
  recipe.vsync = false;
  recipe.screenWidth = width;
  recipe.screenHeight = height;
  const runtime::Installed installed = runtime::Install(world, recipe);
  EXPECT_TRUE(installed) << installed.error;
  return {world.service<eng::Prefs>(),
          world.service<eng::Input>(),
          installed.script,
          world.service<eng::PhysicsWorld>(),
          world.service<eng::Renderer>(),
          world.service<eng::ui::UiSystem>()};
}

}  // namespace testsupport

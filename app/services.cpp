#include "app/services.h"

#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/settings/settings.h"
#include "engine/tween/tween.h"

namespace app {

bool InstallServices(eng::World& world, const Options& options) {
  // Services are called in the order they are added; keep input first and rendering last.
  auto& settings = world.AddService<eng::Settings>(options.settings);
  world.AddService<eng::Routines>(world);
  world.AddService<eng::DelayedCalls>(world);
  world.AddService<eng::Tweens>(world);
  world.AddService<eng::Prefs>(eng::Prefs::PathFromSettings(&settings));
  return true;
}

}  // namespace app

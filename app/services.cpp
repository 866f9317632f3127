#include "app/services.h"

#include "engine/core/world.h"

namespace app {

bool InstallServices(eng::World& world, const Options& options) {
  // Services are called in the order they are added; keep input first and rendering last.
  (void)world;
  (void)options;
  return true;
}

}  // namespace app

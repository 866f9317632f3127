#pragma once
/// Installs the engine services of a game run into its World, in frame order.

#include "app/options.h"

namespace eng {
class World;
}

namespace app {

/// Adds every engine service the game needs. False (with a message on stderr) when a service
/// that the run cannot do without fails to start.
bool InstallServices(eng::World& world, const Options& options);

}  // namespace app

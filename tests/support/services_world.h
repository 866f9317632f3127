#pragma once
// A World with the frame services of this folder installed, in the game's order.

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/tween/tween.h"

namespace test {

struct ServicesWorld {
  explicit ServicesWorld(eng::WorldOptions options = {})
      : world(std::move(options)),
        routines(world.AddService<eng::Routines>(world)),
        calls(world.AddService<eng::DelayedCalls>(world)),
        tweens(world.AddService<eng::Tweens>(world)) {}

  /// Runs frames of 1/60 s of real time until `done` holds (at most `limit` frames); returns
  /// the number of frames run.
  template <class F>
  int RunUntil(F&& done, int limit = 10000) {
    int n = 0;
    while (!done() && n < limit) {
      world.Frame(1.0 / 60);
      ++n;
    }
    return n;
  }

  eng::World world;
  eng::Routines& routines;
  eng::DelayedCalls& calls;
  eng::Tweens& tweens;
};

/// Mutes the log on stderr for one test and records it.
struct QuietLog {
  QuietLog() : previous(eng::log::SetEchoToStderr(false)) {}
  ~QuietLog() { eng::log::SetEchoToStderr(previous); }
  bool previous;
  eng::LogCapture log;
};

}  // namespace test

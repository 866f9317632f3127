#pragma once
/// For test programs: sending the app to the background and bringing it back the ways a run
/// meets it, through SDL's event queue (a phone's events, a minimised window) or an input
/// script. A test that uses it links SDL2::SDL2.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace testsupport {

enum class AwayBy { Script, PhoneEvents, MinimisedWindow };

inline const char* Name(AwayBy by) {
  switch (by) {
    case AwayBy::Script:
      return "input script";
    case AwayBy::PhoneEvents:
      return "SDL app events";
    case AwayBy::MinimisedWindow:
      return "SDL window minimised";
  }
  return "?";
}

constexpr AwayBy kEveryWayAway[] = {AwayBy::Script, AwayBy::PhoneEvents, AwayBy::MinimisedWindow};

/// Sends the app of `world` away and brings it back, `by` one way. The input needs the SDL
/// source for the SDL ways (added here when asked for) and the script for the script way.
class Away {
 public:
  Away(eng::World& world, eng::Input& input, eng::ScriptedInput* script, AwayBy by)
      : world_(world), script_(script), by_(by) {
    if (by != AwayBy::Script) {
      EXPECT_TRUE(input.AddSdlSource());
    }
    if (by == AwayBy::Script) {
      EXPECT_NE(script, nullptr);
    }
  }

  /// The next frame sends the app away (it runs whole; those after it are idle).
  void LeaveInNextFrame() {
    if (by_ == AwayBy::Script)
      script_->Background(world_.time().frameCount() + 1);
    else
      Push(true);
  }
  /// The next frame brings it back (it is the last idle one).
  void ReturnInNextFrame() {
    if (by_ == AwayBy::Script)
      script_->Foreground(world_.time().frameCount() + 1);
    else
      Push(false);
  }
  /// Goes away in the next frame, runs `idle` idle frames (calling `during` after each but the
  /// last) and is back after the last of them.
  template <class F>
  void Run(int idle, F&& during) {
    LeaveInNextFrame();
    world_.Frame(1.0 / 60);
    ASSERT_TRUE(world_.inBackground()) << Name(by_);
    for (int i = 1; i < idle; ++i) {
      world_.Frame(1.0 / 60);
      ASSERT_TRUE(world_.inBackground()) << Name(by_);
      during();
    }
    ReturnInNextFrame();
    world_.Frame(1.0 / 60);
    ASSERT_FALSE(world_.inBackground()) << Name(by_);
  }
  void Run(int idle) {
    Run(idle, [] {});
  }

 private:
  void Push(bool away) {
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    if (by_ == AwayBy::PhoneEvents) {
      const Uint32 leave[] = {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND};
      const Uint32 back[] = {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND};
      for (int i = 0; i < 2; ++i) {
        e.type = away ? leave[i] : back[i];
        push(e);
      }
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = away ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
      push(e);
    }
  }

  eng::World& world_;
  eng::ScriptedInput* script_;
  AwayBy by_;
};

}  // namespace testsupport

// The app going to the background and coming back as input: SDL's events of a phone and of a
// desktop window, the script actions, what the input takes while away, and recordings.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/settings/settings.h"

namespace {

using eng::Key;

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
// SDL gives all window events one type and puts the kind in a byte of its own, hence the cast.
SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

struct SdlCase {
  const char* name;
  std::vector<SDL_Event> away;
  std::vector<SDL_Event> back;
  bool pauseOnFocusLoss;
  bool goesAway;
  // Counted from 0. With 3, the app is still away after back events 0, 1 and 2 and returns with
  // the fourth; the default means the first one is enough.
  size_t backAfter = 0;  // the back event after which it is back
};

TEST(BackgroundFromSdl, PhoneEventsAndAMinimisedOrUnfocusedWindowSendTheAppAwayAndBack) {
  const SdlCase cases[] = {
      {"phone",
       {AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERBACKGROUND)},
       {AppEvent(SDL_APP_WILLENTERFOREGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)},
       false,
       true},
      {"minimised window",
       {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)},
       {WindowEvent(SDL_WINDOWEVENT_RESTORED)},
       false,
       true},
      {"minimised window shown again",
       {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)},
       {WindowEvent(SDL_WINDOWEVENT_SHOWN)},
       false,
       true},
      {"focus loss with the setting",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       true,
       true},
      {"focus loss without it",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       false,
       false},
      // A phone also takes the focus and minimises its window; it is back only once all of it is.
      {"phone with its window events",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
        AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERBACKGROUND)},
       {AppEvent(SDL_APP_WILLENTERFOREGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND),
        WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       true,
       true,
       3},
  };
  for (const SdlCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World world;
    eng::SettingValues values;
    std::string error;
    // The setting is stored before the Input service is added, and each case has its own world, so
    // no case sees another's value.
    ASSERT_TRUE(values.Set("app.pause_on_focus_loss", c.pauseOnFocusLoss ? "true" : "false", error))
        << error;
    world.AddService<eng::Settings>(values);
    auto& input = world.AddService<eng::Input>(world);
    ASSERT_TRUE(input.AddSdlSource());
    std::vector<std::string> changes;
    // `changes` is declared before the connection and so destroyed after it; the listener never
    // writes to a dead vector.
    eng::Connection listening = input.AddChangeListener([&](const eng::InputChange& ch) {
      if (ch.kind == eng::InputChange::Kind::Background) changes.push_back("away");
      if (ch.kind == eng::InputChange::Kind::Foreground) changes.push_back("back");
    });
    world.Frame(1.0 / 60);
    // Taken by copy because SDL_PushEvent wants a pointer to a non-const event; SDL copies it into
    // its queue. All of them arrive in one frame.
    for (SDL_Event e : c.away) SDL_PushEvent(&e);
    world.Frame(1.0 / 60);
    EXPECT_EQ(world.inBackground(), c.goesAway);
    for (size_t i = 0; i < c.back.size(); ++i) {
      SDL_Event e = c.back[i];
      SDL_PushEvent(&e);
      // One frame for each event, so the state can be checked after every step of the return.
      world.Frame(1.0 / 60);
      EXPECT_EQ(world.inBackground(), c.goesAway && i < c.backAfter) << "after back event " << i;
    }
    // However many events a case sends, one change each way is expected, or none at all if it
    // never went away.
    const std::vector<std::string> expected =
        c.goesAway ? std::vector<std::string>{"away", "back"} : std::vector<std::string>{};
    EXPECT_EQ(changes, expected);
  }
}

// Members are initialised in the order declared: the world, the service in it, then the source in
// the service. The input takes over the source, and the cast gives back the type just passed in.
struct Scripted {
  eng::World world;
  eng::Input& input = world.AddService<eng::Input>(world);
  eng::ScriptedInput& script =
      static_cast<eng::ScriptedInput&>(input.AddSource(std::make_unique<eng::ScriptedInput>()));
};

TEST(BackgroundInput, WhileAwayPressesAndPointerDownsAreDroppedAndReleasesLand) {
  Scripted s;
  std::string error;
  ASSERT_TRUE(s.script.Parse(R"([
      {"frame": 1, "hold": "A"}, {"frame": 1, "down": [10, 10]},
      {"frame": 2, "background": true},
      {"frame": 3, "hold": "B"}, {"frame": 3, "move": [40, 40]}, {"frame": 4, "release": "A"},
      {"frame": 5, "up": [50, 50]}, {"frame": 6, "down": [70, 70]},
      {"frame": 7, "foreground": true},
      {"frame": 8, "hold": "C"}])",
                             error))
      << error;
  // Up to and including frame 6, with the app still away since frame 2.
  s.world.RunFrames(6);
  EXPECT_TRUE(s.world.inBackground());
  EXPECT_FALSE(s.input.GetKey(eng::KeyOf('a'))) << "the release while away lands";
  EXPECT_FALSE(s.input.GetKey(eng::KeyOf('b'))) << "the press while away is dropped";
  EXPECT_FALSE(s.input.pointerHeld()) << "the second press while away is dropped";
  // Neither the move to (40, 40) nor the release at (50, 50) shifted it, though that release did
  // end the press.
  EXPECT_EQ(s.input.pointerPosition(), eng::Vec2(10, 10)) << "the pointer let go where it was";
  // Frame 7 brings the app back and frame 8 presses C, which must count as a new press.
  s.world.RunFrames(2);
  EXPECT_FALSE(s.world.inBackground());
  EXPECT_TRUE(s.input.GetKeyDown(eng::KeyOf('c')));
}

TEST(BackgroundInput, ScriptsAndRecordingsCarryBothActions) {
  // Recorded, the app's going away and coming back play back at the same frames.
  std::string text;
  {
    Scripted s;
    // Made before the first frame runs, so it hears all of the script.
    eng::InputRecorder recorder(s.input);
    // The tap of X falls between leaving at 3 and returning at 9 and must vanish; the tap of Y
    // comes a frame after the return.
    s.script.Background(3).KeyTap(5, eng::KeyOf('x')).Foreground(9).KeyTap(10, eng::KeyOf('y'));
    s.world.RunFrames(12);
    text = recorder.ScriptText(12);
  }
  EXPECT_NE(text.find(R"({"frame":3,"background":true})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"frame":9,"foreground":true})"), std::string::npos) << text;
  EXPECT_EQ(text.find(R"("x")"), std::string::npos) << "a press while away is no change";

  Scripted replay;
  std::string error;
  // An exact read refuses fields it does not know, so this also checks that the recorder writes
  // only what the reader understands.
  ASSERT_TRUE(replay.script.Parse(text, error, /*exact=*/true)) << error;
  std::vector<int64_t> awayFrames;
  for (int i = 0; i < 12; ++i) {
    replay.world.Frame(1.0 / 60);
    if (replay.world.inBackground()) awayFrames.push_back(replay.world.time().frameCount());
  }
  // Frame 3 already counts as away and frame 9 as back, so the change shows in the very frame of
  // its action.
  EXPECT_EQ(awayFrames, (std::vector<int64_t>{3, 4, 5, 6, 7, 8}));

  // Only a literal true is taken: neither false nor the number 1 will do.
  for (const char* bad :
       {R"([{"frame": 1, "background": false}])", R"([{"frame": 1, "foreground": 1}])"}) {
    eng::ScriptedInput script;
    EXPECT_FALSE(script.Parse(bad, error)) << bad;
    EXPECT_NE(error.find("needs true"), std::string::npos) << error;
  }
}

}  // namespace

// Keys and the primary pointer, fed by a scripted source frame by frame.

#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Key;
using eng::Vec2;

struct Scripted {
  eng::World world;
  eng::Input* input;
  eng::ScriptedInput* script;
  Scripted() {
    input = &world.AddService<eng::Input>(world);
    script =
        static_cast<eng::ScriptedInput*>(&input->AddSource(std::make_unique<eng::ScriptedInput>()));
  }
  void Frame() { world.Frame(1.0 / 60); }
};

TEST(Input, KeyTapIsDownForOneFrameThenUp) {
  Scripted s;
  s.script->KeyTap(2, eng::KeyOf('G')).KeyTap(2, eng::KeyOf('h'));
  s.Frame();
  EXPECT_FALSE(s.input->GetKeyDown(eng::KeyOf('g')));
  s.Frame();
  EXPECT_TRUE(s.input->GetKeyDown(eng::KeyOf('g')));
  EXPECT_TRUE(s.input->GetKeyDown(eng::KeyOf('h')));
  EXPECT_TRUE(s.input->GetKey(eng::KeyOf('g')));
  EXPECT_EQ(static_cast<int>(eng::KeyOf('g')), 103);
  s.Frame();
  EXPECT_FALSE(s.input->GetKeyDown(eng::KeyOf('g')));
  EXPECT_FALSE(s.input->GetKey(eng::KeyOf('g')));
  EXPECT_TRUE(s.input->GetKeyUp(eng::KeyOf('g')));
  s.Frame();
  EXPECT_FALSE(s.input->GetKeyUp(eng::KeyOf('g')));
}

TEST(Input, PointerPressMoveReleaseAsOnePrimaryPointer) {
  Scripted s;
  s.script->Drag(1, {100, 200}, {130, 260}, 3);  // down at 1, moves at 2..4, up at 5
  s.Frame();
  EXPECT_TRUE(s.input->pointerDownThisFrame());
  EXPECT_TRUE(s.input->pointerHeld());
  ASSERT_EQ(s.input->pointerEvents().size(), 1u);
  EXPECT_EQ(s.input->pointerEvents()[0].phase, eng::PointerPhase::Down);
  s.Frame();
  EXPECT_FALSE(s.input->pointerDownThisFrame());
  EXPECT_EQ(s.input->pointerPosition(), Vec2(110, 220));
  EXPECT_EQ(s.input->pointerDelta(), Vec2(10, 20));
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.input->pointerPosition(), Vec2(130, 260));
  s.Frame();
  EXPECT_TRUE(s.input->pointerUpThisFrame());
  EXPECT_FALSE(s.input->pointerHeld());
  s.Frame();
  EXPECT_TRUE(s.input->pointerEvents().empty());
  EXPECT_EQ(s.input->pointerDelta(), Vec2(0, 0));
}

TEST(Input, SecondDownWhileHeldIsAMoveAndUpWithoutDownIsIgnored) {
  eng::World w;
  auto& in = w.AddService<eng::Input>(w);
  in.Pointer(eng::PointerPhase::Up, {5, 5});
  EXPECT_TRUE(in.pointerEvents().empty());
  in.Pointer(eng::PointerPhase::Down, {1, 1});
  in.Pointer(eng::PointerPhase::Down, {2, 2});  // a second finger or button
  in.Pointer(eng::PointerPhase::Up, {3, 3});
  ASSERT_EQ(in.pointerEvents().size(), 4u);
  EXPECT_EQ(in.pointerEvents()[1].phase, eng::PointerPhase::Move);
  EXPECT_EQ(in.pointerEvents()[2].phase, eng::PointerPhase::Move);
  EXPECT_EQ(in.pointerEvents()[3].phase, eng::PointerPhase::Up);
  EXPECT_EQ(in.pointerEvents()[3].position, Vec2(3, 3));
}

/// A frame's pointer events as "<pointer><phase letter>(x,y)", phases D, M, U.
std::string EventsText(const eng::Input& in) {
  std::string out;
  for (const eng::PointerEvent& e : in.pointerEvents()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(e.pointer) + "DMU"[static_cast<int>(e.phase)] + "(" +
           std::to_string(static_cast<int>(e.position.x)) + "," +
           std::to_string(static_cast<int>(e.position.y)) + ")";
  }
  return out;
}

TEST(Input, EachFingerIsAPointerOfItsOwnAndTheFirstDownIsThePrimary) {
  Scripted s;
  std::string error;
  // Finger 1 holds and drags, finger 2 taps in the same frame as a move of finger 1 and again
  // frames later, finger 1 lifts while finger 2 is down.
  ASSERT_TRUE(s.script->Parse(R"([{"frame": 1, "finger": {"id": 1, "down": [10, 10]}},
      {"frame": 2, "finger": {"id": 1, "move": [20, 10]}}, {"frame": 2, "finger": {"id": 2, "tap": [50, 60]}},
      {"frame": 4, "finger": {"id": 2, "down": [70, 80]}}, {"frame": 4, "finger": {"id": 2, "down": [71, 80]}},
      {"frame": 5, "finger": {"id": 1, "up": [30, 10]}}, {"frame": 6, "finger": {"id": 2, "up": [71, 80]}}])",
                              error))
      << error;
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "1D(10,10)");
  EXPECT_TRUE(s.input->pointerDownThisFrame());
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "1M(20,10) 2D(50,60)");
  EXPECT_FALSE(s.input->pointerDownThisFrame()) << "a second finger is no primary press";
  EXPECT_EQ(s.input->pointersHeld(), 2);
  EXPECT_EQ(s.input->pointerPosition(), Vec2(20, 10)) << "the primary pointer is the first finger";
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "2U(50,60)");
  EXPECT_FALSE(s.input->pointerUpThisFrame());
  EXPECT_TRUE(s.input->PointerHeld(1));
  EXPECT_FALSE(s.input->PointerHeld(2));
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "2D(70,80) 2M(71,80)") << "a down of a finger held is a move";
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "1M(30,10) 1U(30,10)");
  EXPECT_TRUE(s.input->pointerUpThisFrame());
  EXPECT_FALSE(s.input->pointerHeld());
  EXPECT_TRUE(s.input->PointerHeld(2));
  s.Frame();
  EXPECT_EQ(EventsText(*s.input), "2U(71,80)");
  EXPECT_FALSE(s.input->pointerUpThisFrame());
  EXPECT_EQ(s.input->pointersHeld(), 0);
  s.Frame();
  // The mouse is one pointer beside the fingers; ids beyond the fingers are dropped.
  s.input->Pointer(eng::PointerPhase::Down, {1, 2});
  s.input->Pointer(eng::PointerPhase::Down, {3, 4}, eng::kMaxFingers);
  s.input->Pointer(eng::PointerPhase::Down, {5, 6}, eng::kMaxFingers + 1);
  s.input->Pointer(eng::PointerPhase::Down, {7, 8}, -1);
  EXPECT_EQ(EventsText(*s.input), "0D(1,2) 10D(3,4)");
  EXPECT_EQ(s.input->pointerPosition(), Vec2(1, 2));
}

// Touches as SDL delivers them, pushed into the SDL source's event queue. Without a window a
// finger's place is taken on a 1 x 1 view, so the positions are the touch's own fractions.
TEST(Input, SdlFingersAreEachAPointerFromTouchToLiftAndTheMouseStaysOne) {
  eng::World w;
  auto& in = w.AddService<eng::Input>(w);
  ASSERT_TRUE(in.AddSdlSource()) << SDL_GetError();
  // Each touch once: SDL makes no mouse events of touches, nor touches of the mouse.
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_TOUCH_MOUSE_EVENTS, SDL_TRUE));
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_TRUE));
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // fractions of the window, from the top left
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  auto frame = [&] {
    w.Frame(1.0 / 60);
    std::string out;
    for (const eng::PointerEvent& e : in.pointerEvents()) {
      if (!out.empty()) out += ' ';
      out += std::to_string(e.pointer) + "DMU"[static_cast<int>(e.phase)] + "(" +
             std::to_string(e.position.x).substr(0, 4) + "," +
             std::to_string(e.position.y).substr(0, 4) + ")";
    }
    return out;
  };
  // SDL's finger ids are any numbers; the pointers are the lowest free ones.
  finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  finger(SDL_FINGERMOTION, 9001, 0.375f, 0.75f);
  EXPECT_EQ(frame(), "1D(0.25,0.25) 2D(0.50,0.50) 1M(0.37,0.25)");
  EXPECT_EQ(in.pointerPosition(), Vec2(0.375f, 0.25f));
  // A mouse event SDL made of a touch is no event; the mouse itself is pointer 0 beside them.
  SDL_Event touchMouse{};
  touchMouse.type = SDL_MOUSEBUTTONDOWN;
  touchMouse.button.which = SDL_TOUCH_MOUSEID;
  touchMouse.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&touchMouse);
  SDL_Event mouse = touchMouse;
  mouse.button.which = 0;
  SDL_PushEvent(&mouse);
  // Finger 1 lifted off the window ends its own press only; a finger never seen is ignored.
  finger(SDL_FINGERUP, 9001, 1.5f, 0.75f);
  finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);
  finger(SDL_FINGERUP, 555, 0.1f, 0.1f);
  EXPECT_EQ(frame(), "0D(0.00,0.00) 1M(1.50,0.25) 1U(1.50,0.25)");
  EXPECT_FALSE(in.PointerHeld(1));
  EXPECT_TRUE(in.PointerHeld(2));
  EXPECT_TRUE(in.PointerHeld(eng::kMousePointer));
  // The next touch takes the free pointer 1; the one still down keeps 2.
  finger(SDL_FINGERDOWN, 9001, 0.125f, 0.5f);
  finger(SDL_FINGERMOTION, 7, 0.625f, 0.5f);
  EXPECT_EQ(frame(), "1D(0.12,0.50) 2M(0.62,0.50)");
  finger(SDL_FINGERUP, 7, 0.625f, 0.5f);
  finger(SDL_FINGERUP, 9001, 0.125f, 0.5f);
  EXPECT_EQ(frame(), "2U(0.62,0.50) 1U(0.12,0.50)");
  EXPECT_EQ(in.pointersHeld(), 1) << "the mouse's button is still down";
}

TEST(Input, PolledListenersSeeTheFramesEventsWhileTheirConnectionLives) {
  eng::Connection outliving;
  {
    Scripted s;
    s.script->Tap(1, {10, 20});
    std::vector<size_t> seen;  // events seen by the listener, per frame
    eng::Connection c =
        s.input->AddPolledListener([&] { seen.push_back(s.input->pointerEvents().size()); });
    s.Frame();
    s.Frame();
    c.Disconnect();
    s.Frame();
    EXPECT_EQ(seen, (std::vector<size_t>{1, 1}));
    outliving = s.input->AddPolledListener([] {});
  }
  // The World and its Input service are gone; ending the connection now does nothing.
  EXPECT_FALSE(outliving.connected());
}

TEST(Input, ScriptFilesPlayKeysTapsAndQuit) {
  Scripted s;
  std::string error;
  ASSERT_TRUE(s.script->Parse(R"([{"frame": 2, "key": "F11"}, {"frame": 3, "tap": [10, 20]},
                                  {"frame": 4, "hold": "Space"}, {"frame": 6, "quit": true}])",
                              error))
      << error;
  s.Frame();
  s.Frame();
  EXPECT_TRUE(s.input->GetKeyDown(Key::F11));
  s.Frame();
  EXPECT_TRUE(s.input->pointerDownThisFrame());
  EXPECT_EQ(s.input->pointerPosition(), Vec2(10, 20));
  s.Frame();
  EXPECT_TRUE(s.input->pointerUpThisFrame());
  EXPECT_TRUE(s.input->GetKeyDown(Key::Space));
  s.Frame();
  EXPECT_TRUE(s.input->GetKey(Key::Space));
  EXPECT_FALSE(s.world.quitRequested());
  s.Frame();
  EXPECT_TRUE(s.world.quitRequested());
}

TEST(Input, MalformedScriptsAreRejectedWhole) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (Case c :
       {Case{"{}", "list"}, Case{R"([{"key": "G"}])", "frame"},
        Case{R"([{"frame": 1, "key": "NoSuchKey"}])", "key"},
        Case{R"([{"frame": 1, "tap": [1]}])", "[x, y]"},
        Case{R"([{"frame": 1, "jump": 1}])", "one of"}, Case{"[", "parse"},
        // Frames past the range would overflow the release a frame after a tap.
        Case{R"([{"frame": 9223372036854775807, "key": "G"}])", "from 1 to 2147483648"},
        Case{R"([{"frame": 18446744073709551615, "tap": [1, 2]}])", "from 1 to 2147483648"},
        Case{R"([{"frame": 2147483649, "key": "G"}])", "from 1 to 2147483648"},
        Case{R"([{"frame": 0, "key": "G"}])", "from 1 to 2147483648"},
        Case{R"([{"frame": 1e400, "key": "G"}])", "field \"frame\": number overflow"},
        Case{R"([{"frame": 1, "tap": [1, 1e400]}])", "field \"tap[1]\": number overflow"},
        // A finger's action names its finger inside; a phase beside it is no finger's.
        Case{R"([{"frame": 1, "finger": 1, "down": [1, 2]}])", "\"finger\" needs {\"id\": 1 to 10"},
        Case{R"([{"frame": 1, "finger": {"down": [1, 2]}}])", "\"finger\" needs"},
        Case{R"([{"frame": 1, "finger": {"id": 0, "down": [1, 2]}}])", "\"finger\" needs"},
        Case{R"([{"frame": 1, "finger": {"id": 11, "down": [1, 2]}}])", "\"finger\" needs"},
        Case{R"([{"frame": 1, "finger": {"id": 18446744073709551615, "tap": [1, 2]}}])",
             "\"finger\" needs"},
        Case{R"([{"frame": 1, "finger": {"id": 1.5, "tap": [1, 2]}}])", "\"finger\" needs"},
        Case{R"([{"frame": 1, "finger": {"id": 2, "hold": "G"}}])", "one of down, move, up, tap"},
        Case{R"([{"frame": 1, "finger": {"id": 2, "move": [1]}}])", "\"move\" needs [x, y]"}}) {
    eng::ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(script.lastFrame(), 0);
  }
}

TEST(Input, TheLastFrameOfTheRangeIsPlayed) {
  eng::ScriptedInput script;
  std::string error;
  ASSERT_TRUE(script.Parse(R"([{"frame": 2147483648, "key": "G"}])", error)) << error;
  EXPECT_EQ(script.lastFrame(), eng::ScriptedInput::kMaxScriptFrame + 1);  // its release
}

/// The key presses and releases a script plays, as "<frame>+<key>" and "<frame>-<key>".
struct KeyLog {
  std::vector<std::string> lines;
  eng::Connection connection;
  explicit KeyLog(eng::Input& input) {
    connection = input.AddChangeListener([this, &input](const eng::InputChange& c) {
      if (c.kind == eng::InputChange::Kind::Pointer) return;
      lines.push_back(std::to_string(input.world().time().frameCount()) +
                      (c.kind == eng::InputChange::Kind::Press ? "+" : "-") + eng::KeyName(c.key));
    });
  }
};

TEST(Input, ActionsPlayByFrameAndWithinAFrameInTheOrderAdded) {
  Scripted s;
  KeyLog log(*s.input);
  s.script->KeyHold(3, eng::KeyOf('c')).KeyHold(1, eng::KeyOf('a')).KeyHold(2, eng::KeyOf('b'));
  s.script->KeyHold(1, eng::KeyOf('d'));  // a frame among those already added
  s.script->KeyTap(2, eng::KeyOf('x')).KeyHold(2, eng::KeyOf('y')).KeyRelease(3, eng::KeyOf('y'));
  // Read after what is there: into frames before, among and after the existing ones.
  std::string error;
  ASSERT_TRUE(s.script->Parse(R"([{"frame": 4, "hold": "E"}, {"frame": 1, "hold": "F"},
                                  {"frame": 3, "release": "A"}, {"frame": 1, "hold": "G"}])",
                              error))
      << error;
  EXPECT_EQ(s.script->lastFrame(), 4);
  for (int i = 0; i < 4; ++i) s.Frame();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1+A", "1+D", "1+F", "1+G", "2+B", "2+X", "2+Y",
                                                 "3+C", "3-X", "3-Y", "3-A", "4+E"}));
  EXPECT_TRUE(s.script->empty());
  EXPECT_EQ(s.script->lastFrame(), 0);
}

TEST(Input, ActionsAddedForFramesAlreadyPlayedPlayNextByFrameBeforeThatFramesOwn) {
  Scripted s;
  KeyLog log(*s.input);
  s.script->KeyHold(3, eng::KeyOf('c')).KeyHold(5, eng::KeyOf('e'));
  s.Frame();
  s.Frame();
  s.script->KeyHold(3, eng::KeyOf('d'));  // the coming frame, after what it holds
  s.script->KeyHold(2, eng::KeyOf('b'));  // this frame, already played
  s.script->KeyHold(1, eng::KeyOf('a'));
  s.script->KeyHold(2, eng::KeyOf('f'));
  EXPECT_EQ(s.script->lastFrame(), 5);
  s.Frame();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"3+A", "3+B", "3+F", "3+C", "3+D"}));
  s.Frame();
  s.Frame();
  EXPECT_EQ(log.lines.back(), "5+E");
  EXPECT_TRUE(s.script->empty());
  // Once all is played, an action for any frame plays in the next one.
  s.script->KeyRelease(1, eng::KeyOf('a'));
  EXPECT_EQ(s.script->lastFrame(), 1);
  s.Frame();
  EXPECT_EQ(log.lines.back(), "6-A");
}

TEST(Input, ActionsAddedWhileAFrameIsPlayedPlayInThatFrameWhenDue) {
  Scripted s;
  KeyLog log(*s.input);
  for (int f = 1; f <= 3; ++f) s.script->KeyHold(f, eng::KeyOf(static_cast<char>('a' + f - 1)));
  // A listener that adds actions as the script plays (many, so that the script's storage
  // grows under the action being played).
  eng::Connection adder = s.input->AddChangeListener([&](const eng::InputChange& c) {
    if (c.kind != eng::InputChange::Kind::Press || c.key != eng::KeyOf('b')) return;
    s.script->KeyHold(2, eng::KeyOf('x'));
    for (int i = 0; i < 1000; ++i) s.script->KeyRelease(9, eng::KeyOf('z'));
    s.script->KeyHold(3, eng::KeyOf('y'));
  });
  for (int i = 0; i < 3; ++i) s.Frame();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1+A", "2+B", "2+X", "3+C", "3+Y"}));
  EXPECT_EQ(s.script->lastFrame(), 9);
}

TEST(Input, KeyNamesRoundTrip) {
  // 0x400000E5 (the right shift key) has no name of its own.
  for (Key k : {eng::KeyOf('g'), eng::KeyOf('7'), Key::Escape, Key::F1, Key::F12, Key::Left,
                Key::Space, static_cast<Key>(0x400000E5)})
    EXPECT_EQ(eng::KeyFromName(eng::KeyName(k)), k) << eng::KeyName(k);
  EXPECT_EQ(eng::KeyName(eng::KeyOf('g')), "G");
  for (const char* bad : {"Key", "Key0", "Key-5", "Key12x", "Key99999999999"})
    EXPECT_EQ(eng::KeyFromName(bad), Key::None) << bad;
}

// Recording -----------------------------------------------------------------------------------

/// Every change a World's input saw, with its frame, as text.
struct ChangeLog {
  std::vector<std::string> lines;
  eng::Connection connection;
  explicit ChangeLog(eng::Input& input) {
    connection = input.AddChangeListener([this, &input](const eng::InputChange& c) {
      lines.push_back(std::to_string(input.world().time().frameCount()) + " " +
                      std::to_string(static_cast<int>(c.kind)) + " " + eng::KeyName(c.key) + " " +
                      std::to_string(static_cast<int>(c.phase)) + " " +
                      std::to_string(c.position.x) + "," + std::to_string(c.position.y) + " p" +
                      std::to_string(c.pointer));
    });
  }
};

TEST(Input, ARecordingPlaysBackTheSameChangesAtTheSameFrames) {
  Scripted played;
  // Keys held across frames, a key without a name, a tap, a drag through positions that are not
  // whole pixels, a second down while held, an up without a down, repeated presses.
  played.script->KeyHold(2, Key::Space).KeyHold(3, Key::Space).KeyRelease(6, Key::Space);
  played.script->KeyTap(4, static_cast<Key>(0x400000E5)).KeyTap(4, eng::KeyOf('g'));
  played.script->Tap(5, {10.25f, 20.5f}).Drag(8, {1.0f / 3.0f, 7.1f}, {300.7f, 0.1f}, 5);
  played.script->PointerDown(9, {50, 50}).PointerUp(20, {5, 5}).PointerUp(21, {6, 6});
  // Two fingers at once beside the mouse: a drag, and taps in its frames.
  played.script->Drag(10, {70.5f, 80}, {90, 99.25f}, 4, 1).Tap(11, {5, 6}, 2).Tap(14, {7, 8}, 3);
  eng::InputRecorder recorder(*played.input);
  ChangeLog original(*played.input);
  for (int i = 0; i < 25; ++i) played.Frame();
  ASSERT_GT(recorder.size(), 10u);
  const std::string text = recorder.ScriptText(played.world.time().frameCount());

  Scripted replayed;
  std::string error;
  ASSERT_TRUE(replayed.script->Parse(text, error, /*exact=*/true)) << error << "\n" << text;
  ChangeLog again(*replayed.input);
  eng::InputRecorder rerecorded(*replayed.input);
  for (int i = 0; i < 25 && !replayed.world.quitRequested(); ++i) replayed.Frame();
  EXPECT_EQ(again.lines, original.lines);
  // The script ends with a quit at the recording's last frame, and says the same again.
  EXPECT_TRUE(replayed.world.quitRequested());
  EXPECT_EQ(replayed.world.time().frameCount(), 25);
  EXPECT_EQ(rerecorded.ScriptText(replayed.world.time().frameCount()), text);
}

TEST(Input, AnEmptyRecordingIsAQuitAtItsLastFrame) {
  Scripted s;
  eng::InputRecorder recorder(*s.input);
  eng::ScriptedInput back;
  std::string error;
  ASSERT_TRUE(back.Parse(recorder.ScriptText(40), error, true)) << error;
  EXPECT_EQ(back.lastFrame(), 40);
}

TEST(Input, AnExactReadRejectsFieldsItDoesNotKnowWhereAPlainReadIgnoresThem) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (Case c : {Case{R"([{"frame": 1, "hold": "G", "colour": 3}])", "unknown field \"colour\""},
                 Case{R"([{"frame": 1, "hold": "G", "tap": [1, 2]}])", "more than one action"},
                 Case{R"([{"frame": 1, "hold": "NoSuchKey"}])", "unknown key"},
                 Case{R"([{"frame": 1, "finger": {"id": 1, "down": [1, 2], "up": [1, 2]}}])",
                      "\"finger\" needs"}}) {
    std::string error;
    EXPECT_FALSE(eng::ScriptedInput().Parse(c.text, error, true)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
  std::string error;
  EXPECT_TRUE(eng::ScriptedInput().Parse(R"([{"frame": 1, "hold": "G", "colour": 3}])", error))
      << error;
}

}  // namespace

#pragma once
/// Input: keys and pointers, updated in the Input phase of every frame.
///
/// Every pointer has an id: the mouse (left button) is pointer 0, and each finger on the screen
/// is a pointer of its own, 1 to kMaxFingers, from its touch to its lift. Positions are screen
/// pixels with the origin at the bottom left. The events of a frame, of every pointer, are kept
/// in order (`pointerEvents()`) for the user interface, which turns each pointer's events into
/// presses, drags and clicks of its own. The primary pointer (`pointerHeld()` and the rest) is
/// the one that went down while no other was held, until it is lifted: a mouse press, or the
/// first finger of a touch; a second finger that joins it is not primary.
///
/// Where the input comes from is an `InputSource`: the SDL source reads the window's events
/// (and asks the world to quit when the window closes); a `ScriptedInput` plays keys and
/// pointer moves at given frames for headless runs and tests. Both can be on at once.
///
/// The app going to the background and coming back is input too (`EnterBackground`,
/// `EnterForeground`): the SDL source reports a phone's background events, a minimised window
/// and, with the setting "app.pause_on_focus_loss", a window that lost the focus; scripts have
/// the actions "background" and "foreground". While the app is away, presses, pointer downs and
/// moves are dropped (a phone sends none; the game does not act on them while it is stopped),
/// and releases still land, so that nothing is held after the return that was let go.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

union SDL_Event;

namespace eng {

/// Key codes: printable keys are their lower-case ASCII code ('g' = 103), others as below.
enum class Key : int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Delete = 127,
  F1 = 0x4000003A,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Right = 0x4000004F,
  Left,
  Down,
  Up,
  LeftShift = 0x400000E1,
  LeftAlt = 0x400000E2,
  LeftControl = 0x400000E0,
};
/// The key of a printable character ('a' .. 'z', '0' .. '9', ...).
constexpr Key KeyOf(char c) {
  return static_cast<Key>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}
/// "G", "Escape", "F11"...; for logs and scripts; a key without a name of its own is "Key" and
/// its code ("Key1073742053"). KeyFromName is its inverse (None if unknown).
std::string KeyName(Key k);
Key KeyFromName(std::string_view name);

enum class PointerPhase { Down, Move, Up };

/// The mouse's pointer id (also the pointer of script actions that name no finger).
inline constexpr int kMousePointer = 0;
/// Fingers are pointers 1 to kMaxFingers; a finger beyond them is not followed.
inline constexpr int kMaxFingers = 10;

struct PointerEvent {
  PointerPhase phase = PointerPhase::Move;
  Vec2 position{0.0f};  ///< screen pixels, origin bottom left
  int pointer = kMousePointer;
};

/// One change fed into the input: a key going down or up, a pointer event, or the app going to
/// the background or coming back (Background, Foreground: no other field). Only changes that
/// take effect are reported (a press of a key already held is not), so playing the reported
/// changes again in the same order leaves the input in the same states.
struct InputChange {
  enum class Kind { Press, Release, Pointer, Background, Foreground };
  Kind kind = Kind::Press;
  Key key = Key::None;                      ///< Press and Release
  PointerPhase phase = PointerPhase::Move;  ///< Pointer
  Vec2 position{0.0f};                      ///< Pointer: screen pixels, origin bottom left
  int pointer = kMousePointer;              ///< Pointer: its id
};

class Input;

/// A producer of input, polled once per frame in the Input phase.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Feeds this frame's input into `input` (Press/Release/Pointer...).
  virtual void Poll(Input& input) = 0;
};

class Input final : public Service {
 public:
  explicit Input(World& world);
  ~Input() override;

  void OnPhase(Phase phase) override;

  /// Adds a source; sources are polled in the order added.
  InputSource& AddSource(std::unique_ptr<InputSource> source);
  /// Adds the SDL event source (window, keyboard, mouse, touch). False if SDL events are not
  /// available. Each touch arrives once, as a finger: the source tells SDL to make no mouse
  /// events of touches and no touches of the mouse (and skips any it makes all the same).
  bool AddSdlSource();

  // Keys ----------------------------------------------------------------------------------------
  /// Held down now.
  bool GetKey(Key k) const;
  /// Went down in this frame.
  bool GetKeyDown(Key k) const;
  /// Went up in this frame.
  bool GetKeyUp(Key k) const;
  /// Text typed in this frame (UTF-8).
  const std::string& textInput() const { return text_; }
  /// Whether the player has a keyboard: true once a key has been pressed in this run (from any
  /// source), and from the start where the platform comes with one (the SDL source says so on a
  /// desktop system, not on a phone or tablet). Without either, as on a phone or in a headless
  /// run, false.
  bool keyboardPresent() const { return keyboard_; }
  /// For sources (and tests): the platform has a keyboard, or not.
  void SetKeyboardPresent(bool present) { keyboard_ = present; }

  // The primary pointer -------------------------------------------------------------------------
  bool pointerHeld() const { return primary_ >= 0; }
  /// Went down in this frame (a mouse press, or a first finger touching while none was held).
  bool pointerDownThisFrame() const { return pointerDown_; }
  bool pointerUpThisFrame() const { return pointerUp_; }
  /// Last known position, screen pixels (origin bottom left): the primary pointer's while it is
  /// held, else that of the last pointer that moved.
  Vec2 pointerPosition() const { return pointerPos_; }
  /// Movement in this frame, pixels.
  Vec2 pointerDelta() const { return pointerPos_ - pointerPosAtFrameStart_; }
  /// Wheel steps in this frame (positive: away from the user).
  float scrollDelta() const { return scroll_; }
  /// This frame's pointer events, of every pointer, in order.
  const std::vector<PointerEvent>& pointerEvents() const { return events_; }
  /// Whether pointer `id` is held down now (the mouse's button, or a finger on the screen).
  bool PointerHeld(int id) const;
  /// How many pointers are held down now.
  int pointersHeld() const;

  // Feeding (sources and tests) -----------------------------------------------------------------
  void Press(Key k);
  void Release(Key k);
  /// An event of pointer `id` (kMousePointer, or a finger 1 to kMaxFingers; others are
  /// dropped). A down of a pointer already held is a move, an up of one not held nothing.
  void Pointer(PointerPhase phase, Vec2 position, int id = kMousePointer);
  void Scroll(float steps) {
    if (!world_.inBackground()) scroll_ += steps;
  }
  void Type(std::string_view utf8) {
    if (!world_.inBackground()) text_ += utf8;
  }
  /// The app goes to the background (World::EnterBackground) or comes back; reported to the
  /// change listeners when it changes the World's state.
  void EnterBackground();
  void EnterForeground();

  /// Listeners that see every change as it is fed (from any source or a direct call), in order;
  /// the world's frame count tells the frame. The listener stays while the connection lives.
  /// Scroll steps and typed text are not changes of this kind.
  Connection AddChangeListener(std::function<void(const InputChange&)> listener);

  /// Listeners that see every raw SDL event of the SDL source (panels, the window). The
  /// listener stays while the returned connection lives; keep it in the object the listener
  /// captures.
  Connection AddRawEventListener(std::function<void(const SDL_Event&)> listener);
  /// Internal: the SDL source hands its events here.
  void DispatchRaw(const SDL_Event& e);
  /// Listeners run in the Input phase right after every source has been polled (the user
  /// interface turns this frame's pointer events into presses and clicks there, whatever the
  /// order in which the services were added). The listener stays while the returned connection
  /// lives. Listeners may add and disconnect listeners (see engine/core/connection.h).
  Connection AddPolledListener(std::function<void()> listener);

  World& world() const { return world_; }

 private:
  void BeginFrame();

  World& world_;
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::vector<Key> held_;
  std::vector<Key> down_;
  std::vector<Key> up_;
  std::string text_;
  bool keyboard_ = false;
  // Every pointer seen: its last position and whether it is held.
  struct PointerState {
    int id;
    Vec2 position;
    bool held;
  };
  std::vector<PointerState> pointers_{{kMousePointer, Vec2(0.0f), false}};
  int primary_ = -1;  // id of the primary pointer while it is held
  bool pointerDown_ = false;
  bool pointerUp_ = false;
  Vec2 pointerPos_{0.0f};
  Vec2 pointerPosAtFrameStart_{0.0f};
  float scroll_ = 0;
  std::vector<PointerEvent> events_;
  ListenerList<std::function<void(const SDL_Event&)>> rawListeners_;
  ListenerList<std::function<void()>> polledListeners_;
  ListenerList<std::function<void(const InputChange&)>> changeListeners_;
};

/// Input played from a script: actions at given frame numbers (the world's frame count at the
/// Input phase, starting at 1 for the first frame).
///
/// Script file form (JSON): [{"frame": 10, "key": "G"}, {"frame": 20, "down": [100, 200]},
///   {"frame": 21, "move": [140, 200]}, {"frame": 22, "up": [140, 200]},
///   {"frame": 30, "tap": [50, 60]}, {"frame": 32, "background": true},
///   {"frame": 92, "foreground": true}, {"frame": 140, "quit": true}]
/// "key" presses a key for one frame; "hold"/"release" keep it down; "tap" is a down and, a
/// frame later, an up at the same point. Those pointer actions are the mouse's; a finger's are
/// {"frame": 20, "finger": {"id": 1, "down": [100, 200]}} with "id" from 1 to kMaxFingers and
/// one of "down", "move", "up", "tap", so that two fingers can hold, drag and tap at once.
/// "background" sends the app to the background and "foreground" brings it back (the frames
/// between are idle: see World::Frame). Frames run from 1 to kMaxScriptFrame (2^31, over a
/// year at 60 frames a second). A recording may start with a record of the stored values its
/// run started from, {"store": {...}}; it is not input, and the script skips it (its reader
/// takes it from the parsed list).
class ScriptedInput final : public InputSource {
 public:
  static constexpr int64_t kMaxScriptFrame = int64_t{1} << 31;
  /// Presses `k` at `frame` and releases it the frame after.
  ScriptedInput& KeyTap(int64_t frame, Key k);
  ScriptedInput& KeyHold(int64_t frame, Key k);
  ScriptedInput& KeyRelease(int64_t frame, Key k);
  /// Pointer actions of pointer `id` (the mouse unless a finger is named).
  ScriptedInput& PointerDown(int64_t frame, Vec2 p, int id = kMousePointer);
  ScriptedInput& PointerMove(int64_t frame, Vec2 p, int id = kMousePointer);
  ScriptedInput& PointerUp(int64_t frame, Vec2 p, int id = kMousePointer);
  /// Down at `frame`, up at frame + 1.
  ScriptedInput& Tap(int64_t frame, Vec2 p, int id = kMousePointer);
  /// Down at `from` in `frame`, moves in equal steps over `frames` frames, up at the end.
  ScriptedInput& Drag(int64_t frame, Vec2 from, Vec2 to, int frames, int id = kMousePointer);
  ScriptedInput& Quit(int64_t frame);
  ScriptedInput& Background(int64_t frame);
  ScriptedInput& Foreground(int64_t frame);

  /// Parses the script file form; false with `error` set on a malformed script. With `exact`,
  /// an action that carries a field besides "frame" and its one action is malformed too (a
  /// recording is read this way, so that a damaged one is not played half understood).
  bool Parse(std::string_view json, std::string& error, bool exact = false);
  /// The same for a list already parsed (a name of its own: text converts to both).
  bool ParseList(const nlohmann::json& script, std::string& error, bool exact = false);
  /// True for the leading record of stored values that a recording may start with.
  static bool IsStoreRecord(const nlohmann::json& action);
  /// Frame of the last action still to play (0 when empty).
  int64_t lastFrame() const;
  /// No action is left to play.
  bool empty() const { return next_ == actions_.size(); }

  void Poll(Input& input) override;

 private:
  struct Action {
    int64_t frame;
    enum class Kind { Press, Release, Down, Move, Up, Quit, Background, Foreground } kind;
    Key key = Key::None;
    Vec2 position{0.0f};
    int pointer = kMousePointer;
  };
  ScriptedInput& Add(Action a);
  // Sorted by frame, and in the order added within a frame; those before next_ are played (the
  // played ones are dropped once they are as many as those left, so that playing a script
  // costs the same per action whatever its length).
  std::vector<Action> actions_;
  size_t next_ = 0;
};

/// Keeps every change fed to an Input from its making on, with the frame of each, and writes
/// them in the script file form of `ScriptedInput`: played from frame 1 of a World run the same
/// way, the script feeds the same changes in the same order at the same frames.
///
/// Keys become "hold" and "release", pointer events "down", "move" and "up" (a finger's inside
/// its "finger" action), the app's going away and coming back "background" and "foreground";
/// the script ends with a "quit" at the frame the recording ends, so that its playback stops
/// after that frame.
/// Positions are written exactly (a float read back is the float written). Scroll steps and
/// typed text (read by the developer panels only) are not kept.
class InputRecorder {
 public:
  /// Records `input` while this recorder lives; it must not outlive the input's World.
  explicit InputRecorder(Input& input);
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// The script text of the changes so far, one action a line, ending with a quit at `endFrame`
  /// (at least the frame of the last change). A non-empty `firstRecord` (one line of JSON, such
  /// as the record of stored values) is written as the list's first element.
  std::string ScriptText(int64_t endFrame, std::string_view firstRecord = {}) const;
  /// Changes kept so far.
  size_t size() const { return changes_.size(); }

 private:
  struct Entry {
    int64_t frame;
    InputChange change;
  };
  const World& world_;
  std::vector<Entry> changes_;
  Connection connection_;
};

}  // namespace eng

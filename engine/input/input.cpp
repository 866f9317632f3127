#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"

namespace eng {

// Key names ----------------------------------------------------------------------------------

namespace {
struct NamedKey {
  const char* name;
  Key key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Return", Key::Return},
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Delete", Key::Delete},
    {"Right", Key::Right},
    {"Left", Key::Left},
    {"Down", Key::Down},
    {"Up", Key::Up},
    {"LeftShift", Key::LeftShift},
    {"LeftAlt", Key::LeftAlt},
    {"LeftControl", Key::LeftControl},
};
}  // namespace

std::string KeyName(Key k) {
  for (const NamedKey& n : kNamedKeys)
    if (n.key == k) return n.name;
  const auto code = static_cast<int32_t>(k);
  // Relies on F1 to F12 having consecutive codes: F1 + 4 gives "F5".
  if (code >= static_cast<int32_t>(Key::F1) && code <= static_cast<int32_t>(Key::F12))
    return "F" + std::to_string(code - static_cast<int32_t>(Key::F1) + 1);
  // Visible ASCII only; 32, the space, is left out because a blank makes a poor name. Letters are
  // shown in upper case, so code 97 gives "A".
  if (code > 32 && code < 127) {
    char c = static_cast<char>(code);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::string(1, c);
  }
  // Keeps a key without a name recordable: code 200 gives "Key200", which KeyFromName turns back
  // into 200.
  return "Key" + std::to_string(code);
}

Key KeyFromName(std::string_view name) {
  for (const NamedKey& n : kNamedKeys)
    if (name == n.name) return n.key;
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return KeyOf(name[0]);
  // A lone "F" has already been taken as the letter. "F12" builds n as 1, then 12; "F13" is out of
  // range and ends as Key::None.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return Key::None;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int32_t>(Key::F1) + n - 1);
  }
  // The name KeyName gives a key without one of its own.
  if (name.size() > 3 && name.substr(0, 3) == "Key") {
    int32_t code = 0;
    const char* end = name.data() + name.size();
    // The whole rest must be a number: "Key12x" stops before the end, "Key-5" fails the sign test
    // and a number too large for int32_t sets ec. All three give Key::None.
    auto [p, ec] = std::from_chars(name.data() + 3, end, code);
    if (ec == std::errc() && p == end && code > 0) return static_cast<Key>(code);
  }
  return Key::None;
}

// Input --------------------------------------------------------------------------------------

Input::Input(World& world) : world_(world) {}
Input::~Input() = default;

// The returned reference survives later additions, since growing the vector moves the unique_ptrs
// and not the sources they own.
InputSource& Input::AddSource(std::unique_ptr<InputSource> source) {
  sources_.push_back(std::move(source));
  return *sources_.back();
}

// Clears only what lasts one frame. Held keys, the held pointer and its position carry over, so a
// key pressed long ago still answers GetKey.
void Input::BeginFrame() {
  down_.clear();
  up_.clear();
  text_.clear();
  events_.clear();
  scroll_ = 0;
  pointerDown_ = pointerUp_ = false;
  // Taken before the sources run, so it is the position from which this frame's movement starts.
  pointerPosAtFrameStart_ = pointerPos_;
}

void Input::OnPhase(Phase phase) {
  if (phase != Phase::Input) return;
  // Must precede polling, or the presses just read would be wiped. A key pressed outside this
  // phase loses its down edge here but stays held.
  BeginFrame();
  // A source must not add another source from its Poll, as growing the vector would invalidate
  // this loop.
  for (auto& s : sources_) s->Poll(*this);
  polledListeners_.Call();
}

Connection Input::AddPolledListener(std::function<void()> listener) {
  return polledListeners_.Add(std::move(listener));
}

bool Input::GetKey(Key k) const {
  return std::find(held_.begin(), held_.end(), k) != held_.end();
}
bool Input::GetKeyDown(Key k) const {
  return std::find(down_.begin(), down_.end(), k) != down_.end();
}
bool Input::GetKeyUp(Key k) const {
  return std::find(up_.begin(), up_.end(), k) != up_.end();
}

void Input::Press(Key k) {
  if (world_.inBackground()) return;
  keyboard_ = true;
  if (GetKey(k)) return;
  held_.push_back(k);
  down_.push_back(k);
  changeListeners_.Call(InputChange{InputChange::Kind::Press, k});
}

void Input::Release(Key k) {
  auto it = std::find(held_.begin(), held_.end(), k);
  if (it == held_.end()) return;
  held_.erase(it);
  up_.push_back(k);
  changeListeners_.Call(InputChange{InputChange::Kind::Release, k});
}

bool Input::PointerHeld(int id) const {
  return std::any_of(pointers_.begin(), pointers_.end(),
                     [id](const PointerState& s) { return s.id == id && s.held; });
}

int Input::pointersHeld() const {
  return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(),
                                        [](const PointerState& s) { return s.held; }));
}

void Input::Pointer(PointerPhase phase, Vec2 p, int id) {
  if (id < kMousePointer || id > kMaxFingers) return;
  if (world_.inBackground() && phase != PointerPhase::Up) return;
  const auto find = [this, id] {
    return std::find_if(pointers_.begin(), pointers_.end(),
                        [id](const PointerState& s) { return s.id == id; });
  };
  auto it = find();
  if (it == pointers_.end()) {
    // A pointer not seen before starts where it first shows (at most 1 + kMaxFingers of them).
    pointers_.push_back({id, p, false});
    it = pointers_.end() - 1;
    if (phase == PointerPhase::Move) {
      if (primary_ < 0) pointerPos_ = p;
      events_.push_back({phase, p, id});
      changeListeners_.Call(InputChange{InputChange::Kind::Pointer, Key::None, phase, p, id});
      return;
    }
  }
  switch (phase) {
    case PointerPhase::Down:
      if (it->held) {
        Pointer(PointerPhase::Move, p, id);
        return;
      }
      it->held = true;
      if (primary_ < 0) {
        primary_ = id;
        pointerDown_ = true;
      }
      break;
    case PointerPhase::Move:
      if (p == it->position) return;
      break;
    case PointerPhase::Up:
      if (!it->held) return;
      // While away the move is dropped, and the release lands where the pointer was.
      if (world_.inBackground()) {
        p = it->position;
      } else if (p != it->position) {
        Pointer(PointerPhase::Move, p, id);
        // The move's listeners may have fed more of this pointer: look it up again.
        it = find();
        if (!it->held) return;
      }
      it->held = false;
      if (primary_ == id) {
        pointerPos_ = p;
        primary_ = -1;
        pointerUp_ = true;
      }
      break;
  }
  it->position = p;
  if (primary_ < 0 || primary_ == id) pointerPos_ = p;
  events_.push_back({phase, p, id});
  changeListeners_.Call(InputChange{InputChange::Kind::Pointer, Key::None, phase, p, id});
}

void Input::EnterBackground() {
  if (world_.inBackground()) return;
  world_.EnterBackground();
  changeListeners_.Call(InputChange{InputChange::Kind::Background});
}

void Input::EnterForeground() {
  if (!world_.inBackground()) return;
  world_.EnterForeground();
  changeListeners_.Call(InputChange{InputChange::Kind::Foreground});
}

Connection Input::AddChangeListener(std::function<void(const InputChange&)> listener) {
  return changeListeners_.Add(std::move(listener));
}

Connection Input::AddRawEventListener(std::function<void(const SDL_Event&)> listener) {
  return rawListeners_.Add(std::move(listener));
}

void Input::DispatchRaw(const SDL_Event& e) {
  rawListeners_.Call(e);
}

// The SDL source -------------------------------------------------------------------------------

namespace {

const Setting<bool> kPauseOnFocusLoss{
    "app.pause_on_focus_loss", false,
    "a window that loses the keyboard focus sends the game to the background "
    "(as a minimised one always does) until it has the focus again"};

class SdlInputSource final : public InputSource {
 public:
  // Balances the SDL_InitSubSystem of AddSdlSource, which creates this object only after that call
  // succeeded. SDL counts these calls, so other users of the subsystem are not cut off.
  ~SdlInputSource() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  void Poll(Input& in) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      in.DispatchRaw(e);
      switch (e.type) {
        case SDL_QUIT:
          in.world().RequestQuit();
          break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
          SetAway(in, kSystem, true);
          break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
          SetAway(in, kSystem, false);
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
              SetAway(in, kMinimised, true);
              break;
            // A window shown again is no longer minimised, whichever of these its window
            // manager sends.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
              SetAway(in, kMinimised, false);
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              SetAway(in, kUnfocused, true);
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              SetAway(in, kUnfocused, false);
              break;
            default:
              break;
          }
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat) in.Press(static_cast<Key>(e.key.keysym.sym));
          break;
        case SDL_KEYUP:
          in.Release(static_cast<Key>(e.key.keysym.sym));
          break;
        case SDL_TEXTINPUT:
          in.Type(e.text.text);
          break;
        // The mouse is pointer 0 whatever the fingers do. SDL is told to make no mouse events
        // of touches; any it makes all the same carry the touch mouse id and are skipped.
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            // A press in a bar beside the game view is no press of the game.
            bool onView = true;
            const Vec2 p = FromWindow(in, e.button.windowID, e.button.x, e.button.y, &onView);
            if (onView) in.Pointer(PointerPhase::Down, p, kMousePointer);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            in.Pointer(PointerPhase::Up, FromWindow(in, e.button.windowID, e.button.x, e.button.y),
                       kMousePointer);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            in.Pointer(PointerPhase::Move,
                       FromWindow(in, e.motion.windowID, e.motion.x, e.motion.y), kMousePointer);
          break;
        case SDL_MOUSEWHEEL:
          if (e.wheel.which != SDL_TOUCH_MOUSEID) in.Scroll(static_cast<float>(e.wheel.y));
          break;
        // Each finger is a pointer of its own from its touch to its lift, whatever the others do.
        case SDL_FINGERDOWN: {
          if (PointerOf(e.tfinger.fingerId) >= 0) break;
          bool onView = true;
          const Vec2 p = FromFinger(in, e.tfinger.windowID, e.tfinger.x, e.tfinger.y, &onView);
          const int id = FreePointer();
          // A touch on a bar, or beyond the fingers followed, is not followed to its lift.
          if (!onView || id < 0) break;
          fingers_.push_back({e.tfinger.fingerId, id});
          in.Pointer(PointerPhase::Down, p, id);
          break;
        }
        case SDL_FINGERMOTION:
          if (const int id = PointerOf(e.tfinger.fingerId); id >= 0)
            in.Pointer(PointerPhase::Move,
                       FromFinger(in, e.tfinger.windowID, e.tfinger.x, e.tfinger.y), id);
          break;
        case SDL_FINGERUP:
          // Also when the finger leaves the screen off the view or the window: the lift ends
          // this finger's press only.
          if (const int id = PointerOf(e.tfinger.fingerId); id >= 0) {
            std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
            in.Pointer(PointerPhase::Up,
                       FromFinger(in, e.tfinger.windowID, e.tfinger.x, e.tfinger.y), id);
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  static void Sizes(Uint32 windowId, int& w, int& h, int& dw, int& dh) {
    w = h = dw = dh = 1;
    if (SDL_Window* win = SDL_GetWindowFromID(windowId)) {
      SDL_GetWindowSize(win, &w, &h);
      SDL_GL_GetDrawableSize(win, &dw, &dh);
      if (dw <= 0 || dh <= 0) {
        dw = w;
        dh = h;
      }
    }
  }
  // A window point as a point of the game view, placed in the window as the renderer places it
  // for the window's present size; `onView` false when the point lies in a bar beside it.
  static Vec2 ToView(const Input& in, Vec2 drawablePoint, int dw, int dh, bool* onView) {
    const Renderer* r = in.world().service<Renderer>();
    const PixelRect v = FitView({dw, dh}, r ? r->viewAspect() : 0.0f);
    const Vec2 p = drawablePoint - Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
    if (onView)
      *onView = p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(v.width) &&
                p.y < static_cast<float>(v.height);
    return p;
  }
  static Vec2 FromWindow(const Input& in, Uint32 windowId, int x, int y, bool* onView = nullptr) {
    int w, h, dw, dh;
    Sizes(windowId, w, h, dw, dh);
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(w, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(h, 1));
    return ToView(
        in,
        {static_cast<float>(x) * sx, static_cast<float>(dh) - 1.0f - static_cast<float>(y) * sy},
        dw, dh, onView);
  }
  static Vec2 FromFinger(const Input& in, Uint32 windowId, float x, float y,
                         bool* onView = nullptr) {
    int w, h, dw, dh;
    Sizes(windowId, w, h, dw, dh);
    return ToView(in, {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)}, dw, dh,
                  onView);
  }

  // The pointer of a finger on the screen, -1 when it is not followed.
  int PointerOf(SDL_FingerID finger) const {
    for (const auto& [f, id] : fingers_)
      if (f == finger) return id;
    return -1;
  }
  // The lowest finger pointer not in use, -1 when all are.
  int FreePointer() const {
    for (int id = 1; id <= kMaxFingers; ++id)
      if (std::none_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& f) { return f.second == id; }))
        return id;
    return -1;
  }

  std::vector<std::pair<SDL_FingerID, int>> fingers_;  // fingers followed, with their pointers

  // Why the app is away: the system sent it to the background (a phone), the window is
  // minimised, or it lost the focus (which counts only with the setting). It comes back when
  // every reason is gone: a phone restores and focuses its window after its foreground events.
  static constexpr unsigned kSystem = 1, kMinimised = 2, kUnfocused = 4;
  void SetAway(Input& in, unsigned reason, bool on) {
    away_ = on ? away_ | reason : away_ & ~reason;
    const Settings* settings = in.world().service<Settings>();
    const bool focusCounts =
        settings ? settings->Get(kPauseOnFocusLoss) : kPauseOnFocusLoss.defaultValue();
    const bool away = (away_ & ~(focusCounts ? 0u : kUnfocused)) != 0;
    // Only its own changes: a script may have sent the app away meanwhile.
    if (away == reportedAway_) return;
    reportedAway_ = away;
    if (away)
      in.EnterBackground();
    else
      in.EnterForeground();
  }

  unsigned away_ = 0;
  bool reportedAway_ = false;
};

}  // namespace

bool Input::AddSdlSource() {
  // Every touch once, as a finger: SDL would also make mouse events of touches (a phone's first
  // finger would then be the mouse as well) and, on some systems, touches of the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    log::Warning(std::string("Input: SDL events are not available: ") + SDL_GetError());
    return false;
  }
  AddSource(std::make_unique<SdlInputSource>());
  // SDL 2 cannot tell whether a keyboard is attached; a desktop system is taken to have one, a
  // phone or tablet not (until a key is pressed there).
  const std::string_view platform = SDL_GetPlatform();
  if (platform != "Android" && platform != "iOS") SetKeyboardPresent(true);
  return true;
}

// ScriptedInput --------------------------------------------------------------------------------

namespace {
constexpr auto kByFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
}  // namespace

ScriptedInput& ScriptedInput::Add(Action a) {
  // After every action left for the same frame or an earlier one (an action for a frame already
  // played plays in the next Poll, among the others by frame). Scripts are mostly made in frame
  // order, which adds at the end.
  if (empty() || actions_.back().frame <= a.frame) {
    actions_.push_back(a);
  } else {
    auto it = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(next_),
                               actions_.end(), a, kByFrame);
    actions_.insert(it, a);
  }
  return *this;
}

ScriptedInput& ScriptedInput::KeyTap(int64_t frame, Key k) {
  Add({frame, Action::Kind::Press, k});
  return Add({frame + 1, Action::Kind::Release, k});
}
ScriptedInput& ScriptedInput::KeyHold(int64_t frame, Key k) {
  return Add({frame, Action::Kind::Press, k});
}
ScriptedInput& ScriptedInput::KeyRelease(int64_t frame, Key k) {
  return Add({frame, Action::Kind::Release, k});
}
ScriptedInput& ScriptedInput::PointerDown(int64_t frame, Vec2 p, int id) {
  return Add({frame, Action::Kind::Down, Key::None, p, id});
}
ScriptedInput& ScriptedInput::PointerMove(int64_t frame, Vec2 p, int id) {
  return Add({frame, Action::Kind::Move, Key::None, p, id});
}
ScriptedInput& ScriptedInput::PointerUp(int64_t frame, Vec2 p, int id) {
  return Add({frame, Action::Kind::Up, Key::None, p, id});
}
ScriptedInput& ScriptedInput::Tap(int64_t frame, Vec2 p, int id) {
  PointerDown(frame, p, id);
  return PointerUp(frame + 1, p, id);
}
ScriptedInput& ScriptedInput::Drag(int64_t frame, Vec2 from, Vec2 to, int frames, int id) {
  frames = std::max(frames, 1);
  PointerDown(frame, from, id);
  for (int i = 1; i <= frames; ++i)
    PointerMove(frame + i,
                from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), id);
  return PointerUp(frame + frames + 1, to, id);
}
ScriptedInput& ScriptedInput::Quit(int64_t frame) {
  return Add({frame, Action::Kind::Quit});
}
ScriptedInput& ScriptedInput::Background(int64_t frame) {
  return Add({frame, Action::Kind::Background});
}
ScriptedInput& ScriptedInput::Foreground(int64_t frame) {
  return Add({frame, Action::Kind::Foreground});
}

int64_t ScriptedInput::lastFrame() const {
  return empty() ? 0 : actions_.back().frame;
}

void ScriptedInput::Poll(Input& input) {
  const int64_t frame = input.world().time().frameCount();
  // A change listener may add actions while one plays (those due now play in this loop too).
  while (!empty() && actions_[next_].frame <= frame) {
    const Action a = actions_[next_++];
    switch (a.kind) {
      case Action::Kind::Press:
        input.Press(a.key);
        break;
      case Action::Kind::Release:
        input.Release(a.key);
        break;
      case Action::Kind::Down:
        input.Pointer(PointerPhase::Down, a.position, a.pointer);
        break;
      case Action::Kind::Move:
        input.Pointer(PointerPhase::Move, a.position, a.pointer);
        break;
      case Action::Kind::Up:
        input.Pointer(PointerPhase::Up, a.position, a.pointer);
        break;
      case Action::Kind::Quit:
        input.world().RequestQuit();
        break;
      case Action::Kind::Background:
        input.EnterBackground();
        break;
      case Action::Kind::Foreground:
        input.EnterForeground();
        break;
    }
  }
  // Dropping the played actions moves no more of those left than were played since the last
  // drop.
  if (next_ > 0 && next_ * 2 >= actions_.size()) {
    actions_.erase(actions_.begin(), actions_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
}

namespace {
const std::set<std::string, std::less<>> kActionFields = {"key", "hold", "release", "down",  "move",
                                                          "up",  "tap",  "quit",    "finger"};
// A finger's action: {"id": 1 to kMaxFingers, and one of these}.
constexpr const char* kFingerPhases[] = {"down", "move", "up", "tap"};
// The app's going away and coming back, each with the value true.
const std::set<std::string, std::less<>> kAppFields = {"background", "foreground"};
}  // namespace

bool ScriptedInput::IsStoreRecord(const nlohmann::json& action) {
  return action.is_object() && action.contains("store") && !action.contains("frame");
}

bool ScriptedInput::Parse(std::string_view text, std::string& error, bool exact) {
  nlohmann::json j;
  if (!ParseJsonText(text, j, error)) return false;
  return ParseList(j, error, exact);
}

bool ScriptedInput::ParseList(const nlohmann::json& j, std::string& error, bool exact) {
  if (!j.is_array()) {
    error = "an input script is a list of actions";
    return false;
  }
  // Read in the order written, then put in frame order at once (a script need not be in frame
  // order, and inserting each action in its place would cost the square of its length).
  std::vector<Action> parsed;
  for (size_t i = !j.empty() && IsStoreRecord(j[0]) ? 1 : 0; i < j.size(); ++i) {
    const auto& a = j[i];
    const std::string where = "action " + std::to_string(i) + ": ";
    // Unsigned values above the signed range would wrap; the largest frame leaves room for
    // the release one frame after a tap.
    if (!a.is_object() || !a.contains("frame") || !a["frame"].is_number_integer() ||
        (a["frame"].is_number_unsigned() &&
         a["frame"].get<uint64_t>() > uint64_t(kMaxScriptFrame)) ||
        a["frame"].get<int64_t>() < 1 || a["frame"].get<int64_t>() > kMaxScriptFrame) {
      error =
          where + "needs \"frame\", a whole number from 1 to " + std::to_string(kMaxScriptFrame);
      return false;
    }
    const int64_t frame = a["frame"].get<int64_t>();
    if (exact && a.size() != 2) {
      for (const auto& [field, value] : a.items())
        if (field != "frame" && !kActionFields.contains(field) && !kAppFields.contains(field)) {
          error = where + "unknown field \"" + field + "\"";
          return false;
        }
      error = where + "holds more than one action";
      return false;
    }
    auto point = [&](const char* key, Vec2& out) {
      const auto& v = a[key];
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        error = where + "\"" + key + "\" needs [x, y]";
        return false;
      }
      out = {v[0].get<float>(), v[1].get<float>()};
      return true;
    };
    auto key = [&](const char* name, Key& out) {
      if (!a[name].is_string() || (out = KeyFromName(a[name].get<std::string>())) == Key::None) {
        error = where + "unknown key in \"" + name + "\"";
        return false;
      }
      return true;
    };
    // {"finger": {"id": N, "down" | "move" | "up" | "tap": [x, y]}}; first, so that a finger's
    // phase written beside "finger" is not taken for the mouse's.
    auto finger = [&]() {
      const auto& f = a["finger"];
      const std::string needs = where + "\"finger\" needs {\"id\": 1 to " +
                                std::to_string(kMaxFingers) + ", and one of down, move, up, tap}";
      if (!f.is_object() || !f.contains("id") || !f["id"].is_number_integer() ||
          (f["id"].is_number_unsigned() && f["id"].get<uint64_t>() > uint64_t(kMaxFingers)) ||
          f["id"].get<int64_t>() < 1 || f["id"].get<int64_t>() > kMaxFingers) {
        error = needs;
        return false;
      }
      const int id = static_cast<int>(f["id"].get<int64_t>());
      for (const char* phase : kFingerPhases) {
        if (!f.contains(phase)) continue;
        if (exact && f.size() != 2) break;
        const auto& v = f[phase];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
          error = where + "\"finger\" \"" + phase + "\" needs [x, y]";
          return false;
        }
        const Vec2 at{v[0].get<float>(), v[1].get<float>()};
        const std::string_view ph = phase;
        if (ph == "tap") {
          parsed.push_back({frame, Action::Kind::Down, Key::None, at, id});
          parsed.push_back({frame + 1, Action::Kind::Up, Key::None, at, id});
        } else {
          const auto kind = ph == "down" ? Action::Kind::Down
                            : ph == "up" ? Action::Kind::Up
                                         : Action::Kind::Move;
          parsed.push_back({frame, kind, Key::None, at, id});
        }
        return true;
      }
      error = needs;
      return false;
    };
    Vec2 p;
    Key k;
    if (a.contains("finger")) {
      if (!finger()) return false;
    } else if (a.contains("key")) {
      if (!key("key", k)) return false;
      parsed.push_back({frame, Action::Kind::Press, k});
      parsed.push_back({frame + 1, Action::Kind::Release, k});
    } else if (a.contains("hold")) {
      if (!key("hold", k)) return false;
      parsed.push_back({frame, Action::Kind::Press, k});
    } else if (a.contains("release")) {
      if (!key("release", k)) return false;
      parsed.push_back({frame, Action::Kind::Release, k});
    } else if (a.contains("down")) {
      if (!point("down", p)) return false;
      parsed.push_back({frame, Action::Kind::Down, Key::None, p});
    } else if (a.contains("move")) {
      if (!point("move", p)) return false;
      parsed.push_back({frame, Action::Kind::Move, Key::None, p});
    } else if (a.contains("up")) {
      if (!point("up", p)) return false;
      parsed.push_back({frame, Action::Kind::Up, Key::None, p});
    } else if (a.contains("tap")) {
      if (!point("tap", p)) return false;
      parsed.push_back({frame, Action::Kind::Down, Key::None, p});
      parsed.push_back({frame + 1, Action::Kind::Up, Key::None, p});
    } else if (a.contains("quit")) {
      parsed.push_back({frame, Action::Kind::Quit});
    } else if (a.contains("background") || a.contains("foreground")) {
      const char* name = a.contains("background") ? "background" : "foreground";
      if (a[name] != true) {
        error = where + "\"" + name + "\" needs true";
        return false;
      }
      parsed.push_back(
          {frame, a.contains("background") ? Action::Kind::Background : Action::Kind::Foreground});
    } else {
      error = where +
              "needs one of key, hold, release, down, move, up, tap, finger, quit, background, "
              "foreground";
      return false;
    }
  }
  // As if added one by one: by frame, and within a frame after the actions already there.
  std::stable_sort(parsed.begin(), parsed.end(), kByFrame);
  const auto left = static_cast<std::ptrdiff_t>(actions_.size());
  actions_.insert(actions_.end(), parsed.begin(), parsed.end());
  std::inplace_merge(actions_.begin() + static_cast<std::ptrdiff_t>(next_), actions_.begin() + left,
                     actions_.end(), kByFrame);
  return true;
}

// InputRecorder --------------------------------------------------------------------------------

InputRecorder::InputRecorder(Input& input) : world_(input.world()) {
  connection_ = input.AddChangeListener([this](const InputChange& c) {
    changes_.push_back({world_.time().frameCount(), c});
  });
}

std::string InputRecorder::ScriptText(int64_t endFrame, std::string_view firstRecord) const {
  auto point = [](Vec2 p) {
    // Stored as doubles, which hold every float exactly; the reader's float is the one written.
    return nlohmann::ordered_json::array({static_cast<double>(p.x), static_cast<double>(p.y)});
  };
  std::string out = "[\n";
  if (!firstRecord.empty()) out.append(firstRecord).append(",\n");
  for (const Entry& e : changes_) {
    // A change fed outside the frame (before the first one) plays in the first frame.
    nlohmann::ordered_json a = {{"frame", std::max<int64_t>(e.frame, 1)}};
    const InputChange& c = e.change;
    switch (c.kind) {
      case InputChange::Kind::Press:
        a["hold"] = KeyName(c.key);
        break;
      case InputChange::Kind::Release:
        a["release"] = KeyName(c.key);
        break;
      case InputChange::Kind::Pointer: {
        const char* phase = c.phase == PointerPhase::Down ? "down"
                            : c.phase == PointerPhase::Up ? "up"
                                                          : "move";
        if (c.pointer == kMousePointer)
          a[phase] = point(c.position);
        else
          a["finger"] = nlohmann::ordered_json{{"id", c.pointer}, {phase, point(c.position)}};
        break;
      }
      case InputChange::Kind::Background:
        a["background"] = true;
        break;
      case InputChange::Kind::Foreground:
        a["foreground"] = true;
        break;
    }
    out += a.dump() + ",\n";
  }
  const int64_t last = changes_.empty() ? 1 : std::max<int64_t>(changes_.back().frame, 1);
  out += nlohmann::ordered_json({{"frame", std::max(endFrame, last)}, {"quit", true}}).dump() +
         "\n]\n";
  return out;
}

}  // namespace eng

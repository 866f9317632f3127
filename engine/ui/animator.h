#pragma once
/// The animation controller for windows: named states that play short clips on fade-group
/// alpha, scale and position, go on to a next state when their clip ends, and carry
/// state-enter behaviours.
///
/// TIMING (the Animation phase of every frame, for enabled animators on active objects)
/// - Play(name) asks for a state; in the next Animation phase the animator leaves its current
///   state, enters the asked one at time 0 (its behaviours' OnStateEnter run, in list order),
///   and samples the clip at 0. Several requests before that phase: the last one wins.
/// - Each later Animation phase adds the frame's game time × `speed` (real time with
///   `unscaledTime`) and samples the clip. When the time reaches the clip's length the clip is
///   sampled at its end and, if the state names a `next` state, that state is entered (its
///   behaviours run then, in that same phase) with the time left over.
/// - A state without a clip has length 0: it goes on to its `next` in the following phase.
/// - The first phase of an animator that was never asked for a state enters `defaultState`
///   (the first state when empty).
/// - A disabled animator, or one on an inactive object, keeps its state and its pending
///   request and does not advance.
///
/// FILE FORM (Animator component):
///   {"type": "Animator", "defaultState": "Empty", "states": [
///     {"name": "Empty"},
///     {"name": "OnShow", "clip": {"preset": "OnShow"}, "next": "Shown"},
///     {"name": "Shown", "behaviours": [{"type": "OnUIOpen"}]},
///     {"name": "Slide", "clip": {"length": 0.3, "curves": [
///        {"property": "position.y", "path": "Panel", "keys": [[0, -200], [0.3, 0]], "smooth": true}]}}]}
/// Properties: "alpha" (the CanvasGroup of the target, added when missing), "scale" (all
/// three axes), "scale.x", "scale.y", "scale.z", "position.x", "position.y" (the anchored
/// position for objects with a RectTransform, else the local position). `path` names a
/// descendant of the animator's object ("" for the object itself). Keys are [time in seconds,
/// value], interpolated linearly (or smoothly with "smooth"). The ready window clips:
///   "OnShow": alpha 0 → 1 and scale 0.9 → 1 over 0.2 s;  "OnHide": alpha 1 → 0 and
///   scale 1 → 0.9 over 0.15 s. Scales are absolute.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng::ui {

class Animator;
struct AnimatorState;

/// A behaviour carried by an animator state. Derive, declare with ENGINE_COMPONENT(YourType,
/// eng::ui::StateBehaviour) and register with ENGINE_REGISTER; files name it by type in a
/// state's "behaviours" list, with its fields. Owned by its state; copied with the animator.
class StateBehaviour : public Tracked {
 public:
  using Super = Tracked;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& typeInfo() const { return StaticType(); }
  static void Reflect(TypeBuilder<StateBehaviour>& t);

  /// The state has been entered (see TIMING above).
  virtual void OnStateEnter(Animator& animator, const AnimatorState& state);
  /// The state is being left for another one.
  virtual void OnStateExit(Animator& animator, const AnimatorState& state);
};

/// The behaviours of one state (file form: a list of {"type": name, ...fields}).
struct StateBehaviourList {
  std::vector<std::unique_ptr<StateBehaviour>> items;
};

enum class AnimatedProperty { Alpha, Scale, ScaleX, ScaleY, ScaleZ, PositionX, PositionY };
enum class ClipPreset { None, OnShow, OnHide };

struct AnimationCurve {
  /// Descendant of the animator's object ("a/b"), "" for the object itself.
  std::string path;
  AnimatedProperty property = AnimatedProperty::Alpha;
  /// [time in seconds, value], in ascending time.
  std::vector<Vec2> keys;
  /// Smooth (ease in and out) between keys instead of linear.
  bool smooth = false;

  float Evaluate(float time) const;
  static void Reflect(TypeBuilder<AnimationCurve>& t);
};

struct AnimationClip {
  /// A ready clip ("OnShow", "OnHide") used instead of `curves`.
  ClipPreset preset = ClipPreset::None;
  /// Seconds; negative: the time of the last key.
  float length = -1.0f;
  std::vector<AnimationCurve> curves;

  /// The curves played (the preset's, or `curves`).
  const std::vector<AnimationCurve>& Curves() const;
  float Length() const;
  bool empty() const { return Curves().empty() && Length() <= 0.0f; }
  static void Reflect(TypeBuilder<AnimationClip>& t);
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  /// State entered when the clip ends ("" stays in this state at the clip's end).
  std::string next;
  StateBehaviourList behaviours;

  static void Reflect(TypeBuilder<AnimatorState>& t);
};

class Animator : public Component {
  ENGINE_COMPONENT(Animator, Component)

 public:
  std::vector<AnimatorState> states;
  /// Entered first ("" : the first state).
  std::string defaultState;
  float speed = 1.0f;
  /// Advance with real time instead of game time.
  bool unscaledTime = false;

  /// Asks for a state (see TIMING). An unknown name logs a warning and changes nothing.
  void Play(const std::string& state);
  /// The state the animator is in ("" before its first phase).
  const std::string& currentState() const { return current_; }
  /// Seconds spent in the current state.
  float stateTime() const { return time_; }
  bool IsInState(const std::string& name) const { return current_ == name; }
  /// The state asked for by Play and not yet entered ("" when none).
  const std::string& pendingState() const { return pending_; }
  AnimatorState* FindState(const std::string& name);

  /// The ready states of a window: "Empty" (the default), "OnShow" → "Shown", "OnHide" →
  /// "Hidden", without behaviours (add them to "Shown" and "Hidden").
  static std::vector<AnimatorState> WindowStates();

  /// Internal: one Animation phase of `seconds`.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Enters a state; false when the animator stopped being usable inside a behaviour.
  bool Enter(const std::string& name);
  void Sample(const AnimatorState& state, float time);
  bool Usable() const;

  std::string current_;
  std::string pending_;
  float time_ = 0;
  bool everEntered_ = false;
  std::vector<std::string> warned_;  // curves whose target was missing (warned once)
};

}  // namespace eng::ui

namespace eng {
template <class T, class Enable>
struct FieldCodec;
/// Polymorphic behaviour lists are read by type name (defined in animator.cpp).
template <>
struct FieldCodec<ui::StateBehaviourList, void>;
}  // namespace eng

#pragma once
/// The first level's hint: a hand that shows a new player the three moves of a shot, one after
/// the other, the first time the level is played on an install.
///
/// | step  | the hand                                        | until                              |
/// |-------|-------------------------------------------------|------------------------------------|
/// | Drag  | slides to and fro over the aiming stick         | the stick has been dragged and let |
/// |       |                                                 | go (or dragged a long way)         |
/// | Scope | taps at the scope button                        | the scope button is pressed        |
/// | Shoot | taps at the shoot button                        | the shoot button is pressed        |
/// | Done  | hidden; the hint is stored as seen              |                                    |
///
/// A move made before its step comes counts (pressing scope during the drag step goes straight
/// to the shoot step; a shot ends the hint at any step). Once the hint is done the preferences
/// store holds `kFirstLevelHintKey` = 1, and a level that finds it there hides the hand at
/// start and never shows it. The hand is a picture that takes no pointer, on a canvas of its
/// own, so the controls under it work as if it were not there.
///
/// Hooks: Awake hides the hand; Start reads the store and begins at Drag (or Done); OnEnable
/// and OnDisable subscribe to and leave the `Scope` and `Shoot` events; Update notes the
/// stick, moves the hand to its step's control and animates it; the store is written the frame
/// the hint is done.

#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"

namespace gameplay {

class JoyStickControl;

/// The preferences key (int) that says the first level's hint has been seen through.
inline constexpr std::string_view kFirstLevelHintKey = "FirstLevelHintSeen";

class FirstLevelHint : public eng::Component {
  ENGINE_COMPONENT(FirstLevelHint, eng::Component)

 public:
  enum class Step { Drag, Scope, Shoot, Done };

  /// The hand picture, anchored at its canvas's lower left corner, its pivot on the fingertip.
  eng::Ref<eng::ui::RectTransform> hand;
  /// The aiming stick (its base is where the hand drags).
  eng::Ref<JoyStickControl> stick;
  eng::Ref<eng::ui::RectTransform> scopeButton;
  eng::Ref<eng::ui::RectTransform> shootButton;
  /// How far the hand slides to each side over the stick's base, in base half widths.
  float dragReach = 0.55f;
  /// Seconds of one slide there and back, and of one tap.
  float dragSeconds = 1.6f;
  float tapSeconds = 0.8f;

  Step step() const { return step_; }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnScope();
  void OnShoot();
  /// Goes on to `next` unless the hint is already there or further.
  void Reach(Step next);
  /// Puts the hand's fingertip at a screen point (pixels, origin bottom left).
  void PlaceHand(eng::Vec2 screenPoint, float scale);

  Step step_ = Step::Done;
  bool started_ = false;
  bool dragged_ = false;
  float dragTravel_ = 0;  // stick units moved while held
  float clock_ = 0;       // seconds in the current step
};

}  // namespace gameplay

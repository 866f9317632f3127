#pragma once
/// Fades a part of the interface over the level (the joystick, the rifle's buttons, the skip and
/// pause buttons, the top bar) out of the way of what the player should watch. It works through
/// the fade group (CanvasGroup) on its own object, which it adds when the object has none.
///
/// - While another camera draws the whole view over the main camera's (the kill cam of a head
///   shot), it fades to `coveredAlpha` (out, by default) and a control keeps working.
/// - While `hideUnder` is active in the hierarchy (the level's completion panel), the control
///   fades out completely and lets the pointer through: the panel's own buttons lead on.
/// Otherwise it fades back to full opacity. Fades take `fadeSeconds` of real time, so slow
/// motion does not slow them.
///
/// Hooks: Awake finds or adds the fade group; LateUpdate (after the frame's shot and camera
/// changes) moves its alpha and sets whether it takes the pointer.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"

namespace eng {
class Camera;
}

namespace gameplay {

class ControlFade : public eng::Component {
  ENGINE_COMPONENT(ControlFade, eng::Component)

 public:
  /// Opacity while another camera covers the main view (0 to 1).
  float coveredAlpha = 0.0f;
  /// Real seconds of a whole fade from 1 to 0 or back.
  float fadeSeconds = 0.2f;
  /// While this object is active in the hierarchy the control is hidden (optional).
  eng::Ref<eng::GameObject> hideUnder;
  /// The fade group driven (found or added when created).
  eng::Ref<eng::ui::CanvasGroup> group;

  /// The opacity the control is heading for this frame.
  float TargetAlpha() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  mutable std::vector<const eng::Camera*> cameras_;  // MainViewCovered's list, kept between frames
};

/// Whether an enabled camera drawn after the main camera clears the screen, so that the player
/// sees its picture instead of the main view (false without a renderer or a main camera).
bool MainViewCovered(eng::World& world);
/// The same, listing the cameras in `scratch` (a buffer the caller keeps from frame to frame).
bool MainViewCovered(eng::World& world, std::vector<const eng::Camera*>& scratch);

}  // namespace gameplay

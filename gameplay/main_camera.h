#pragma once
/// Turns the camera it sits on by the joystick's movement (`JoyStickControl::TakeMovement`, the
/// stick units the finger moved since the last frame), with yaw and pitch kept inside clamped
/// ranges and the turn smoothed: the view eases to where the finger says and rests there, never
/// past it, whether the finger rests or lets go.
///
/// Degrees per stick unit: `rotSpeed`, times the player's aim sensitivity (ui/game_settings.h,
/// read when the camera starts), times the zoom: tan(fov / 2) / tan(normal fov / 2) of the
/// camera on the same object, the normal fov taken at the start. Through the scope (15 degrees)
/// a drag then moves the scene on screen as far as the same drag with the rifle lowered.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class MainCamera : public eng::Component {
  ENGINE_COMPONENT(MainCamera, eng::Component)

 public:
  /// Degrees of turn per stick unit the finger moves, at the normal field of view.
  float rotSpeed = 1.0f;
  /// Yaw range (min, max), degrees.
  eng::Vec2 XClamp{-90.0f, 90.0f};
  /// Pitch range (min, max), degrees; positive turns the view up.
  eng::Vec2 YClamp{-30.0f, 30.0f};
  /// Smoothing rate per second (the fraction of the way to the target covered in a frame is
  /// this times the frame time, at most 1).
  float rotationSmooth = 50.0f;
  /// Accumulated yaw and pitch, degrees; 0 at start whatever the scene's rotation.
  float rotX = 0.0f;
  float rotY = 0.0f;

  /// `angle` kept inside [min, max] (degrees): an angle outside a range around 0 is first taken
  /// one turn lower (or, for a range above 0, one turn higher); if it is still outside, the
  /// nearer bound by angular distance. ClampAngle(350, -90, 90) = -10.
  static float ClampAngle(float angle, float min, float max);

  /// The aim sensitivity taken at the start (1 until then).
  float sensitivity() const { return sensitivity_; }
  /// How much narrower than at the start the camera's view is now: 1 at the normal field of
  /// view, about 0.23 through a 15-degree scope from 60.
  float ZoomScale() const;
  /// Degrees the view turns now per stick unit the finger moves.
  float DegreesPerUnit() const { return rotSpeed * sensitivity_ * ZoomScale(); }

  void Start() override;
  void Update() override;

 private:
  float sensitivity_ = 1.0f;
  /// Field of view of the camera at the start, degrees (0 without a camera).
  float normalFov_ = 0.0f;
  /// The view is on its way to the turn the finger asked for.
  bool settling_ = false;
};

}  // namespace gameplay

#pragma once
/// Turns the camera it sits on by the joystick's per-movement change (`JoyStickControl::delta`)
/// every frame, with yaw and pitch kept inside clamped ranges and the turn smoothed. The
/// player's aim sensitivity (ui/game_settings.h), read when the camera starts, multiplies
/// `rotSpeed`.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class MainCamera : public eng::Component {
  ENGINE_COMPONENT(MainCamera, eng::Component)

 public:
  /// Degrees of turn per unit of joystick delta.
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

  void Start() override;
  void Update() override;

 private:
  float sensitivity_ = 1.0f;
};

}  // namespace gameplay

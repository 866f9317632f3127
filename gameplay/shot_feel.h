#pragma once
/// What a shot looks like from behind the rifle: a muzzle flash, a short recoil of the rifle's
/// model and a small upward kick of the main camera's view. It sits on the rifle object; the
/// rifle controller calls `Fire` for every shot that leaves the muzzle.
///
/// Everything here is for the eye only. The recoil moves the `model` alone, as an offset on top
/// of whatever pose the model has (a raise, a lowering, a pose set by a file), and gives the
/// pose back exactly when it ends; the shots come from the muzzle on the main camera, which
/// the model does not carry. The kick turns the camera's drawing only (`Camera::viewOffset`):
/// its pose, aiming and every screen conversion stay as they are. Time is real time (unscaled),
/// so the effects keep their length in slow motion and while the game is paused.
///
/// Hooks: Awake hides the flash. LateUpdate (after everything that poses the model this frame,
/// before tweens) advances the effects and applies them. OnDisable ends them at once.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {
class Camera;
}

namespace gameplay {

class ShotFeel : public eng::Component {
  ENGINE_COMPONENT(ShotFeel, eng::Component)

 public:
  /// The rifle's model: pushed back and tipped up by the recoil.
  eng::Ref<eng::GameObject> model;
  /// The muzzle flash, shown briefly at each shot (hidden otherwise).
  eng::Ref<eng::GameObject> flash;
  /// The view that kicks (the main camera).
  eng::Ref<eng::Camera> view;

  /// How long the flash shows, seconds (at least the first drawn frame after the shot).
  float flashSeconds = 0.06f;
  /// Length of the recoil and its return, seconds; how far the model goes back (metres) and
  /// how far its muzzle tips up (degrees) at the peak.
  float recoilSeconds = 0.3f;
  float recoilDistance = 0.06f;
  float recoilDegrees = 5.0f;
  /// Length of the view kick, seconds, and its peak, degrees upward.
  float kickSeconds = 0.22f;
  float kickDegrees = 1.2f;

  /// Starts the flash, the recoil and the kick (again from their start if they still run).
  void Fire();

  /// True while the flash, the recoil or the kick still runs.
  bool active() const;
  bool flashShowing() const { return flashShown_; }
  /// Share of the peak, 0 .. 1, applied at the last LateUpdate.
  float recoilAmount() const { return recoil_; }
  float kickAmount() const { return kick_; }

  // Hooks (see the top of this file).
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Apply();
  void ApplyModel(float amount);

  double age_ = -1;     // seconds since the last shot; < 0: no shot yet
  bool fresh_ = false;  // no LateUpdate since the shot
  bool flashShown_ = false;
  float recoil_ = 0;
  float kick_ = 0;
  int shots_ = 0;
  // The model's pose without the recoil, and the stamp of the pose this component last wrote:
  // when the model's stamp differs, someone else posed it since and that pose is the new base.
  bool modelOffset_ = false;
  eng::Vec3 basePosition_{0.0f};
  eng::Quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  uint64_t writtenStamp_ = 0;
};

/// The envelope of a recoil or kick `t` seconds after the shot: a fast rise to 1 within the
/// first tenth of `seconds`, then an eased return to 0 at `seconds` (0 from then on).
float ShotEnvelope(double t, float seconds);

}  // namespace gameplay

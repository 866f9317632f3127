#pragma once
/// The animation controller of an enemy figure: two looping clips, "idle" and "walk", that swing
/// the figure's limbs. Each clip is a list of limb swings (a bone, an axis, an amplitude and a
/// phase) played at the clip's rate; a bone's pose is its rest pose turned by
/// offset + amplitude × sin(360° × rate × t + phase) about the axis (local space).
///
/// The figure walks while the spline follower of its enemy root (the figure's parent) follows
/// its path, and stands otherwise. Poses are written after the per-frame hooks, so the bones
/// (kinematic while the enemy lives) carry the animation into the physics world; a disabled
/// controller leaves the limbs where they are, to the ragdoll.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline.h"

namespace gameplay {

/// One limb of a clip.
struct LimbSwing {
  eng::Ref<eng::GameObject> bone;
  /// Axis of the swing in the bone's parent space (normalised when used).
  eng::Vec3 axis{1.0f, 0.0f, 0.0f};
  /// Degrees either way.
  float amplitude = 20.0f;
  /// Degrees of the cycle at t = 0.
  float phase = 0.0f;
  /// Degrees added to the swing (a bent knee).
  float offset = 0.0f;

  static void Reflect(eng::TypeBuilder<LimbSwing>& t);
};

class FigureAnimator : public eng::Component {
  ENGINE_COMPONENT(FigureAnimator, eng::Component)

 public:
  std::vector<LimbSwing> idle;
  /// Cycles per second of game time.
  float idleRate = 0.5f;
  std::vector<LimbSwing> walk;
  float walkRate = 1.2f;

  /// "idle" or "walk": the clip playing now.
  std::string_view state() const { return walking_ ? "walk" : "idle"; }
  /// Seconds of game time in the current clip.
  float stateTime() const { return stateTime_; }

  void Awake() override;
  void LateUpdate() override;

 private:
  /// Poses the bones of `clip`; `first` is the clip's first entry in restOf_.
  void Pose(const std::vector<LimbSwing>& clip, float rate, size_t first);
  /// Local rotation of a bone before any clip touched it.
  eng::Quat Rest(eng::GameObject* bone);
  /// Index in rest_ of a bone's rest rotation (added when new).
  size_t RestIndex(eng::GameObject* bone);

  bool walking_ = false;  // the clip playing is walk (else idle)
  float stateTime_ = 0.0f;
  eng::Ref<eng::SplineFollower> follower_;
  std::vector<std::pair<eng::Ref<eng::GameObject>, eng::Quat>> rest_;
  // For each swing, idle's then walk's: where its bone's rest rotation is in rest_ (checked
  // against the swing's bone before use, found again when that changed).
  std::vector<uint32_t> restOf_;
};

/// The skin of a figure: the renderer on its own object holds the figure's material, and every
/// part renderer of `parts` (the bones' meshes) draws with that same material. Writing the
/// skin's material (the kill blackens the renderer's own copy) therefore colours the whole
/// figure, and no other figure that shared the original. The parts are pointed at the skin's
/// material when the skin wakes and again whenever the skin starts drawing with another one
/// (checked after the per-frame hooks), not every frame.
class FigureSkin : public eng::Component {
  ENGINE_COMPONENT(FigureSkin, eng::Component)

 public:
  std::vector<eng::Ref<eng::MeshRenderer>> parts;

  void Awake() override;
  void LateUpdate() override;

 private:
  /// Points every part at the skin's current material.
  void Bind();

  eng::Ref<eng::MeshRenderer> skin_;
  const eng::Material* bound_ = nullptr;
  uint32_t boundVersion_ = 0;
};

}  // namespace gameplay

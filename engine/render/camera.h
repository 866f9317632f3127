#pragma once
/// Cameras: a perspective (or orthographic) view along the object's +Z axis.
///
/// Several cameras draw in one frame in order of `depth` (later ones over earlier ones); a
/// camera draws only objects whose layer is in its `cullingMask`. The main camera is the enabled
/// camera on an active object tagged "MainCamera". The conversions below use exactly the
/// matrices the renderer draws with, at the renderer's screen size, except `viewOffset`: a turn
/// for drawing only (a kick or a shake) that the conversions, like everything else, ignore.

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"

namespace eng {

/// A ray in world space: origin and unit direction.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera, Component)

 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 60.0f;
  /// Near and far clipping planes, metres along the view axis.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Bit set over layer indices (bit n = layer n); -1 draws every layer.
  int32_t cullingMask = -1;
  /// Drawing order: cameras with a larger depth draw later (on top).
  float depth = 0.0f;
  bool orthographic = false;
  /// Half the view height in metres, for orthographic cameras.
  float orthographicSize = 5.0f;
  /// A rotation on top of the object's own, in its local axes, applied when drawing only: the
  /// view turns, the pose and every conversion stay as they are. Identity by default; set by
  /// code (not read from files).
  Quat viewOffset{1.0f, 0.0f, 0.0f, 0.0f};

  /// The rotation the renderer draws with: the object's rotation turned by `viewOffset`.
  Quat drawRotation() const;
  /// World to view space as drawn (with `viewOffset`).
  Mat4 drawWorldToCameraMatrix() const;

  /// The enabled camera tagged "MainCamera" of the world's renderer; nullptr if none.
  static Camera* main(World& world);

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// World to view space (view space: +Z forward, +Y up, +X right; scale ignored).
  Mat4 worldToCameraMatrix() const;
  /// View space to clip space (OpenGL clip conventions) at the screen's aspect.
  Mat4 projectionMatrix() const;
  Mat4 projectionMatrix(float aspect) const;

  /// Screen pixels (origin bottom left) and, as z, the depth along the view axis in metres.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// The world point at screen position (x, y) and depth z in metres along the view axis.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// Viewport coordinates: (0, 0) bottom left, (1, 1) top right; z as for screen points.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  /// A ray from the camera through a screen point (starting on the near plane).
  Ray ScreenPointToRay(const Vec2& screen) const;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  bool registered_ = false;
};

bool RegisterRenderEnums();

}  // namespace eng

#pragma once
/// Spline paths and path followers.
///
/// `SplinePath` is a path through points: smooth (a Catmull-Rom curve through every point) or
/// straight segments, open or closed. Points are world positions, or positions relative to the
/// path's own object with `localPoints` (then the path moves with its object; do not put such a
/// path on the object that follows it).
///
/// `SplineFollower` moves its object along a path at `speed` metres per second of game time
/// while its automatic-follow switch `autoFollow` is on (in its per-frame hook). Switching it off
/// leaves the object where it is; switching it on again goes on from the same place on the path.
/// At the end of an open path the wrap mode decides: Once stops there, Loop starts again from the
/// beginning, PingPong turns back. A closed path loops without a seam (PingPong still turns).
///
/// Scene file form:
///   {"type": "SplinePath", "points": [[0,0,0], [4,0,0], [4,0,4]], "closed": false, "smooth": true}
///   {"type": "SplineFollower", "path": {"ref": "Route", "component": "SplinePath"},
///    "speed": 1.5, "wrapMode": "PingPong", "autoFollow": true, "distance": 0, "faceDirection": true}
/// A follower without a path uses the SplinePath on its own object.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

enum class SplineWrap { Once, Loop, PingPong };

class SplinePath : public Component {
  ENGINE_COMPONENT(SplinePath, Component)

 public:
  std::vector<Vec3> points;
  bool closed = false;
  bool smooth = true;
  bool localPoints = false;

  /// Length of the whole path in metres (0 with fewer than two points).
  float length() const;
  /// The world point at `distance` metres from the first point, clamped to [0, length] (for a
  /// closed path: wrapped).
  Vec3 PointAt(float distance) const;
  /// The unit direction of travel at `distance` (+Z for a path without length).
  Vec3 DirectionAt(float distance) const;

 private:
  struct Sample {
    Vec3 point;
    float distance;
  };
  void Rebuild() const;
  float Wrap(float distance) const;
  size_t Segment(float distance) const;

  // Arc-length table, rebuilt when the points, flags or (for local points) the pose change.
  mutable std::vector<Sample> samples_;
  mutable std::vector<Vec3> builtPoints_;
  mutable bool builtClosed_ = false;
  mutable bool builtSmooth_ = true;
  mutable bool builtLocal_ = false;
  mutable uint64_t builtStamp_ = 0;
  mutable bool built_ = false;
};

class SplineFollower : public Component {
  ENGINE_COMPONENT(SplineFollower, Component)

 public:
  Ref<SplinePath> path;
  float speed = 1;  ///< metres per second of game time
  SplineWrap wrapMode = SplineWrap::Loop;
  bool autoFollow = true;
  float distance = 0;  ///< metres along the path
  bool faceDirection = true;

  void SetAutoFollow(bool on) { autoFollow = on; }
  /// The path followed: `path`, or the SplinePath on this object.
  SplinePath* ActivePath() const;
  /// +1 while moving the way `speed` points, -1 after a turn at an end (PingPong).
  int heading() const { return heading_; }
  /// Puts the object on the path at `distance` (and turns it, with faceDirection).
  void Place();

  void Start() override;
  void Update() override;

 private:
  int heading_ = 1;
};

}  // namespace eng

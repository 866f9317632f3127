/*
 * Moves objects along a path by distance travelled, so speed stays even however the points are
 * spaced. The path flattens its points into samples that each carry the running length, and
 * queries search those samples and interpolate between two of them. The samples are a cache, which
 * the public queries refresh through Rebuild before Wrap or Segment may read it. The follower
 * advances its distance each update, then places itself from that distance alone.
 */
#include "engine/spline/spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace eng {

namespace {
constexpr int kSamplesPerSmoothSegment = 24;

[[maybe_unused]] const bool kWrapNames = RegisterEnum<SplineWrap>(
    "SplineWrap",
    {{"Once", SplineWrap::Once}, {"Loop", SplineWrap::Loop}, {"PingPong", SplineWrap::PingPong}});

// Gives the curve between p1 and p2, with p0 and p3 shaping the tangents: t = 0 yields p1 and t =
// 1 yields p2, so neighbouring segments join.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
}  // namespace

// SplinePath ------------------------------------------------------------------------------------

ENGINE_REGISTER(SplinePath)
void SplinePath::Reflect(TypeBuilder<SplinePath>& t) {
  t.Field("points", &SplinePath::points)
      .Field("closed", &SplinePath::closed)
      .Field("smooth", &SplinePath::smooth)
      .Field("localPoints", &SplinePath::localPoints);
}

// Does nothing while the inputs equal those of the last build. The transform's stamp is part of
// that key only for local points; for world points it is 0, so moving the object costs no rebuild.
void SplinePath::Rebuild() const {
  const uint64_t stamp = localPoints ? transform().WorldStamp() : 0;
  if (built_ && builtPoints_ == points && builtClosed_ == closed && builtSmooth_ == smooth &&
      builtLocal_ == localPoints && builtStamp_ == stamp)
    return;
  built_ = true;
  builtPoints_ = points;
  builtClosed_ = closed;
  builtSmooth_ = smooth;
  builtLocal_ = localPoints;
  builtStamp_ = stamp;
  samples_.clear();

  std::vector<Vec3> p = points;
  if (localPoints)
    for (Vec3& v : p) v = transform().TransformPoint(v);
  const size_t n = p.size();
  if (n == 0) return;
  samples_.push_back({p[0], 0.0f});
  if (n < 2) return;

  auto at = [&](long i) -> Vec3 {
    const long count = static_cast<long>(n);
    // The double modulo keeps negative indices in range: with 4 points, i = -1 gives 3, the last
    // point.
    if (closed) return p[static_cast<size_t>(((i % count) + count) % count)];
    // Open ends: mirror the neighbour so the curve leaves the end point along its segment.
    if (i < 0) return 2.0f * p[0] - p[1];
    if (i >= count) return 2.0f * p[n - 1] - p[n - 2];
    return p[static_cast<size_t>(i)];
  };
  const long segments = static_cast<long>(closed ? n : n - 1);
  const int steps = smooth ? kSamplesPerSmoothSegment : 1;
  float total = 0;
  for (long s = 0; s < segments; ++s) {
    // Starts at 1 because t = 0 is the sample already stored last. Four open smooth points give 3
    // * 24 + 1 = 73 samples.
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      const Vec3 q = smooth ? CatmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), t)
                            : at(s) + (at(s + 1) - at(s)) * t;
      total += glm::length(q - samples_.back().point);
      samples_.push_back({q, total});
    }
  }
}

float SplinePath::length() const {
  Rebuild();
  return samples_.size() < 2 ? 0.0f : samples_.back().distance;
}

// Reads the samples as they are, so callers run Rebuild first. On length 10, -3 becomes 7 on a
// closed path and 0 on an open one.
float SplinePath::Wrap(float d) const {
  const float len = samples_.size() < 2 ? 0.0f : samples_.back().distance;
  if (len <= 0) return 0;
  if (closed) {
    d = std::fmod(d, len);
    return d < 0 ? d + len : d;
  }
  return std::clamp(d, 0.0f, len);
}

// Needs at least two samples, or size() - 2 would underflow. With sample distances 0, 4 and 10, d
// = 4 gives pair 1; d = 10 finds no later sample and is capped to pair 1 as well.
size_t SplinePath::Segment(float d) const {
  // The sample pair [i, i + 1] that contains d.
  auto it = std::upper_bound(samples_.begin(), samples_.end(), d,
                             [](float v, const Sample& s) { return v < s.distance; });
  size_t i = it == samples_.begin() ? 0 : static_cast<size_t>(it - samples_.begin()) - 1;
  return std::min(i, samples_.size() - 2);
}

Vec3 SplinePath::PointAt(float distance) const {
  Rebuild();
  if (samples_.empty()) return transform().position();
  if (samples_.size() < 2) return samples_[0].point;
  const float d = Wrap(distance);
  const size_t i = Segment(d);
  const Sample& a = samples_[i];
  const Sample& b = samples_[i + 1];
  const float span = b.distance - a.distance;
  // A zero span comes from repeated points; using 0 avoids dividing by it.
  const float f = span > 0 ? (d - a.distance) / span : 0.0f;
  return a.point + (b.point - a.point) * f;
}

Vec3 SplinePath::DirectionAt(float distance) const {
  Rebuild();
  if (samples_.size() < 2) return Vec3(0, 0, 1);
  const size_t i = Segment(Wrap(distance));
  // Zero-length pieces (repeated points) take the next piece that has a direction.
  for (size_t j = i; j + 1 < samples_.size(); ++j) {
    const Vec3 v = samples_[j + 1].point - samples_[j].point;
    if (glm::dot(v, v) > 1e-12f) return glm::normalize(v);
  }
  return Vec3(0, 0, 1);
}

// SplineFollower --------------------------------------------------------------------------------

ENGINE_REGISTER(SplineFollower)
void SplineFollower::Reflect(TypeBuilder<SplineFollower>& t) {
  t.Field("path", &SplineFollower::path)
      .Field("speed", &SplineFollower::speed)
      .Field("wrapMode", &SplineFollower::wrapMode)
      .Field("autoFollow", &SplineFollower::autoFollow)
      .Field("distance", &SplineFollower::distance)
      .Field("faceDirection", &SplineFollower::faceDirection)
      .Method("SetAutoFollow", &SplineFollower::SetAutoFollow)
      .Method("Place", &SplineFollower::Place);
}

SplinePath* SplineFollower::ActivePath() const {
  if (SplinePath* p = path.get()) return p;
  return GetComponent<SplinePath>();
}

void SplineFollower::Place() {
  const SplinePath* p = ActivePath();
  if (!p) return;
  transform().SetPosition(p->PointAt(distance));
  if (faceDirection) {
    // Facing follows the actual motion: heading_ is -1 on the way back of a PingPong, and a
    // negative speed flips the direction once more.
    Vec3 dir = p->DirectionAt(distance) * static_cast<float>(heading_);
    if (speed < 0) dir = -dir;
    transform().SetRotation(LookRotation(dir));
  }
}

void SplineFollower::Start() {
  if (autoFollow) Place();
}

void SplineFollower::Update() {
  if (!autoFollow) return;
  const SplinePath* p = ActivePath();
  if (!p) return;
  const float len = p->length();
  if (len <= 0) return;
  const float step = speed * world().time().deltaTime();
  switch (wrapMode) {
    case SplineWrap::Once:
      // Clears a -1 left over from PingPong, which would otherwise turn the object backwards after
      // a mode change.
      heading_ = 1;
      distance = std::clamp(distance + step, 0.0f, len);
      break;
    case SplineWrap::Loop:
      heading_ = 1;
      distance = std::fmod(distance + step, len);
      // fmod keeps the sign, so moving back past the start gives a negative rest: -2 on length 10
      // becomes 8.
      if (distance < 0) distance += len;
      break;
    case SplineWrap::PingPong: {
      float d = distance + step * static_cast<float>(heading_);
      // Turn at either end; a step longer than the path turns as often as it needs.
      for (int guard = 0; guard < 64 && (d > len || d < 0); ++guard) {
        // Reflects the overshoot at the end that was passed. On length 10, d = 12 becomes 8 with
        // the heading reversed; d = 25 becomes -5, then 5, and two turns restore the heading. The
        // clamp below covers a step that still lies outside after 64 turns.
        d = d > len ? 2 * len - d : -d;
        heading_ = -heading_;
      }
      distance = std::clamp(d, 0.0f, len);
      break;
    }
  }
  Place();
}

}  // namespace eng

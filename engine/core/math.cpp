#include "engine/core/math.h"

#include <cmath>

namespace eng {

Quat QuatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat yaw = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat pitch = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

float WrapDegrees(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  // Tiny negative values rounded to 360 by the addition above.
  if (w >= 360.0f || w < 0) w = 0;
  return w;
}

float SignedDegrees(float degrees) {
  float w = WrapDegrees(degrees);
  return w > 180.0f ? w - 360.0f : w;
}

Vec3 EulerFromQuat(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  const Vec3 f = q * Vec3(0, 0, 1);
  const float pitch = std::asin(glm::clamp(-f.y, -1.0f, 1.0f));
  float yaw;
  float roll;
  if (std::abs(f.y) < 0.99999f) {
    yaw = std::atan2(f.x, f.z);
    // Remove yaw and pitch; what is left is a rotation about Z.
    const Quat yp = glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(pitch, Vec3(1, 0, 0));
    const Quat rq = glm::inverse(yp) * q;
    const Vec3 r = rq * Vec3(1, 0, 0);
    roll = std::atan2(r.y, r.x);
  } else {
    // Looking straight up or down: fold roll into yaw.
    roll = 0;
    const Vec3 right = q * Vec3(1, 0, 0);
    yaw = std::atan2(-right.z, right.x);
  }
  return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
          WrapDegrees(glm::degrees(roll))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: images of X, Y, Z
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng

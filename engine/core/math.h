#pragma once
/// Vector and rotation types and the engine's Euler convention.
///
/// Axes: +X right, +Y up, +Z forward. Euler angles are degrees (x = pitch, y = yaw, z = roll),
/// composed as roll about Z, then pitch about X, then yaw about Y. Positive pitch lowers the view,
/// positive yaw turns it right. Angles read back lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Linear RGBA, components in [0, 1].
using Color = glm::vec4;

Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles of `q` in degrees, each in [0, 360).
Vec3 EulerFromQuat(const Quat& q);
/// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
/// Wraps an angle in degrees into (-180, 180].
float SignedDegrees(float degrees);
/// Rotation that turns +Z to `forward` with +Y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace eng

#pragma once
/// The built-in mesh shapes.

namespace eng {

enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Quad };
constexpr int kShapeCount = 6;

}  // namespace eng

#pragma once
/// Vertex data of the built-in shapes (internal to the renderer).
///
/// Sizes follow the usual unit shapes: Box 1 x 1 x 1, Sphere of diameter 1, Capsule and
/// Cylinder of height 2 and diameter 1 along Y, Plane 10 x 10 facing +Y, Quad 1 x 1 facing -Z.
/// Triangles wind counter-clockwise as seen from outside on screen (so back faces can be culled).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/shapes.h"

namespace eng::render {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<uint32_t> indices;
  /// Radius of a sphere about the local origin that holds every vertex.
  float boundingRadius = 0;
};

/// The mesh of a built-in shape; built once, kept for the process.
const MeshData& BuiltinMesh(Shape shape);

/// A coarser mesh of the same shape for the shadow pass (a flattened silhouette needs few
/// rings); the same as BuiltinMesh for the flat-sided shapes.
const MeshData& BuiltinShadowMesh(Shape shape);

}  // namespace eng::render

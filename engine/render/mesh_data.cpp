/*
 * Builds vertex positions, normals and triangle indices for the built-in shapes in code, with no
 * mesh files. Build picks the helpers for a shape; each appends to the MeshData it is given, and
 * FixWinding then orders the triangles and measures the bounding radius. The two public functions
 * each keep their own table, one fine and one coarse, filled for all shapes on the first call and
 * read by shape index afterwards.
 */
#include "engine/render/mesh_data.h"

#include <array>
#include <cmath>
#include <numbers>

namespace eng::render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The corners must go round the edge in order, because both triangles share the diagonal from a to
// c. Either direction will do, since FixWinding settles it from the normal. The four vertices are
// new ones, so neighbouring faces keep their own flat normals.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (const Vec3& p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A latitude-longitude sphere of `radius`; rings above the equator move up by `halfHeight`,
/// rings below move down (a capsule when halfHeight > 0; the equator ring is doubled).
void AddRoundBody(MeshData& m, float radius, float halfHeight, int rings, int segments) {
  // Indices are offset by the vertices already present, so the body can be appended to a mesh that
  // isn't empty.
  const auto base = static_cast<uint32_t>(m.positions.size());
  std::vector<std::pair<float, float>> ringList;  // (theta, y offset)
  for (int i = 0; i <= rings; ++i) {
    const float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
    // Two rings at the same angle, one at each height, form the straight wall of the capsule.
    // rings must be even for rings / 2 to be the equator: with 16, i = 8 gives theta = pi / 2.
    if (halfHeight > 0 && i == rings / 2) {
      ringList.emplace_back(theta, halfHeight);
      ringList.emplace_back(theta, -halfHeight);
    } else {
      ringList.emplace_back(theta, i < rings / 2 ? halfHeight : (i > rings / 2 ? -halfHeight : 0));
    }
  }
  for (auto [theta, offset] : ringList) {
    // The last column repeats the first position, so each ring has segments + 1 vertices and the
    // index loop needs no wrap-around.
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi));
      m.positions.push_back(n * radius + Vec3(0, offset, 0));
      m.normals.push_back(n);
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r + 1 < ringList.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // a and b lie on one ring, c and d below them on the next. At the poles a whole ring falls
      // on one point, so one triangle of each cell there has practically no area.
      const uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

// Each segment adds 10 vertices of its own: 4 for the side with radial normals, and 3 for each cap
// with vertical normals, which keeps the rim a hard edge.
void AddCylinder(MeshData& m, float radius, float halfHeight, int segments) {
  for (int s = 0; s < segments; ++s) {
    const float p0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float p1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const Vec3 n0(std::cos(p0), 0, std::sin(p0)), n1(std::cos(p1), 0, std::sin(p1));
    const auto base = static_cast<uint32_t>(m.positions.size());
    for (auto [p, n] :
         std::array<std::pair<Vec3, Vec3>, 4>{{{n0 * radius + Vec3(0, halfHeight, 0), n0},
                                               {n1 * radius + Vec3(0, halfHeight, 0), n1},
                                               {n1 * radius - Vec3(0, halfHeight, 0), n1},
                                               {n0 * radius - Vec3(0, halfHeight, 0), n0}}}) {
      m.positions.push_back(p);
      m.normals.push_back(n);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Caps as fans around the axis.
    for (float sign : {1.0f, -1.0f}) {
      const auto cb = static_cast<uint32_t>(m.positions.size());
      const Vec3 up(0, sign, 0);
      for (const Vec3& p : {Vec3(0, sign * halfHeight, 0), n0 * radius + up * halfHeight,
                            n1 * radius + up * halfHeight}) {
        m.positions.push_back(p);
        m.normals.push_back(up);
      }
      m.indices.insert(m.indices.end(), {cb, cb + 1, cb + 2});
    }
  }
}

/// Makes every triangle wind counter-clockwise on screen when seen from the side its normals
/// face. In this left-handed frame that means cross(b - a, c - a) points against the normal.
void FixWinding(MeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
               c = m.positions[m.indices[t + 2]];
    const Vec3 n =
        m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    // Only the sign matters, so the summed normals need no scaling. For the first box face,
    // cross((0,1,0), (0,1,1)) is (1,0,0), along its normal, so indices 0, 1, 2 become 0, 2, 1.
    if (glm::dot(glm::cross(b - a, c - a), n) > 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  // Measured from the origin, not the centre of the vertices: the box gives about 0.866, the plane
  // about 7.07.
  float r = 0;
  for (const Vec3& p : m.positions) r = std::max(r, glm::length(p));
  m.boundingRadius = r;
}

MeshData Build(Shape shape, bool coarse = false) {
  MeshData m;
  // Only the round shapes use these counts. Both values of rings are even, as AddRoundBody needs.
  const int rings = coarse ? 8 : 16, segments = coarse ? 12 : 24;
  switch (shape) {
    case Shape::Box: {
      const float h = 0.5f;
      AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
      AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
      AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
      AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
      AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
      AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
      break;
    }
    case Shape::Sphere:
      AddRoundBody(m, 0.5f, 0, rings, segments);
      break;
    case Shape::Capsule:
      // The half height excludes the round ends: 0.5 + 0.5 puts the top at y = 1. The cylinder has
      // no such ends and passes 1.0.
      AddRoundBody(m, 0.5f, 0.5f, rings, segments);
      break;
    case Shape::Cylinder:
      AddCylinder(m, 0.5f, 1.0f, segments);
      break;
    case Shape::Plane:
      AddQuad(m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
      break;
    case Shape::Quad:
      AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
              {0, 0, -1});
      break;
  }
  // Has to come after all geometry is added, as it works on the whole mesh.
  FixWinding(m);
  return m;
}

}  // namespace

// The shape's value is the array index, so it must lie between 0 and kShapeCount - 1.
// Initialisation of the local static is thread-safe, and the returned reference stays valid while
// the table lives.
const MeshData& BuiltinMesh(Shape shape) {
  static const std::array<MeshData, kShapeCount> meshes = [] {
    std::array<MeshData, kShapeCount> a;
    for (int i = 0; i < kShapeCount; ++i) a[static_cast<size_t>(i)] = Build(static_cast<Shape>(i));
    return a;
  }();
  return meshes[static_cast<size_t>(shape)];
}

const MeshData& BuiltinShadowMesh(Shape shape) {
  static const std::array<MeshData, kShapeCount> meshes = [] {
    std::array<MeshData, kShapeCount> a;
    for (int i = 0; i < kShapeCount; ++i)
      a[static_cast<size_t>(i)] = Build(static_cast<Shape>(i), true);
    return a;
  }();
  return meshes[static_cast<size_t>(shape)];
}

}  // namespace eng::render

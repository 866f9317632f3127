// The software rasterizer: draws a frame description into an image with the same conventions
// as the GL backend (cameras in order, the sky behind world cameras, depth test, back faces
// culled, lit and textured meshes with fog, planar shadows, round billboards blended, overlay
// quads blended on top).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/backend.h"
#include "engine/render/mesh_data.h"

namespace eng::render {

namespace {

// One corner in clip space. Its attributes are still linear here, so near-plane clipping may mix
// them with a single factor; division by w comes later.
struct Vert {
  Vec4 clip;
  Color color;
  Vec2 uv;
  Vec3 world{0.0f};
};

// The mode picks the depth rule as well as the colour formula in FillTriangle. Opaque tests and
// writes depth, Particle and Shadow test without writing, and Overlay ignores depth.
enum class Mode { Opaque, Particle, Overlay, Shadow };

/// What one draw needs besides its triangles.
struct DrawState {
  Mode mode = Mode::Opaque;
  bool cull = true;
  const TextureData* texture = nullptr;  // Opaque: repeating world texture; Overlay: the quad's
  float fogDensity = 0;                  // per metre
  Vec3 fogColor{0.0f};
  Vec3 eye{0.0f};
  // Share of the colour a shadow removes: 0.4 leaves 60 percent.
  float shadowStrength = 0;
};

// The image and the two per-pixel arrays run in opposite row orders. Index depth and shadowed with
// y * w + x, and reach the image through Pixel, which flips y.
struct Target {
  int w = 0, h = 0;
  Image* image = nullptr;         // RGBA8, rows from the top
  std::vector<float> depth;       // rows from the bottom
  std::vector<uint8_t> shadowed;  // rows from the bottom: darkened by this camera's shadow pass
  // Takes y counted from the bottom: with h = 4, y = 0 lands in image row 3. There is no bounds
  // check, so callers must keep x and y inside the target.
  uint8_t* Pixel(int x, int y) {
    return &image->rgba[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) +
                         static_cast<size_t>(x)) *
                        4];
  }
};

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Texel centres lie at half positions, hence the -0.5: at width 4, uv.x = 0.5 gives fx = 1.5, an
// even mix of texels 1 and 2. An empty texture yields white, which leaves a multiplied colour
// unchanged.
Color Sample(const TextureData& t, Vec2 uv, bool repeat = false) {
  if (t.width <= 0 || t.height <= 0) return Color(1.0f);
  if (repeat) uv -= glm::floor(uv);
  const float fx = glm::clamp(uv.x, 0.0f, 1.0f) * static_cast<float>(t.width) - 0.5f;
  const float fy = glm::clamp(uv.y, 0.0f, 1.0f) * static_cast<float>(t.height) - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
  auto at = [&](int x, int y) {
    if (repeat) {
      // The remainder of a negative number is negative in C++, so the width is added before the
      // second modulo. At width 4, x = -1 becomes 3, which joins the left edge to the right one.
      x = (x % t.width + t.width) % t.width;
      y = (y % t.height + t.height) % t.height;
    } else {
      x = std::clamp(x, 0, t.width - 1);
      y = std::clamp(y, 0, t.height - 1);
    }
    const uint8_t* p =
        &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) *
                4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
  };
  if (!t.linearFilter)
    return at(static_cast<int>(std::lround(fx)), static_cast<int>(std::lround(fy)));
  return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), ax),
                  glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), ax), ay);
}

/// Rasterizes one triangle already in screen space (x, y pixels from the bottom left, z depth
/// in [0, 1]); `invW` (1 / clip w of each corner) makes the attributes perspective-correct.
void FillTriangle(Target& t, const Vec3 p[3], const float invW[3], const Color c[3],
                  const Vec2 uv[3], const Vec3 world[3], const DrawState& s) {
  // Twice the signed area, positive when the corners run counterclockwise with y up: (0,0), (4,0),
  // (0,4) gives 16. The sign decides culling and the value scales the weights below.
  const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  // A triangle with almost no area would make the division by area blow up.
  if (std::abs(area) < 1e-12f) return;
  if (s.cull && area < 0) return;
  // Clamping the bounding box to the target keeps the pixel indices valid. It also stands in for
  // clipping at the sides, since a triangle wholly outside covers no pixel centre in the loop.
  const int minX = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
  const int maxX =
      std::min(t.w - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
  const int minY = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
  const int maxY =
      std::min(t.h - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
  const float inv = 1.0f / area;
  for (int y = minY; y <= maxY; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = minX; x <= maxX; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      // Weight of corner 0: the signed area of the triangle between the pixel centre and the other
      // two corners, over the whole. Dividing by the signed area makes inside weights positive for
      // both windings, so unculled draws need no special case.
      float w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) * inv;
      float w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) * inv;
      float w2 = 1.0f - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const size_t idx = static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x);
      // Depth has already been divided by w, so it is linear on screen and takes the plain
      // weights, unlike the colours and coordinates below.
      const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
      if (s.mode != Mode::Overlay) {
        // Equal depth fails, so the first surface drawn keeps the pixel. The z > 1 test does the
        // work of a far clipping plane.
        if (z < 0 || z > 1 || z >= t.depth[idx]) continue;
      }
      uint8_t* dst = t.Pixel(x, y);
      if (s.mode == Mode::Shadow) {
        // The mask lets overlapping casters darken a pixel just once. With strength 0.5 a value of
        // 200 becomes 100, and a second caster does not take it to 50.
        if (t.shadowed[idx]) continue;
        t.shadowed[idx] = 1;
        for (int k = 0; k < 3; ++k)
          dst[k] = ToByte(static_cast<float>(dst[k]) / 255.0f * (1.0f - s.shadowStrength));
        continue;
      }
      // Perspective-correct weights (the overlay is flat: invW is 1 there).
      const float q0 = w0 * invW[0], q1 = w1 * invW[1], q2 = w2 * invW[2];
      // Dividing by the sum makes the shares add up to 1 again. Halfway between corners with w = 1
      // and w = 3, q is 0.5 and 0.167, so the nearer corner gets 0.75.
      const float qs = 1.0f / (q0 + q1 + q2);
      Color col = (c[0] * q0 + c[1] * q1 + c[2] * q2) * qs;
      const Vec2 st = (uv[0] * q0 + uv[1] * q1 + uv[2] * q2) * qs;
      if (s.mode == Mode::Particle) {
        // Moves coordinates from 0..1 to -1..1 to get the distance from the centre. Alpha fades
        // from radius 0.7 to nothing at 1, so the quad's corners, at about 1.41, vanish.
        const float r = glm::length(st * 2.0f - 1.0f);
        col.a *= 1.0f - glm::smoothstep(0.7f, 1.0f, r);
      } else if (s.mode == Mode::Overlay && s.texture) {
        col *= Sample(*s.texture, st);
      } else if (s.mode == Mode::Opaque) {
        if (s.texture) col = Color(Vec3(col) * Vec3(Sample(*s.texture, st, true)), 1.0f);
        if (s.fogDensity > 0) {
          const Vec3 wp = (world[0] * q0 + world[1] * q1 + world[2] * q2) * qs;
          // The surface keeps an exponentially falling share of its own colour: density 0.01 at
          // 100 m gives exp(-1), about 0.37, and the fog colour supplies the rest.
          const float keep = std::exp(-s.fogDensity * glm::length(wp - s.eye));
          col = Color(glm::mix(s.fogColor, Vec3(col), keep), 1.0f);
        }
      }
      if (s.mode == Mode::Opaque) {
        dst[0] = ToByte(col.r), dst[1] = ToByte(col.g), dst[2] = ToByte(col.b), dst[3] = 255;
        // Blended modes leave depth alone, so particles are hidden by meshes but not by each other
        // and simply blend in list order.
        t.depth[idx] = z;
      } else {
        const float a = glm::clamp(col.a, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k)
          dst[k] = ToByte(col[k] * a + static_cast<float>(dst[k]) / 255.0f * (1.0f - a));
        // Coverage accumulates by the same blend, so a pixel that was fully opaque stays at 255.
        dst[3] = ToByte(a + static_cast<float>(dst[3]) / 255.0f * (1.0f - a));
      }
    }
  }
}

/// Clips a clip-space triangle against the near plane (z >= -w) and draws what is left.
void DrawClipTriangle(Target& t, const Vert v[3], const DrawState& s) {
  // Walks the edges, keeping inside corners and adding a point where an edge crosses the plane.
  // The result is empty or has three or four corners, and a corner behind the camera never reaches
  // the division by w.
  std::vector<Vert> poly(v, v + 3), out;
  auto inside = [](const Vert& a) { return a.clip.z + a.clip.w >= 0; };
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vert& a = poly[i];
    const Vert& b = poly[(i + 1) % poly.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) {
      const float da = a.clip.z + a.clip.w, db = b.clip.z + b.clip.w;
      // The two distances lie on different sides of zero, so the divisor cannot be 0. With da = 1
      // and db = -3, k = 0.25, a quarter of the way from a to b.
      const float k = da / (da - db);
      out.push_back({glm::mix(a.clip, b.clip, k), glm::mix(a.color, b.color, k),
                     glm::mix(a.uv, b.uv, k), glm::mix(a.world, b.world, k)});
    }
  }
  if (out.size() < 3) return;
  std::vector<Vec3> screen(out.size());
  std::vector<float> invW(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // Keeps the division finite when w is zero or nearly so.
    const float w = std::max(out[i].clip.w, 1e-6f);
    const Vec3 ndc = Vec3(out[i].clip) / w;
    // Maps -1..1 to pixels from the bottom left and depth to 0..1. At width 640, ndc.x = 0.5 gives
    // 480.
    screen[i] = {(ndc.x + 1) * 0.5f * static_cast<float>(t.w),
                 (ndc.y + 1) * 0.5f * static_cast<float>(t.h), ndc.z * 0.5f + 0.5f};
    invW[i] = 1.0f / w;
  }
  // A clipped triangle is convex, so a fan from corner 0 covers it: four corners give (0,1,2) and
  // (0,2,3), with the winding kept for culling.
  for (size_t i = 1; i + 1 < out.size(); ++i) {
    const Vec3 p[3] = {screen[0], screen[i], screen[i + 1]};
    const float iw[3] = {invW[0], invW[i], invW[i + 1]};
    const Color c[3] = {out[0].color, out[i].color, out[i + 1].color};
    const Vec2 uv[3] = {out[0].uv, out[i].uv, out[i + 1].uv};
    const Vec3 world[3] = {out[0].world, out[i].world, out[i + 1].world};
    FillTriangle(t, p, iw, c, uv, world, s);
  }
}

// Runs per vertex, and FillTriangle interpolates the result. Light below the surface's horizon is
// cut to 0. Sums above 1 are kept until ToByte clamps them.
Color Shade(const MeshItem& m, const Vec3& normal, const LightState& light) {
  if (!m.lit) return Color(Vec3(m.base) + Vec3(m.emission), 1.0f);
  const Vec3 n = glm::normalize(m.normalMatrix * normal);
  const float d = std::max(glm::dot(n, light.towardLight), 0.0f);
  const Vec3 lit = Vec3(m.base) * (Vec3(light.ambient) + Vec3(light.color) * d) + Vec3(m.emission);
  return Color(lit, 1.0f);
}

/// World-space texture coordinates of a triangle: the two axes across the one its face looks
/// along most, times the repeats per metre.
void ProjectUv(const Vec3 world[3], float scale, Vec2 out[3]) {
  // The unnormalized face normal is enough, as its components are only compared. One choice serves
  // the three corners, so the texture does not tear within a triangle. A floor uses x and z: x = 3
  // at scale 0.5 gives u = 1.5.
  const Vec3 n = glm::abs(glm::cross(world[1] - world[0], world[2] - world[0]));
  for (int k = 0; k < 3; ++k) {
    const Vec3& w = world[k];
    if (n.y >= n.x && n.y >= n.z)
      out[k] = Vec2(w.x, w.z) * scale;
    else if (n.x >= n.z)
      out[k] = Vec2(w.z, w.y) * scale;
    else
      out[k] = Vec2(w.x, w.y) * scale;
  }
}

/// A caster's corner flattened along the light onto the shadow plane (corners below the plane
/// stay where they meet it).
Vec3 OntoShadowPlane(Vec3 p, const Vec3& towardLight, float planeHeight) {
  p.y = std::max(p.y, planeHeight);
  const float up = p.y - planeHeight;
  // Slides the point away from the light in proportion to its height: 2 m up with towardLight
  // (0.6, 0.8, 0), x moves by -1.5. towardLight.y must not be 0. The added kShadowLift matters
  // because FillTriangle rejects a depth equal to the ground's.
  return {p.x - towardLight.x / towardLight.y * up, planeHeight + kShadowLift,
          p.z - towardLight.z / towardLight.y * up};
}

// Turns each pixel centre back into a world direction and colours it by the direction's height
// alone. It overwrites the whole image and leaves depth to the caller.
void FillSky(Target& t, const CameraView& cam, const SkyState& sky) {
  const Mat4 inv = glm::inverse(cam.projection * cam.view);
  for (int y = 0; y < t.h; ++y) {
    const float ny = (static_cast<float>(y) + 0.5f) / static_cast<float>(t.h) * 2.0f - 1.0f;
    for (int x = 0; x < t.w; ++x) {
      const float nx = (static_cast<float>(x) + 0.5f) / static_cast<float>(t.w) * 2.0f - 1.0f;
      // z = 1 is the far plane; the division by w below turns the unprojected point into a world
      // position.
      const Vec4 far = inv * Vec4(nx, ny, 1.0f, 1.0f);
      const Vec3 dir = glm::normalize(Vec3(far) / far.w - cam.position);
      const Vec3 c = SkyColorAt(sky, dir.y);
      uint8_t* dst = t.Pixel(x, y);
      dst[0] = ToByte(c.r), dst[1] = ToByte(c.g), dst[2] = ToByte(c.b), dst[3] = 255;
    }
  }
}

}  // namespace

// Pastes the view into a black window-sized image. The view comes back unchanged when it is empty,
// when the frame's view size equals the window, or when it would stick out, which also keeps the
// row copies in bounds.
Image PlaceInWindow(Image view, const FrameDesc& f, int scale) {
  const int ww = f.window.x * scale, wh = f.window.y * scale;
  const int vx = f.view.x * scale, vy = f.view.y * scale;
  if (view.empty() || (f.view.width == f.window.x && f.view.height == f.window.y) || vx < 0 ||
      vy < 0 || vx + view.width > ww || vy + view.height > wh)
    return view;
  Image screen;
  screen.width = ww;
  screen.height = wh;
  screen.rgba.assign(static_cast<size_t>(ww) * static_cast<size_t>(wh) * 4, 0);
  for (size_t i = 3; i < screen.rgba.size(); i += 4) screen.rgba[i] = 255;
  // f.view.y counts from the bottom while image rows count from the top: window height 720, offset
  // 40 and view height 600 give top = 80.
  const int top = wh - vy - view.height;  // rows from the top
  for (int row = 0; row < view.height; ++row)
    std::memcpy(&screen.rgba[(static_cast<size_t>(top + row) * static_cast<size_t>(ww) +
                              static_cast<size_t>(vx)) *
                             4],
                &view.rgba[static_cast<size_t>(row) * static_cast<size_t>(view.width) * 4],
                static_cast<size_t>(view.width) * 4);
  return screen;
}

// Each camera draws sky or background, meshes, shadows and then particles into one shared image;
// the overlay follows once at the end. A zero or negative size gives an empty image.
Image RasterizeFrame(const FrameDesc& frame, const std::vector<TextureData>& textures, int scale) {
  Target t;
  t.w = frame.width * scale;
  t.h = frame.height * scale;
  Image img;
  if (t.w <= 0 || t.h <= 0) return img;
  const size_t n = static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
  img.width = t.w;
  img.height = t.h;
  img.rgba.assign(n * 4, 0);
  for (size_t i = 0; i < n; ++i) img.rgba[i * 4 + 3] = 255;
  t.image = &img;
  t.depth.assign(n, 1.0f);

  for (const CameraView& cam : frame.cameras) {
    const bool worldCamera = IsWorldCamera(cam);
    if (cam.clear == CameraClearFlags::SolidColor) {
      if (worldCamera && frame.sky.on) {
        FillSky(t, cam, frame.sky);
      } else {
        const uint8_t bg[4] = {ToByte(cam.background.r), ToByte(cam.background.g),
                               ToByte(cam.background.b), ToByte(cam.background.a)};
        for (size_t i = 0; i < n; ++i) std::copy(bg, bg + 4, &img.rgba[i * 4]);
      }
    }
    // Resetting depth without touching colour lets a later camera draw over what earlier ones
    // left. Nothing keeps both, so its meshes are still hidden by nearer ones.
    if (cam.clear != CameraClearFlags::Nothing) std::fill(t.depth.begin(), t.depth.end(), 1.0f);
    const Mat4 vp = cam.projection * cam.view;
    DrawState opaque;
    // Other cameras keep density 0, which turns fog off in FillTriangle. Using the horizon colour
    // makes distant meshes fade into the sky.
    if (worldCamera && frame.sky.on) {
      opaque.fogDensity = frame.sky.fogDensity;
      opaque.fogColor = Vec3(frame.sky.horizon);
    }
    opaque.eye = cam.position;
    for (const MeshItem& m : frame.meshes) {
      if (!(m.layerBit & cam.cullingMask)) continue;
      const MeshData& mesh = BuiltinMesh(m.shape);
      const Mat4 mvp = vp * m.model;
      // Vertices are transformed and lit once per mesh, then shared by the triangles through the
      // indices.
      std::vector<Vert> verts(mesh.positions.size());
      for (size_t i = 0; i < verts.size(); ++i)
        verts[i] = {mvp * Vec4(mesh.positions[i], 1.0f),
                    Shade(m, mesh.normals[i], frame.light),
                    {0, 0},
                    Vec3(m.model * Vec4(mesh.positions[i], 1.0f))};
      opaque.texture =
          m.texture != 0 && m.texture < textures.size() ? &textures[m.texture] : nullptr;
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // The corners are copies because the coordinates depend on the face: a vertex shared by
        // two faces may need different uv in each.
        Vert tri[3] = {verts[mesh.indices[i]], verts[mesh.indices[i + 1]],
                       verts[mesh.indices[i + 2]]};
        if (opaque.texture) {
          const Vec3 world[3] = {tri[0].world, tri[1].world, tri[2].world};
          Vec2 uv[3];
          ProjectUv(world, m.textureScale, uv);
          for (int k = 0; k < 3; ++k) tri[k].uv = uv[k];
        }
        DrawClipTriangle(t, tri, opaque);
      }
    }
    // Shadows darken pixels already in the image, so they must follow the meshes. Coming before
    // the particles, they leave those undarkened.
    if (worldCamera && frame.shadow.on) {
      // The mask starts afresh for each camera, or one camera's shadows would block the next
      // one's.
      t.shadowed.assign(n, 0);
      DrawState shadow;
      shadow.mode = Mode::Shadow;
      // Flattening can reverse a triangle's winding, so culling would punch holes in the shadow.
      shadow.cull = false;
      shadow.shadowStrength = frame.shadow.strength;
      for (const MeshItem& m : frame.meshes) {
        if (!m.castShadow || !(m.layerBit & cam.cullingMask)) continue;
        const MeshData& mesh = BuiltinShadowMesh(m.shape);
        std::vector<Vert> verts(mesh.positions.size());
        for (size_t i = 0; i < verts.size(); ++i) {
          // The corner has to be in world space before it is flattened, so model and
          // view-projection are applied separately here.
          const Vec3 p = OntoShadowPlane(Vec3(m.model * Vec4(mesh.positions[i], 1.0f)),
                                         frame.light.towardLight, frame.shadow.planeHeight);
          verts[i] = {vp * Vec4(p, 1.0f), Color(0.0f), {0, 0}, p};
        }
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
          const Vert tri[3] = {verts[mesh.indices[i]], verts[mesh.indices[i + 1]],
                               verts[mesh.indices[i + 2]]};
          DrawClipTriangle(t, tri, shadow);
        }
      }
    }
    DrawState particle;
    particle.mode = Mode::Particle;
    particle.cull = false;
    for (const ParticleItem& p : frame.particles) {
      if (!(p.layerBit & cam.cullingMask)) continue;
      // Half the size along the camera's own axes makes the quad face the camera, with p.size as
      // its full edge.
      const Vec3 r = cam.right * (p.size * 0.5f), u = cam.up * (p.size * 0.5f);
      const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                               p.position - r + u};
      const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      Vert v[4];
      for (int k = 0; k < 4; ++k) v[k] = {vp * Vec4(corners[k], 1.0f), p.color, uvs[k], corners[k]};
      const Vert a[3] = {v[0], v[1], v[2]}, b[3] = {v[0], v[2], v[3]};
      DrawClipTriangle(t, a, particle);
      DrawClipTriangle(t, b, particle);
    }
  }

  // Overlay corners are in unscaled frame pixels, so they grow with the image.
  const auto s = static_cast<float>(scale);
  for (const OverlayQuad& q : frame.overlay) {
    // Unlike the meshes above, index 0 is not treated as "no texture" here; just an index past the
    // end draws plain colour.
    const TextureData* tex = q.texture < textures.size() ? &textures[q.texture] : nullptr;
    Vec3 p[4];
    for (int k = 0; k < 4; ++k) p[k] = {q.corners[k].x * s, q.corners[k].y * s, 0};
    // Pairs the texture corners with q.corners in this order: (min, min), (max, min), (max, max),
    // (min, max).
    const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
    const Color c[3] = {q.color, q.color, q.color};
    const Vec3 pa[3] = {p[0], p[1], p[2]}, pb[3] = {p[0], p[2], p[3]};
    const Vec2 ua[3] = {uv[0], uv[1], uv[2]}, ub[3] = {uv[0], uv[2], uv[3]};
    // With 1 / w set to 1 the perspective correction cancels out and interpolation is linear.
    const float flat[3] = {1, 1, 1};
    const Vec3 none[3] = {};
    DrawState overlay;
    overlay.mode = Mode::Overlay;
    overlay.cull = false;
    overlay.texture = tex;
    FillTriangle(t, pa, flat, c, ua, none, overlay);
    FillTriangle(t, pb, flat, c, ub, none, overlay);
  }

  return img;
}

namespace {

// Has no window: size and fullscreen are just remembered, and drawing to the screen does nothing.
// Pictures are made on request from the frame description passed in.
class SoftwareBackend final : public Backend {
 public:
  SoftwareBackend(int w, int h) : size_(w, h) {}
  bool hasGl() const override { return false; }
  std::string description() const override { return "headless (software rasterizer)"; }
  glm::ivec2 drawableSize() const override { return size_; }
  // Changes what drawableSize reports; the size of a picture comes from its FrameDesc.
  void SetSize(int w, int h) override { size_ = {w, h}; }
  void SetFullscreen(bool on) override { fullscreen_ = on; }
  bool fullscreen() const override { return fullscreen_; }
  void DrawToScreen(const FrameDesc&, const std::vector<TextureData>&, RenderStats&) override {}
  Image DrawToImage(const FrameDesc& f, const std::vector<TextureData>& t, int scale) override {
    return RasterizeFrame(f, t, scale);
  }
  // DrawToScreen keeps no pixels, so the frame is rasterized again here and set into its window at
  // scale 1.
  Image ReadScreen(const FrameDesc& f, const std::vector<TextureData>& t) override {
    return PlaceInWindow(RasterizeFrame(f, t, 1), f, 1);
  }
  void Present() override {}

 private:
  glm::ivec2 size_;
  bool fullscreen_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSoftwareBackend(int width, int height) {
  return std::make_unique<SoftwareBackend>(width, height);
}

}  // namespace eng::render

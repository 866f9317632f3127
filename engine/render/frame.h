#pragma once
/// One frame as the backends draw it (internal to the renderer): camera views in depth order,
/// the mesh and particle items each camera may draw, the light, and the screen-space quads.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render.h"
#include "engine/render/shapes.h"

namespace eng::render {

struct CameraView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0.0f};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  Color background{0, 0, 0, 1};
  CameraClearFlags clear = CameraClearFlags::SolidColor;
  uint32_t cullingMask = 0xffffffffu;
};

/// One mesh to draw. The renderer reuses the items of the last frame: it writes every field of
/// every item it builds, so a field added here must be written there too.
struct MeshItem {
  Shape shape = Shape::Box;
  Mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  Color base{1.0f};
  Color emission{0.0f};
  bool lit = true;
  uint32_t layerBit = 1;
  TextureId texture = 0;      // 0: none; else a repeating texture projected in world space
  float textureScale = 1.0f;  // texture repeats per metre
  bool castShadow = false;    // drawn into the shadow pass of world cameras
};

struct ParticleItem {
  Vec3 position{0.0f};
  float size = 0;
  Color color{1.0f};
  uint32_t layerBit = 1;
};

struct LightState {
  Vec3 towardLight = glm::normalize(Vec3(0.3f, 1.0f, -0.5f));
  Color color{0.0f};  // no directional light: black
  Color ambient{0.4f, 0.4f, 0.45f, 1.0f};
};

/// The scene's sky and fog, drawn by world cameras (solid-colour clear, perspective).
struct SkyState {
  bool on = false;
  Color zenith{0.3f, 0.5f, 0.85f, 1.0f};
  Color horizon{0.75f, 0.85f, 0.95f, 1.0f};
  Color ground{0.4f, 0.4f, 0.4f, 1.0f};
  float fogDensity = 0.0f;  // per metre; 0: no fog
};

/// Shadows of the casters projected along the light onto a horizontal plane, drawn by world
/// cameras where the plane is visible.
struct ShadowState {
  bool on = false;
  float planeHeight = 0.0f;  // metres
  float strength = 0.5f;     // 0 .. 1: how much light the shadow takes away
};

struct FrameDesc {
  int width = 0;  // screen pixels (before any capture scale): the game view
  int height = 0;
  PixelRect view;           // where the view lies in the window, window pixels
  glm::ivec2 window{0, 0};  // the window's drawable size; outside the view it is black
  std::vector<CameraView> cameras;
  std::vector<MeshItem> meshes;  // sorted by shape
  std::vector<ParticleItem> particles;
  std::vector<OverlayQuad> overlay;  // sorted by order (stable)
  LightState light;
  SkyState sky;
  ShadowState shadow;
};

/// The normal matrix of a model matrix: the inverse transpose of its 3x3 part. For a rotation
/// with a uniform scale s (the common case) that is the 3x3 part over s², with no inverse.
glm::mat3 NormalMatrixOf(const Mat4& model);

/// Pixels of one texture, RGBA8, rows from the top.
struct TextureData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t version = 1;  // bumped on every change so backends re-upload
  bool linearFilter = true;
};

}  // namespace eng::render

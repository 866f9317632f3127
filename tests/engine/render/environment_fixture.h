#pragma once
// A ground plane lit from the side with one box standing on it, a level camera and a sky, for
// the tests of shadows, sky, fog and material textures; the same checks run on the software
// rasterizer and on GL.

#include <filesystem>
#include <string>
#include <vector>

#include "scene_fixture.h"

namespace scenetest {

inline const eng::Color kZenith{0.1f, 0.2f, 0.9f, 1.0f};
inline const eng::Color kHorizon{0.9f, 0.8f, 0.6f, 1.0f};
inline const eng::Color kBelow{0.3f, 0.3f, 0.3f, 1.0f};

/// An assets folder with Textures/Checker.png: 8x8 texels, four quarters, white where the
/// quarter's row and column agree, black elsewhere.
struct TextureFolder {
  TempFolder folder;
  explicit TextureFolder(const std::string& name) : folder(name) {
    std::filesystem::create_directories(folder.path + "/Textures");
    eng::Image img;
    img.width = img.height = 8;
    img.rgba.assign(8 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        for (int k = 0; k < 3; ++k)
          img.rgba[static_cast<size_t>((y * 8 + x) * 4 + k)] = ((x < 4) == (y < 4)) ? 255 : 0;
    img.WritePng(folder.path + "/Textures/Checker.png");
  }
};

struct Yard {
  eng::Camera* camera = nullptr;
  eng::Light* sun = nullptr;
  eng::MeshRenderer* ground = nullptr;
  eng::MeshRenderer* box = nullptr;
};

/// Camera 6 m up and 8 m back looking down at the origin; a white lit ground of 20 m; a grey
/// lit box of 1 x 2 x 1 m on the origin; the sun 60 degrees up, shining towards +x, so that the
/// box's shadow covers x in [0.5, 1.65], z in [-0.5, 0.5].
inline Yard BuildYard(eng::World& world) {
  Yard y;
  eng::GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 6, -8});
  cam->transform().SetEulerAngles({36.87f, 0, 0});
  y.camera = cam->AddComponent<eng::Camera>();
  y.camera->backgroundColor = kBackground;
  eng::GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetEulerAngles({60, 90, 0});
  y.sun = sun->AddComponent<eng::Light>();
  y.sun->color = {1, 1, 1, 1};
  y.sun->intensity = 0.6f;
  y.sun->shadows = true;
  y.sun->shadowStrength = 0.5f;
  eng::GameObject* ground = world.CreateObject("Ground");
  ground->transform().SetLocalScale({2, 1, 2});
  y.ground = ground->AddComponent<eng::MeshRenderer>();
  y.ground->shape = eng::Shape::Plane;
  y.ground->material().baseColor = {1, 1, 1, 1};
  eng::GameObject* box = world.CreateObject("Box");
  box->transform().SetPosition({0, 1, 0});
  box->transform().SetLocalScale({1, 2, 1});
  y.box = box->AddComponent<eng::MeshRenderer>();
  y.box->material().baseColor = {0.5f, 0.5f, 0.5f, 1};
  return y;
}

/// The pixel where a world point shows.
inline eng::Color At(const eng::Image& img, const eng::Camera& cam, eng::Vec3 world) {
  const eng::Vec3 s = cam.WorldToScreenPoint(world);
  return img.PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
}

inline float Brightness(const eng::Color& c) {
  return (c.r + c.g + c.b) / 3.0f;
}

/// Shadows: the ground in the box's shadow keeps half its light (once, though the box's faces
/// overlap there twice over), the ground on the lit side and out of reach keeps all of it;
/// without shadows, or with the box not casting, the shadowed spot is lit again.
inline void CheckShadows(eng::Renderer& r, Yard& y) {
  const eng::Vec3 shaded{1.1f, 0, 0}, litSide{-1.1f, 0, 0}, open{1.1f, 0, -2.5f};
  eng::Image img = r.RenderImage(1);
  const float inShadow = Brightness(At(img, *y.camera, shaded));
  const float lit = Brightness(At(img, *y.camera, litSide));
  EXPECT_GT(lit, 0.5f);
  EXPECT_NEAR(Brightness(At(img, *y.camera, open)), lit, 0.02f);
  EXPECT_NEAR(inShadow, lit * 0.5f, 0.03f) << "shadow darkens once by its strength";
  y.box->castShadows = false;
  img = r.RenderImage(1);
  EXPECT_NEAR(Brightness(At(img, *y.camera, shaded)), lit, 0.02f) << "a box that casts no shadow";
  y.box->castShadows = true;
  y.sun->shadows = false;
  img = r.RenderImage(1);
  EXPECT_NEAR(Brightness(At(img, *y.camera, shaded)), lit, 0.02f) << "shadows off";
  y.sun->shadows = true;
}

/// A Sky behind a level camera: horizon colour straight ahead, nearly the zenith colour high
/// up, the ground colour below; a camera that clears only depth (a rifle's) draws no sky and
/// no shadow over the view.
inline void CheckSky(eng::World& world, eng::Renderer& r, Yard& y) {
  eng::GameObject* skyObject = world.CreateObject("Sky");
  auto* sky = skyObject->AddComponent<eng::Sky>();
  sky->zenithColor = kZenith;
  sky->horizonColor = kHorizon;
  sky->groundColor = kBelow;
  y.ground->gameObject()->SetActive(false);
  y.box->gameObject()->SetActive(false);
  y.camera->transform().SetEulerAngles({0, 0, 0});
  y.camera->fieldOfView = 90;  // the top row looks 45 degrees up, the bottom row 45 down
  const int w = r.screenWidth(), h = r.screenHeight();
  eng::Image img = r.RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(w / 2, h / 2), kHorizon, 0.03f));
  EXPECT_TRUE(ColorNear(img.PixelAt(w / 2, h - 1), kZenith, 0.08f));
  EXPECT_TRUE(ColorNear(img.PixelAt(w / 2, 0), kBelow, 0.03f));
  // Fog: a distant wall takes the horizon colour, a near one keeps its own.
  sky->fogDensity = 0.1f;
  eng::GameObject* far = world.CreateObject("Far");
  far->transform().SetPosition({0, 6, 60});
  far->transform().SetLocalScale({20, 20, 1});
  auto* farMesh = far->AddComponent<eng::MeshRenderer>();
  farMesh->material().shader = eng::MaterialShader::Unlit;
  farMesh->material().baseColor = {0, 0, 0, 1};
  img = r.RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(w / 2, h / 2), kHorizon, 0.03f)) << "fog at 60 m";
  far->transform().SetPosition({0, 6, -6});  // 2 m in front of the camera
  img = r.RenderImage(1);
  EXPECT_LT(Brightness(img.PixelAt(w / 2, h / 2)), Brightness(kHorizon) * 0.3f)
      << "little fog at 2 m";
  eng::Destroy(far);
  // A depth-only camera over the view leaves the sky alone.
  eng::GameObject* wc = world.CreateObject("WeaponCamera");
  wc->transform().SetPosition(y.camera->transform().position());
  auto* weapon = wc->AddComponent<eng::Camera>();
  weapon->clearFlags = eng::CameraClearFlags::Depth;
  weapon->fieldOfView = 90;
  weapon->depth = 1;
  img = r.RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(w / 2, h - 1), kZenith, 0.08f));
  eng::Destroy(wc);
}

/// A material texture repeats across world space: on a ground of checker tiles of 1 m, points
/// a quarter and three quarters into a tile show black and white, one tile further the same.
inline void CheckTexture(eng::Renderer& r, Yard& y) {
  y.sun->shadows = false;
  y.box->gameObject()->SetActive(false);
  y.ground->material().shader = eng::MaterialShader::Unlit;
  y.ground->material().texture = "Textures/Checker";
  y.ground->material().textureScale = 1.0f;
  eng::Image img = r.RenderImage(1);
  for (float x : {0.25f, 1.25f, -1.75f}) {
    const eng::Vec3 white{x, 0, 0.25f}, black{x + 0.5f, 0, 0.25f};
    EXPECT_GT(Brightness(At(img, *y.camera, white)), 0.8f) << "x " << x;
    EXPECT_LT(Brightness(At(img, *y.camera, black)), 0.2f) << "x " << x;
  }
  // A texture that is not there: the plain base colour.
  y.ground->material().texture = "Textures/Missing";
  img = r.RenderImage(1);
  EXPECT_GT(Brightness(At(img, *y.camera, {0.75f, 0, 0.25f})), 0.95f);
}

}  // namespace scenetest

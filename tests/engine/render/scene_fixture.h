/*
 * Builds the scene that renderer tests draw and gives them the means to check the result.
 * BuildSmallScene fills a given world and returns bare pointers to what it made; the world owns
 * the objects, so the pointers hold no longer than they do. ColorNear then compares drawn pixels
 * with the colours set here, and TempFolder holds files written on the way.
 */
#pragma once
// A small scene for the renderer tests: a camera, a directional light, a lit box, an unlit
// coloured sphere, and helpers to look at pixels.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render.h"

namespace scenetest {

inline const eng::Color kBackground{0.1f, 0.2f, 0.3f, 1.0f};
inline const eng::Color kSphereColor{0.9f, 0.2f, 0.1f, 1.0f};
inline const eng::Color kBoxColor{0.2f, 0.8f, 0.3f, 1.0f};

struct SmallScene {
  eng::Camera* camera = nullptr;
  eng::MeshRenderer* box = nullptr;
  eng::MeshRenderer* sphere = nullptr;
  eng::Light* sun = nullptr;
};

// The camera stands at z = -6 and looks towards +z, with the box left and the sphere right of the
// middle.
inline SmallScene BuildSmallScene(eng::World& world) {
  SmallScene s;
  eng::GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 1, -6});
  cam->transform().SetEulerAngles({8, 0, 0});
  s.camera = cam->AddComponent<eng::Camera>();
  s.camera->backgroundColor = kBackground;

  eng::GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  s.sun = sun->AddComponent<eng::Light>();
  s.sun->color = {1, 1, 1, 1};

  eng::GameObject* box = world.CreateObject("Box");
  box->transform().SetPosition({-1.3f, 0.5f, 0});
  box->transform().SetEulerAngles({0, 35, 0});
  s.box = box->AddComponent<eng::MeshRenderer>();
  s.box->shape = eng::Shape::Box;
  s.box->material().baseColor = kBoxColor;

  eng::GameObject* sphere = world.CreateObject("Sphere");
  sphere->transform().SetPosition({1.2f, 0.8f, 0});
  sphere->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
  s.sphere = sphere->AddComponent<eng::MeshRenderer>();
  s.sphere->shape = eng::Shape::Sphere;
  // Unlit, so the sun does not change the colour that tests look for.
  s.sphere->material().shader = eng::MaterialShader::Unlit;
  s.sphere->material().baseColor = kSphereColor;
  return s;
}

// Alpha is not compared. The default tolerance is three steps of an 8-bit channel, about 0.012.
inline ::testing::AssertionResult ColorNear(const eng::Color& got, const eng::Color& want,
                                            float tolerance = 3.0f / 255) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(got[k] - want[k]) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
             << want.g << ", " << want.b << ")";
  return ::testing::AssertionSuccess();
}

/// A fresh, empty folder for files a test writes; removed with its contents at the end.
struct TempFolder {
  std::string path;
  explicit TempFolder(const std::string& name) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() /
               ("scopeshot-render-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = dir.string();
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(path, ec);
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace scenetest

// Shadows, sky, fog and material textures drawn by the software rasterizer (headless captures).

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/type_builder.h"
#include "environment_fixture.h"

namespace {

using namespace scenetest;

// Draws the yard scene headlessly and hands it to the fixture's shared checks, then tests
// separately that scene JSON reaches the look fields. The first three tests each build their own
// yard, because the checks leave objects hidden, the camera turned or shadows off. Assets are
// declared before the world, which takes their path when constructed and is destroyed before the
// folder.
struct HeadlessYard {
  TextureFolder assets{"environment"};
  eng::World world{{assets.folder.path, 1}};
  eng::Renderer* renderer;
  Yard yard;
  HeadlessYard() {
    eng::RendererOptions o;
    o.width = 160;
    o.height = 200;
    renderer = &world.AddService<eng::Renderer>(world, o);
    yard = BuildYard(world);
  }
};

TEST(Environment, ShadowsFallOnceOnTheGroundAndOnlyFromCasters) {
  HeadlessYard h;
  // At strength 0.5 a single darkening leaves half the lit brightness; darkening twice would leave
  // a quarter, well outside the 0.03 tolerance.
  CheckShadows(*h.renderer, h.yard);
}

TEST(Environment, SkyGradientAndFogOnlyBehindWorldCameras) {
  HeadlessYard h;
  CheckSky(h.world, *h.renderer, h.yard);
}

TEST(Environment, MaterialTexturesRepeatInWorldSpace) {
  HeadlessYard h;
  // Sampling also covers negative coordinates: x = -1.75 lies a quarter into its 1 m tile, so it
  // must be white like 0.25.
  CheckTexture(*h.renderer, h.yard);
}

TEST(Environment, SceneFilesSetTheLookFields) {
  TextureFolder assets("look-files");
  const std::string& dir = assets.folder.path;
  std::filesystem::create_directories(dir + "/Scenes");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // loading. Material keys differ from their fields: _MainTex fills texture, _MainTexScale fills
  // textureScale.
  std::ofstream(dir + "/Scenes/S.json") << R"({"objects": [
      {"name": "Sun", "components": [{"type": "Light", "shadows": true, "shadowStrength": 0.3,
        "shadowPlaneHeight": 0.5}]},
      {"name": "Sky", "components": [{"type": "Sky", "zenithColor": [0, 0, 1, 1], "fogDensity": 0.02,
        "ambientColor": [0.5, 0.1, 0.1, 1]}]},
      {"name": "M", "components": [{"type": "MeshRenderer", "castShadows": false,
        "material": {"_MainTex": "Textures/Checker", "_MainTexScale": 0.25}}]}]})";
  std::ofstream(dir + "/scenes.json") << R"({"scenes": [{"name": "S", "file": "Scenes/S"}]})";
  eng::World world({dir, 1});
  eng::RendererOptions o;
  world.AddService<eng::Renderer>(world, o);
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  // Index 0 is the list's only scene; the asserts stop the test before the lookups below are
  // dereferenced.
  ASSERT_TRUE(world.LoadSceneNow(0));
  auto* sun = world.Find("Sun")->GetComponent<eng::Light>();
  EXPECT_TRUE(sun->shadows);
  EXPECT_FLOAT_EQ(sun->shadowStrength, 0.3f);
  EXPECT_FLOAT_EQ(sun->shadowPlaneHeight, 0.5f);
  auto* sky = world.Find("Sky")->GetComponent<eng::Sky>();
  EXPECT_EQ(sky->zenithColor, eng::Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(sky->fogDensity, 0.02f);
  EXPECT_EQ(sky->ambientColor, eng::Color(0.5f, 0.1f, 0.1f, 1));
  auto* m = world.Find("M")->GetComponent<eng::MeshRenderer>();
  EXPECT_FALSE(m->castShadows);
  EXPECT_EQ(m->sharedMaterial().texture, "Textures/Checker");
  EXPECT_FLOAT_EQ(m->sharedMaterial().textureScale, 0.25f);
  // A copy of the material keeps its texture.
  EXPECT_EQ(m->sharedMaterial().Clone()->texture, "Textures/Checker");
}

}  // namespace

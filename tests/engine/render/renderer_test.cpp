// The renderer without GL: conversions, camera order, materials, particles and captures drawn
// by the software rasterizer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/render/frame.h"
#include "engine/render/particle_system.h"
#include "scene_fixture.h"

namespace {

using namespace scenetest;
using eng::Vec2;
using eng::Vec3;

// The world owns the renderer, so the pointer holds as long as this struct does. The options have
// to be filled before AddService, which builds the renderer from them.
struct Headless {
  eng::World world;
  eng::Renderer* renderer;
  explicit Headless(int w = 160, int h = 120) {
    eng::RendererOptions o;
    o.width = w;
    o.height = h;
    renderer = &world.AddService<eng::Renderer>(world, o);
  }
};

TEST(Camera, ScreenPointsRoundTripAndMatchTheProjection) {
  Headless h(1080, 1920);
  eng::GameObject* go = h.world.CreateObject("Cam");
  go->transform().SetPosition({2, 3, -4});
  go->transform().SetEulerAngles({15, 30, 5});
  auto* cam = go->AddComponent<eng::Camera>();
  struct Case {
    bool ortho;
    Vec3 point;
  };
  for (Case c :
       {Case{false, {2.5f, 2.0f, 3.0f}}, Case{false, {-1, 4, 10}}, Case{true, {3, 3, 2}}}) {
    cam->orthographic = c.ortho;
    const Vec3 s = cam->WorldToScreenPoint(c.point);
    // s carries the depth in z, which the way back needs: a pixel alone names a whole line of
    // world points.
    const Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, c.point), 0.0f, 1e-3f) << "ortho " << c.ortho;
    // z is the depth along the view axis.
    EXPECT_NEAR(s.z, glm::dot(c.point - go->transform().position(), go->transform().forward()),
                1e-3f);
  }
  // The last case left the camera orthographic, and the angle checked further down exists only in
  // perspective.
  cam->orthographic = false;
  // The camera's own forward axis lands on the screen centre.
  const Vec3 ahead = go->transform().position() + go->transform().forward() * 7.0f;
  const Vec3 s = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 540.0f, 1e-2f);
  EXPECT_NEAR(s.y, 960.0f, 1e-2f);
  EXPECT_NEAR(s.z, 7.0f, 1e-4f);
  // A point on the top edge of the view lies at half the field of view above the axis.
  const Vec3 top = cam->ScreenToWorldPoint({540, 1920, 1});
  // Undoing the camera's rotation gives the offset in its own axes, y up and z forward, so
  // atan2(y, z) is the angle above the view axis. 30 degrees means a vertical field of view of 60.
  const Vec3 local = glm::inverse(go->transform().rotation()) * (top - go->transform().position());
  EXPECT_NEAR(glm::degrees(std::atan2(local.y, local.z)), 30.0f, 1e-3f);
  // A ray through a screen point passes through the world point that projects there.
  const eng::Ray ray = cam->ScreenPointToRay({300, 700});
  const Vec3 onRay = ray.GetPoint(12.0f);
  const Vec3 again = cam->WorldToScreenPoint(onRay);
  EXPECT_NEAR(again.x, 300.0f, 1e-2f);
  EXPECT_NEAR(again.y, 700.0f, 1e-2f);
}

// The main camera is chosen by tag and by who came first, the drawing order by depth. The three
// cameras are made so that these rules give different answers.
TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCameraAndOrderFollowsDepth) {
  Headless h;
  auto make = [&](const char* name, float depth, const char* tag) {
    eng::GameObject* go = h.world.CreateObject(name);
    go->SetTag(tag);
    auto* c = go->AddComponent<eng::Camera>();
    c->depth = depth;
    return c;
  };
  eng::Camera* weapon = make("Weapon", 1, "Untagged");
  eng::Camera* first = make("First", 0, "MainCamera");
  // Lower in depth than "First" but made later: a choice by lowest depth would wrongly pick this
  // one.
  eng::Camera* second = make("Second", -1, "MainCamera");
  EXPECT_EQ(eng::Camera::main(h.world), first);
  // A camera can drop out by being disabled, by its object being inactive or by destruction. The
  // first two are undone before the next is tried, so each is tested by itself.
  first->SetEnabled(false);
  EXPECT_EQ(eng::Camera::main(h.world), second);
  first->SetEnabled(true);
  first->gameObject()->SetActive(false);
  EXPECT_EQ(eng::Camera::main(h.world), second);
  first->gameObject()->SetActive(true);
  // No frame runs between this call and the next lookup, so a destroyed camera has to drop out at
  // once, not when the frame frees it.
  eng::Destroy(first->gameObject());
  EXPECT_EQ(eng::Camera::main(h.world), second);
  auto order = h.renderer->cameras();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], second);
  EXPECT_EQ(order[1], weapon);
  h.world.Frame(1.0 / 60);
  EXPECT_EQ(h.renderer->cameras().size(), 2u);
}

TEST(Camera, DrawingOrderIsByDepthAndEqualDepthsKeepTheOrderTheyCameIn) {
  Headless h;
  const float depths[] = {1, 0, 1, -1, 0, 1, 0};
  std::vector<eng::Camera*> made;
  for (float d : depths) {
    auto* c = h.world.CreateObject("Cam")->AddComponent<eng::Camera>();
    c->depth = d;
    made.push_back(c);
  }
  made[5]->SetEnabled(false);
  // Sorted by hand: depth -1 gives index 3, depth 0 gives 1, 4, 6, and depth 1 gives 0, 2. Index
  // 5, also at depth 1, is disabled and left out.
  const std::vector<eng::Camera*> want{made[3], made[1], made[4], made[6], made[0], made[2]};
  EXPECT_EQ(h.renderer->cameras(), want);
  // The caller's buffer is emptied first.
  std::vector<const eng::Camera*> into{made[5], made[5]};
  // The two entries already there point at the disabled camera, so a call that merely appended
  // would fail the comparison.
  h.renderer->CamerasInto(into);
  EXPECT_EQ(into, std::vector<const eng::Camera*>(want.begin(), want.end()));
}

TEST(Renderer, DrawsObjectsThatCameAliveBeforeItWasAdded) {
  eng::World world;
  // These objects exist before any renderer does, so it has to pick them up when it is added or
  // later.
  BuildSmallScene(world);
  eng::RendererOptions o;
  o.width = 160;
  o.height = 120;
  auto& r = world.AddService<eng::Renderer>(world, o);
  r.SetDrawUnseenFrames(true);  // the frame's own lists are counted
  world.Frame(1.0 / 60);
  EXPECT_EQ(r.lastStats().cameras, 1);
  EXPECT_EQ(r.lastStats().meshItems, 2);
  EXPECT_NE(r.mainCamera(), nullptr);
}

// sharedMaterial() reads whichever material a renderer uses at the moment; material() is for
// writing and first gives the renderer a copy of its own. The test follows one shared material
// through writes, a copied object and an unknown property.
TEST(Material, WritingOneRendererLeavesTheOthersThatSharedItAlone) {
  Headless h;
  // Adopt takes the unique_ptr, so the world's assets own the material from here on and `shared`
  // merely points at it.
  auto* shared =
      static_cast<eng::Material*>(h.world.assets().Adopt(std::make_unique<eng::Material>()));
  shared->baseColor = {0.5f, 0.5f, 0.5f, 1};
  std::vector<eng::MeshRenderer*> rs;
  for (int i = 0; i < 3; ++i) {
    auto* r = h.world.CreateObject('R' + std::to_string(i))->AddComponent<eng::MeshRenderer>();
    r->SetSharedMaterial(shared);
    rs.push_back(r);
  }
  rs[0]->material().SetColor("_BaseColor", {0, 0, 0, 1});
  rs[0]->material().SetColor("_EmissionColor", {1, 0, 0, 1});
  EXPECT_EQ(rs[0]->sharedMaterial().GetColor("_BaseColor"), eng::Color(0, 0, 0, 1));
  EXPECT_EQ(rs[1]->sharedMaterial().GetColor("_BaseColor"), eng::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(shared->emissionColor, eng::Color(0, 0, 0, 1));
  // The second write goes to the same own copy.
  eng::Material* own = &rs[0]->material();
  rs[0]->material().SetColor("_BaseColor", {0.1f, 0, 0, 1});
  EXPECT_EQ(&rs[0]->material(), own);
  // A copy of the object gets its own copy of the own material.
  auto* copy = h.world.Instantiate(rs[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(&copy->material(), own);
  EXPECT_EQ(copy->sharedMaterial().baseColor, eng::Color(0.1f, 0, 0, 1));
  copy->material().baseColor = {0, 1, 0, 1};
  EXPECT_EQ(rs[0]->sharedMaterial().baseColor, eng::Color(0.1f, 0, 0, 1));
  // Unknown properties change nothing and say so.
  eng::LogCapture log;
  rs[1]->material().SetColor("_Nope", {1, 1, 1, 1});
  EXPECT_TRUE(log.Contains("_Nope", eng::LogLevel::Warning));
  EXPECT_FALSE(rs[1]->sharedMaterial().HasColor("_Nope"));
}

// Object A refers to a material file, B carries its material inline and C is a camera. References
// between the files leave out the .json ending.
TEST(Material, SceneFilesSetSharedAndInlineMaterials) {
  TempFolder folder("files");
  const std::string& dir = folder.path;
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/Materials");
  fs::create_directories(dir + "/Scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the world reads it.
  std::ofstream(dir + "/Materials/Red.json")
      << R"({"type": "Material", "_BaseColor": [1, 0, 0, 1]})";
  std::ofstream(dir + "/Scenes/S.json") << R"({"objects": [
      {"name": "A", "layer": "Weapon", "components": [{"type": "MeshRenderer", "shape": "Sphere",
        "material": {"asset": "Materials/Red"}}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "shape": "Capsule",
        "material": {"shader": "Unlit", "_EmissionColor": "#00FF00"}}]},
      {"name": "C", "components": [{"type": "Camera", "clearFlags": "Depth", "cullingMask": 256, "depth": 2}]}]})";
  std::ofstream(dir + "/scenes.json") << R"({"scenes": [{"name": "S", "file": "Scenes/S"}]})";
  eng::World world({dir, 1});
  eng::RendererOptions o;
  world.AddService<eng::Renderer>(world, o);
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(0));
  auto* a = world.Find("A")->GetComponent<eng::MeshRenderer>();
  auto* b = world.Find("B")->GetComponent<eng::MeshRenderer>();
  auto* c = world.Find("C")->GetComponent<eng::Camera>();
  EXPECT_EQ(a->shape, eng::Shape::Sphere);
  // A reference to a material file stays shared, while an inline material belongs to the one
  // renderer that spells it out.
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->sharedMaterial().baseColor, eng::Color(1, 0, 0, 1));
  EXPECT_TRUE(b->hasOwnMaterial());
  EXPECT_EQ(b->sharedMaterial().shader, eng::MaterialShader::Unlit);
  EXPECT_EQ(b->sharedMaterial().emissionColor, eng::Color(0, 1, 0, 1));
  EXPECT_EQ(c->clearFlags, eng::CameraClearFlags::Depth);
  // The file's 256 is 1 << 8, so this also ties the Weapon layer to number 8.
  EXPECT_EQ(c->cullingMask, 1 << eng::layers::Weapon);
}

TEST(HeadlessCapture, FactorOneAndFiveShowTheSceneAtTheirSizes) {
  Headless h;
  SmallScene s = BuildSmallScene(h.world);
  TempFolder folder("capture");
  const std::string& dir = folder.path;
  h.world.Frame(1.0 / 60);
  h.renderer->CaptureScreenshot(dir + "/one.png", 1);
  h.renderer->CaptureScreenshot(dir + "/five.png", 5);
  // The requests are given a frame to be carried out before their files are read.
  h.world.Frame(1.0 / 60);
  eng::Image one = eng::Image::ReadPng(dir + "/one.png");
  eng::Image five = eng::Image::ReadPng(dir + "/five.png");
  ASSERT_EQ(one.width, 160);
  ASSERT_EQ(one.height, 120);
  ASSERT_EQ(five.width, 800);
  ASSERT_EQ(five.height, 600);
  // The answer is in pixels of the 160 x 120 screen, so the same point in the larger picture lies
  // at five times both coordinates. PixelAt counts rows from the bottom, as screen points do.
  const Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  EXPECT_TRUE(ColorNear(one.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));
  EXPECT_TRUE(
      ColorNear(five.PixelAt(static_cast<int>(c.x * 5), static_cast<int>(c.y * 5)), kSphereColor));
  EXPECT_TRUE(ColorNear(one.PixelAt(2, 117), kBackground));
  EXPECT_TRUE(ColorNear(five.PixelAt(10, 590), kBackground));
  // The sphere's silhouette matches its projected radius (edges of the disc along x).
  const Vec3 edge =
      s.camera->WorldToScreenPoint(s.sphere->transform().position() + Vec3(0.7f, 0, 0));
  // The sphere has a scale of 1.4, hence the 0.7. The camera is turned about the x axis alone, so
  // a step along world x keeps the depth and moves the point sideways only.
  const float radius = edge.x - c.x;
  EXPECT_TRUE(ColorNear(one.PixelAt(static_cast<int>(c.x + radius * 0.8f), static_cast<int>(c.y)),
                        kSphereColor));
  // The wider tolerance makes this check harder to pass: some channel has to be more than 0.1 off
  // the sphere's colour.
  EXPECT_FALSE(ColorNear(one.PixelAt(static_cast<int>(c.x + radius * 1.3f), static_cast<int>(c.y)),
                         kSphereColor, 0.1f));
}

TEST(GameView, FitsThePhonesShapeCentredInAnyWindow) {
  struct Case {
    glm::ivec2 window;
    float aspect;
    eng::PixelRect view;
  };
  constexpr float kPhone = 540.0f / 960.0f;
  // One side fills the window, the other is rounded to the nearest pixel, and the offset is
  // rounded down. For 960 x 540, 540 * 0.5625 = 303.75 gives a width of 304 and an offset of (960
  // - 304) / 2 = 328. For 3 x 1000, 3 / 0.5625 = 5.33 gives a height of 5 and an offset of 995 / 2
  // = 497.
  for (const Case c : {Case{{540, 960}, kPhone, {0, 0, 540, 960}},
                       Case{{960, 540}, kPhone, {328, 0, 304, 540}},  // pillarboxed
                       Case{{540, 600}, kPhone, {101, 0, 338, 600}},
                       Case{{1920, 1080}, kPhone, {656, 0, 608, 1080}},
                       Case{{540, 1200}, kPhone, {0, 120, 540, 960}},  // letterboxed
                       Case{{3, 1000}, kPhone, {0, 497, 3, 5}},
                       Case{{1000, 1}, kPhone, {499, 0, 1, 1}},      // never empty
                       Case{{960, 540}, 0.0f, {0, 0, 960, 540}}}) {  // no aspect: the window
    SCOPED_TRACE(std::to_string(c.window.x) + "x" + std::to_string(c.window.y));
    EXPECT_EQ(eng::FitView(c.window, c.aspect), c.view);
  }
}

// Sizes, hit tests and the camera's projection work in pixels of the view. A screenshot covers the
// whole window, so the view's columns lie (320 - 60) / 2 = 130 further right in it; RenderImage
// gives the view alone.
TEST(HeadlessCapture, AScreenCaptureShowsTheViewBetweenBlackBarsAndTheViewIsWhatTheSceneSees) {
  eng::World world;
  eng::RendererOptions o;
  o.width = 320;
  o.height = 120;
  o.viewAspect = 0.5f;  // a 60 x 120 view in the middle
  auto& renderer = world.AddService<eng::Renderer>(world, o);
  SmallScene s = BuildSmallScene(world);
  EXPECT_EQ(renderer.screenWidth(), 60);
  EXPECT_EQ(renderer.screenHeight(), 120);
  EXPECT_EQ(renderer.viewRect(), (eng::PixelRect{130, 0, 60, 120}));
  // Coordinates are relative to the view and the upper bounds are exclusive: 59 is the last
  // column, 60 is outside.
  EXPECT_TRUE(renderer.OnScreen({59, 119}));
  EXPECT_FALSE(renderer.OnScreen({-1, 50}));
  EXPECT_FALSE(renderer.OnScreen({60, 50}));
  TempFolder folder("bars");
  world.Frame(1.0 / 60);
  renderer.CaptureScreenshot(folder.path + "/screen.png", 1);
  world.Frame(1.0 / 60);
  const eng::Image screen = eng::Image::ReadPng(folder.path + "/screen.png");
  ASSERT_EQ(screen.width, 320);
  ASSERT_EQ(screen.height, 120);
  const eng::Image view = renderer.RenderImage(1);
  ASSERT_EQ(view.width, 60);
  ASSERT_EQ(view.height, 120);
  // Columns 129 and 190 touch the view, which covers 130 to 189, so a view one pixel too wide
  // shows up here.
  for (const glm::ivec2 bar :
       {glm::ivec2{5, 5}, glm::ivec2{129, 60}, glm::ivec2{190, 60}, glm::ivec2{315, 115}})
    EXPECT_TRUE(ColorNear(screen.PixelAt(bar.x, bar.y), {0, 0, 0, 1})) << bar.x << "," << bar.y;
  // The sphere where the camera projects it on the view, in the view's place on the screen.
  const Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  ASSERT_TRUE(renderer.OnScreen({c.x, c.y}));
  EXPECT_TRUE(ColorNear(view.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));
  EXPECT_TRUE(
      ColorNear(screen.PixelAt(130 + static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));
  EXPECT_TRUE(ColorNear(screen.PixelAt(131, 117), kBackground));
}

TEST(HeadlessCapture, DepthOnlyCameraDrawsItsLayerOverTheMainView) {
  Headless h;
  SmallScene s = BuildSmallScene(h.world);
  // A weapon camera that only draws the "Weapon" layer, over the main view.
  eng::GameObject* wc = h.world.CreateObject("WeaponCamera");
  wc->transform().SetPosition(s.camera->transform().position());
  wc->transform().SetRotation(s.camera->transform().rotation());
  auto* weaponCam = wc->AddComponent<eng::Camera>();
  // Clearing depth alone keeps the colours already drawn and forgets how near they were, so the
  // farther rifle still covers the sphere.
  weaponCam->clearFlags = eng::CameraClearFlags::Depth;
  weaponCam->cullingMask = 1 << eng::layers::Weapon;
  weaponCam->depth = 1;
  s.camera->cullingMask = ~(1 << eng::layers::Weapon);
  // The rifle: an unlit blue box on the weapon layer, behind the sphere in world terms.
  eng::GameObject* rifle = h.world.CreateObject("Rifle");
  rifle->SetLayer(eng::layers::Weapon);
  // The main camera looks towards +z, so 3 more units in z put the rifle farther away than the
  // sphere.
  rifle->transform().SetPosition(s.sphere->transform().position() + Vec3(0, 0, 3));
  auto* r = rifle->AddComponent<eng::MeshRenderer>();
  r->material().shader = eng::MaterialShader::Unlit;
  r->material().baseColor = {0, 0, 1, 1};
  const Vec3 c = s.camera->WorldToScreenPoint(s.sphere->transform().position());
  eng::Image img = h.renderer->RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), {0, 0, 1, 1}));
  weaponCam->SetEnabled(false);
  img = h.renderer->RenderImage(1);
  // Without the weapon camera the rifle is not drawn at all (the main camera skips its layer).
  EXPECT_TRUE(ColorNear(img.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), kSphereColor));
}

// Draws a full scene and then a smaller one, to show that nothing left in the renderer's lists
// from the larger frame leaks into the next picture.
TEST(HeadlessCapture, ACaptureFromListsKeptAcrossFramesMatchesAFreshlyBuiltImage) {
  Headless h;
  SmallScene s = BuildSmallScene(h.world);
  std::vector<eng::MeshRenderer*> extra;
  for (int i = 0; i < 6; ++i) {
    eng::GameObject* go = h.world.CreateObject("Extra");
    go->transform().SetPosition({-2.0f + 0.8f * static_cast<float>(i), 2.2f, 1});
    go->transform().SetLocalScale(Vec3(0.5f));
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->shape = i % 2 ? eng::Shape::Sphere : eng::Shape::Capsule;
    r->material().shader = eng::MaterialShader::Unlit;
    r->material().baseColor = {1, 1, 0, 1};
    extra.push_back(r);
  }
  TempFolder folder("reuse");
  h.renderer->CaptureScreenshot(folder.path + "/full.png");
  h.world.Frame(1.0 / 60);
  // Fewer items, in other shapes and looks, than the lists the last frame left behind.
  for (eng::MeshRenderer* r : extra) r->gameObject()->SetActive(false);
  s.sphere->shape = eng::Shape::Box;
  s.sphere->material().shader = eng::MaterialShader::Lit;
  s.box->gameObject()->SetLayer(eng::layers::Weapon);
  // The box now lies on the one layer the camera skips, which leaves the former sphere as the
  // single item drawn.
  s.camera->cullingMask = ~(1 << eng::layers::Weapon);
  h.renderer->CaptureScreenshot(folder.path + "/fewer.png");
  h.world.Frame(1.0 / 60);
  const eng::Image reused = eng::Image::ReadPng(folder.path + "/fewer.png");
  const eng::Image fresh = h.renderer->RenderImage(1);
  ASSERT_FALSE(reused.empty());
  EXPECT_TRUE(reused.rgba == fresh.rgba);
  EXPECT_FALSE(eng::Image::ReadPng(folder.path + "/full.png").rgba == fresh.rgba)
      << "the scene did change";
}

TEST(Renderer, NormalMatrixIsTheInverseTransposeForEveryKindOfModelMatrix) {
  const eng::Quat turn = glm::angleAxis(glm::radians(37.0f), glm::normalize(Vec3(1, 2, -0.5f)));
  const eng::Mat4 rotation = glm::mat4_cast(turn);
  const eng::Mat4 move = glm::translate(eng::Mat4(1.0f), Vec3(3, -2, 7));
  eng::Mat4 shear(1.0f);
  // glm indexes columns first, so this is column 1, row 0: x grows by 0.4 * y.
  shear[1][0] = 0.4f;
  struct Case {
    const char* what;
    eng::Mat4 model;
  };
  // Translation does not count, as the expected matrix comes from the upper left 3 x 3 part. In
  // the 1.01 case one axis of the result shrinks to 1 / 1.01 = 0.990, so treating that scale as
  // uniform would be about 0.01 off, far beyond the tolerance.
  const Case cases[] = {
      {"identity", eng::Mat4(1.0f)},
      {"rotation", move * rotation},
      {"rotation, uniform scale", move * rotation * glm::scale(eng::Mat4(1.0f), Vec3(2.5f))},
      {"tiny uniform scale", rotation * glm::scale(eng::Mat4(1.0f), Vec3(1e-3f))},
      {"mirrored uniform scale", rotation * glm::scale(eng::Mat4(1.0f), Vec3(-1.5f))},
      {"non-uniform scale", move * rotation * glm::scale(eng::Mat4(1.0f), Vec3(1, 2, 3))},
      {"nearly uniform scale", rotation * glm::scale(eng::Mat4(1.0f), Vec3(1, 1, 1.01f))},
      {"shear", rotation * shear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::mat3 want = glm::transpose(glm::inverse(glm::mat3(c.model)));
    const glm::mat3 got = eng::render::NormalMatrixOf(c.model);
    // The longest expected column scales the tolerance: a model scale of 1e-3 gives columns 1000
    // long and allows 0.01, while a pure rotation allows 1e-5.
    float size = 0;
    for (int i = 0; i < 3; ++i) size = std::max(size, glm::length(want[i]));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], size * 1e-5f) << i << "," << j;
  }
}

TEST(HeadlessCapture, OverlayQuadsDrawInSortingOrderOverTheScene) {
  Headless h;
  BuildSmallScene(h.world);
  // The arguments are a corner and a size, so this square covers 10 to 50 and the next 30 to 70.
  // They overlap at (40, 40), where order 5 wins although it was submitted first.
  h.renderer->DrawRect({10, 10}, {40, 40}, {1, 1, 0, 1}, 5);
  h.renderer->DrawRect({30, 30}, {40, 40}, {1, 0, 1, 1}, 2);  // lower order: under the first
  h.renderer->DrawRect({60, 10}, {20, 20}, {1, 1, 1, 0.5f}, 0);
  eng::Image img = h.renderer->RenderImage(1);
  EXPECT_TRUE(ColorNear(img.PixelAt(20, 20), {1, 1, 0, 1}));
  EXPECT_TRUE(ColorNear(img.PixelAt(40, 40), {1, 1, 0, 1}));
  EXPECT_TRUE(ColorNear(img.PixelAt(60, 60), {1, 0, 1, 1}));
  // Half-transparent white over the background.
  const eng::Color blend = (eng::Color(1.0f) + kBackground) * 0.5f;
  // The blend is (0.55, 0.6, 0.65); the tolerance of about 0.02 is wider than the default 0.012.
  EXPECT_TRUE(ColorNear(img.PixelAt(70, 15), blend, 2.5f / 255 + 0.01f));
}

TEST(Textures, AlphaAtTexelsForHitTests) {
  Headless h;
  // 2 x 2: top row opaque, bottom row clear.
  const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 9, 9, 9, 25};
  const eng::TextureId id = h.renderer->CreateTexture(2, 2, px);
  EXPECT_EQ(h.renderer->textureSize(id), glm::ivec2(2, 2));
  // v runs downwards: 0.25 reads the top row and 0.75 the bottom one.
  EXPECT_FLOAT_EQ(h.renderer->TextureAlphaAt(id, {0.25f, 0.25f}), 1.0f);
  EXPECT_FLOAT_EQ(h.renderer->TextureAlphaAt(id, {0.25f, 0.75f}), 0.0f);
  EXPECT_NEAR(h.renderer->TextureAlphaAt(id, {0.9f, 0.9f}), 25 / 255.0f, 1e-6f);
  // Outside 0 to 1, and for an unknown texture, the answer is 0; the coordinates neither wrap nor
  // clamp.
  EXPECT_FLOAT_EQ(h.renderer->TextureAlphaAt(id, {1.5f, 0.5f}), 0.0f);
  EXPECT_FLOAT_EQ(h.renderer->TextureAlphaAt(999, {0.5f, 0.5f}), 0.0f);
}

TEST(Particles, BurstFliesFallsFadesAndRemovesItsObjectWhenDone) {
  Headless h;
  BuildSmallScene(h.world);
  eng::GameObject* fx = h.world.CreateObject("Blood");
  fx->transform().SetPosition({0, 1, 0});
  // Inactive while it is set up, because the burst goes off on awake and has to see the values
  // below.
  fx->SetActive(false);
  auto* ps = fx->AddComponent<eng::ParticleSystem>();
  ps->burstCount = 500;
  ps->lifetime = 0.5f;
  ps->lifetimeRandom = 0;
  ps->speed = 2;
  ps->speedRandom = 0;
  ps->gravity = 1;
  ps->startColor = {1, 0, 0, 1};
  ps->endColor = {1, 0, 0, 0};
  // Turns false once the object is gone, whereas fx and ps would be left dangling.
  eng::Ref<eng::GameObject> ref(fx);
  h.renderer->SetDrawUnseenFrames(true);  // the frame's own lists are counted
  fx->SetActive(true);                    // plays on awake
  ASSERT_EQ(ps->particleCount(), 500);
  ps->Play();  // already playing: no second burst
  ASSERT_EQ(ps->particleCount(), 500);
  h.world.Frame(0.1);
  EXPECT_EQ(h.renderer->lastStats().particles, 500);
  // Every particle: distance from the start = speed * t in the horizontal and vertical sum.
  for (const auto& p : ps->particles()) {
    EXPECT_NEAR(p.age, 0.1f, 1e-5f);
    // Taking out what gravity added in 0.1 s, 9.81 * 0.1 downwards, leaves the launch velocity,
    // whose length is the speed of 2.
    EXPECT_NEAR(glm::length(p.velocity - Vec3(0, -9.81f * 0.1f, 0)), 2.0f, 1e-3f);
  }
  // An age of 0.1 in a lifetime of 0.5 is a fifth of the way from alpha 1 to 0, hence 0.8.
  EXPECT_NEAR(ps->ColorOf(ps->particles()[0]).a, 0.8f, 1e-4f);
  // With the first frame this allows 0.6 s, past the 0.5 s lifetime; the loop ends early when the
  // object goes.
  for (int i = 0; i < 5 && ref; ++i) h.world.Frame(0.1);
  EXPECT_FALSE(ref) << "the finished effect removes its object";
}

TEST(Particles, EffectsPlayFromTemplateFilesAndGoWhenDone) {
  TempFolder folder("fx");
  const std::string& dir = folder.path;
  std::filesystem::create_directories(dir + "/Effects");
  std::ofstream(dir + "/Effects/Blood.json")
      << R"({"name": "Blood", "components": [{"type": "ParticleSystem",
      "burstCount": 40, "lifetime": 0.3, "lifetimeRandom": 0, "startColor": [0.6, 0, 0, 1], "gravity": 2}]})";
  eng::World world({dir, 1});
  eng::RendererOptions o;
  o.width = 64;
  o.height = 64;
  auto& r = world.AddService<eng::Renderer>(world, o);
  r.SetDrawUnseenFrames(true);  // the frame's own lists are counted
  eng::GameObject* tmpl = world.LoadTemplate("Effects/Blood");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->GetComponent<eng::ParticleSystem>()->particleCount(), 0)
      << "templates do not play";
  eng::Ref<eng::GameObject> a(world.Instantiate(tmpl, Vec3(1, 2, 3), eng::Quat(1, 0, 0, 0)));
  eng::Ref<eng::GameObject> b(world.Instantiate(tmpl));
  ASSERT_TRUE(a && b);
  auto* ps = a->GetComponent<eng::ParticleSystem>();
  EXPECT_EQ(ps->particleCount(), 40);
  // No frame has run yet, so the particle still sits where the effect was placed.
  EXPECT_EQ(ps->particles()[0].position, Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(ps->gravity, 2.0f);
  world.Frame(0.1);
  EXPECT_EQ(r.lastStats().particles, 80);
  // 0.5 s in all, longer than the 0.3 s lifetime, so both effects are done.
  world.RunFrames(4, 0.1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(r.lastStats().particles, 0);
}

TEST(HeadlessCapture, AnUnwritablePathIsReportedNotWritten) {
  Headless h;
  eng::LogCapture log;
  h.renderer->CaptureScreenshot("/nonexistent-folder/shot.png");
  h.world.Frame(1.0 / 60);
  // The failure ends up in the log with its path and does not stop the frame.
  EXPECT_TRUE(log.Contains("/nonexistent-folder/shot.png", eng::LogLevel::Error));
  EXPECT_FALSE(log.Contains("wrote"));
}

TEST(Particles, ConeSpreadKeepsDirectionsAroundForward) {
  Headless h;
  eng::GameObject* fx = h.world.CreateObject("Sparks");
  fx->SetActive(false);
  fx->transform().SetEulerAngles({0, 90, 0});  // forward = +X
  auto* ps = fx->AddComponent<eng::ParticleSystem>();
  ps->spreadAngle = 20;
  ps->burstCount = 200;
  fx->SetActive(true);
  // The dot product of unit vectors is the cosine of the angle between them, so within 20 degrees
  // of +X means at least 0.940. No frame has run, so gravity has not bent the velocities.
  for (const auto& p : ps->particles())
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)),
              std::cos(glm::radians(20.0f)) - 1e-4f);
}

}  // namespace

// Frame cost of the renderer on a level-sized scene (200 shapes, 3 cameras, a burst of 500
// particles) against the floor: a plain GL loop in the same context that draws the same
// triangles with one instanced call per shape kind and camera, from buffers filled once.
//
// Prints both, the draw calls per frame, and "RATIO render-vs-plain-gl <value>".
// Frames end with glFinish so that the GPU work (llvmpipe) is counted.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Counts the ground plane too, so the loop in Build starts at 1 and adds 199 more. The weapon
// shapes come on top: 200 + 4 = 204 mesh renderers in all.
constexpr int kShapes = 200;
constexpr int kWeaponShapes = 4;
constexpr int kParticles = 500;

struct Scene {
  eng::World world;
  eng::Renderer* renderer = nullptr;
  Scene() {
    eng::RendererOptions o;
    o.headless = false;
    o.width = kWidth;
    o.height = kHeight;
    // With vsync on, the buffer swap would wait for the display, and the wait would be counted as
    // frame cost.
    o.vsync = false;
    renderer = &world.AddService<eng::Renderer>(world, o);
    Build();
    world.Frame(1.0 / 60);
  }
  void Build() {
    auto camera = [&](const char* name, eng::Vec3 pos, eng::Vec3 euler, float depth,
                      eng::CameraClearFlags clear, int mask) {
      eng::GameObject* go = world.CreateObject(name);
      go->transform().SetPosition(pos);
      go->transform().SetEulerAngles(euler);
      auto* c = go->AddComponent<eng::Camera>();
      c->depth = depth;
      c->clearFlags = clear;
      c->cullingMask = mask;
      return go;
    };
    const int noWeapon = ~(1 << eng::layers::Weapon);
    camera("Main Camera", {0, 3, -12}, {10, 0, 0}, 0, eng::CameraClearFlags::SolidColor, noWeapon)
        ->SetTag("MainCamera");
    camera("Bullet Camera", {1, 2, -4}, {5, 8, 0}, 1, eng::CameraClearFlags::SolidColor, noWeapon);
    eng::GameObject* weapon = camera("Weapon Camera", {0, 0, 0}, {0, 0, 0}, 2,
                                     eng::CameraClearFlags::Depth, 1 << eng::layers::Weapon);
    world.CreateObject("Sun")->AddComponent<eng::Light>();
    weapon->transform().SetEulerAngles({40, -30, 0});

    // The fixed seed gives the same scene from run to run. Yaw, position, scale and colour share
    // this one generator, so an added or dropped draw changes the shapes that follow.
    eng::Random rng(7);
    const eng::Shape kinds[] = {eng::Shape::Box, eng::Shape::Sphere, eng::Shape::Capsule,
                                eng::Shape::Cylinder};
    auto shape = [&](eng::Shape s, eng::Vec3 pos, eng::Vec3 scale, eng::Color color, int layer) {
      eng::GameObject* go = world.CreateObject("Shape");
      go->SetLayer(layer);
      go->transform().SetPosition(pos);
      go->transform().SetEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
      go->transform().SetLocalScale(scale);
      auto* r = go->AddComponent<eng::MeshRenderer>();
      r->shape = s;
      r->material().baseColor = color;
    };
    shape(eng::Shape::Plane, {0, 0, 10}, {4, 1, 4}, {0.4f, 0.45f, 0.4f, 1}, eng::layers::Default);
    for (int i = 1; i < kShapes; ++i) {
      // With i from 1 to 199, the remainder gives 49 boxes and 50 each of spheres, capsules and
      // cylinders. Index 4 is the first box.
      const eng::Shape s = kinds[i % 4];
      shape(s, {rng.Range(-15.0f, 15.0f), rng.Range(0.5f, 3.0f), rng.Range(0.0f, 30.0f)},
            eng::Vec3(rng.Range(0.5f, 1.5f)),
            {rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f), 1},
            eng::layers::Default);
    }
    for (int i = 0; i < kWeaponShapes; ++i)
      shape(i % 2 ? eng::Shape::Cylinder : eng::Shape::Box,
            {0.3f + 0.1f * i, -0.4f, 1.0f + 0.3f * i}, {0.1f, 0.1f, 0.4f}, {0.2f, 0.2f, 0.2f, 1},
            eng::layers::Weapon);
    eng::GameObject* fx = world.CreateObject("Burst");
    fx->SetActive(false);
    fx->transform().SetPosition({0, 2, 8});
    auto* ps = fx->AddComponent<eng::ParticleSystem>();
    ps->burstCount = kParticles;
    // Long enough that no particle dies during a run: at 1/60 s a frame it would take 60 million
    // frames. The number of particles to draw thus stays constant.
    ps->lifetime = 1e6f;
    ps->speed = 0.5f;
    ps->gravity = 0;
    ps->destroyOnFinish = false;
    ps->startColor = {0.8f, 0.1f, 0.1f, 1};
    ps->endColor = ps->startColor;
    fx->SetActive(true);
  }
};

// Built on the first call, inside whichever benchmark runs first but ahead of its timed loop, and
// shared by both from then on. The floor relies on this scene's GL context.
Scene& TheScene() {
  static Scene s;
  return s;
}

// The floor -------------------------------------------------------------------------------------

const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
  vNormal = mat3(iModel) * aNormal;
  vColor = iColor;
})";
const char* kFs = R"(#version 330 core
uniform vec3 uTowardLight;
in vec3 vNormal;
in vec4 vColor;
out vec4 oColor;
void main() {
  float d = max(dot(normalize(vNormal), uTowardLight), 0.0);
  oColor = vec4(vColor.rgb * (vec3(0.4) + vec3(d)), 1.0);
})";
// Turns one particle into a square facing the camera: the corner offsets of -0.5 to 0.5 run along
// the camera's right and up axes and are scaled by the size in w. With w = 2 the sides are 2 units
// long.
const char* kPVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w, 1.0);
  vUv = aCorner + 0.5;
  vColor = iColor;
})";
// Draws a round, soft dot: alpha is full up to 0.7 of the radius and falls to zero at 1. The
// square's corners lie at about 1.41, so they are blended with zero alpha.
const char* kPFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.7, 1.0, length(vUv * 2.0 - 1.0)))); })";

GLuint Program(const char* vs, const char* fs) {
  auto compile = [](GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  return p;
}

/// Every mesh of the scene per camera, in static instance buffers.
struct Floor {
  struct Batch {
    GLuint vao;
    GLsizei indexCount;
    GLsizei instances;
  };
  struct View {
    eng::Mat4 viewProj;
    eng::Vec3 right, up;
    eng::Color clear;
    bool clearColor;
    std::vector<Batch> batches;
    bool particles;
  };
  std::vector<View> views;
  GLuint program = 0, particleProgram = 0, particleVao = 0;
  GLsizei particleCount = 0;
  int drawCalls = 0;

  explicit Floor(Scene& s) {
    program = Program(kVs, kFs);
    particleProgram = Program(kPVs, kPFs);
    const float aspect = static_cast<float>(kWidth) / kHeight;
    // The views keep the order of cameras(), and Frame draws them in it. The order shows in the
    // picture, because each view clears depth and some clear the colour as well.
    for (eng::Camera* cam : s.renderer->cameras()) {
      View v;
      v.viewProj = cam->projectionMatrix(aspect) * cam->worldToCameraMatrix();
      v.right = cam->transform().right();
      v.up = cam->transform().up();
      v.clear = cam->backgroundColor;
      v.clearColor = cam->clearFlags == eng::CameraClearFlags::SolidColor;
      // Groups the instance data by shape so that each kind takes one draw call. The two cameras
      // that see the level get five batches each (plane and four kinds), the weapon camera two
      // (box and cylinder): 12 mesh calls a frame.
      std::map<eng::Shape, std::vector<float>> byShape;
      for (eng::MeshRenderer* m : s.world.FindObjectsOfType<eng::MeshRenderer>()) {
        if (!((1 << m->gameObject()->layer()) & cam->cullingMask)) continue;
        const eng::Mat4 model = m->transform().localToWorld();
        auto& data = byShape[m->shape];
        // One instance is 20 floats: 16 for the matrix, then 4 for the colour. The shader reads
        // the matrix as four column vectors, so the 16 floats must lie together in column order.
        data.insert(data.end(), &model[0][0], &model[0][0] + 16);
        const eng::Color c = m->sharedMaterial().baseColor;
        data.insert(data.end(), {c.r, c.g, c.b, c.a});
      }
      for (auto& [shape, data] : byShape) {
        const eng::render::MeshData& md = eng::render::BuiltinMesh(shape);
        Batch b{};
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        std::vector<float> verts;
        for (size_t i = 0; i < md.positions.size(); ++i)
          verts.insert(verts.end(), {md.positions[i].x, md.positions[i].y, md.positions[i].z,
                                     md.normals[i].x, md.normals[i].y, md.normals[i].z});
        GLuint bufs[3];
        glGenBuffers(3, bufs);
        glBindBuffer(GL_ARRAY_BUFFER, bufs[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        // The vertex array records this binding, so the array must be bound by now, and Frame gets
        // the indices by binding the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufs[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(md.indices.size() * 4),
                     md.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, bufs[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(),
                     GL_STATIC_DRAW);
        // A mat4 attribute takes four locations: k = 0 to 3 set the columns at 2 to 5, and k = 4
        // sets the colour at location 6, byte offset 64 of 80. The divisor of 1 moves on once per
        // instance instead of once per vertex.
        for (int k = 0; k < 5; ++k) {
          glEnableVertexAttribArray(static_cast<GLuint>(2 + k));
          glVertexAttribPointer(static_cast<GLuint>(2 + k), 4, GL_FLOAT, GL_FALSE, 80,
                                reinterpret_cast<void*>(static_cast<size_t>(k) * 16));
          glVertexAttribDivisor(static_cast<GLuint>(2 + k), 1);
        }
        b.indexCount = static_cast<GLsizei>(md.indices.size());
        b.instances = static_cast<GLsizei>(data.size() / 20);
        v.batches.push_back(b);
      }
      v.particles = (cam->cullingMask & 1) != 0;
      views.push_back(v);
    }
    // Particles where the burst is now.
    std::vector<float> pdata;
    // Copies 8 floats a particle: position, size and colour. 500 live particles make 4000 floats.
    // The copy stands still, while the scene's own particles go on moving with each world frame.
    for (eng::ParticleSystem* ps : s.world.FindObjectsOfType<eng::ParticleSystem>())
      for (const auto& p : ps->particles()) {
        const eng::Color c = ps->ColorOf(p);
        pdata.insert(pdata.end(),
                     {p.position.x, p.position.y, p.position.z, ps->SizeOf(p), c.r, c.g, c.b, c.a});
      }
    particleCount = static_cast<GLsizei>(pdata.size() / 8);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    GLuint pb[2];
    glGenBuffers(2, pb);
    glBindBuffer(GL_ARRAY_BUFFER, pb[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, pb[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pdata.size() * 4), pdata.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
  }

  void Frame() {
    drawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_CULL_FACE);
    for (const View& v : views) {
      // glClear obeys the depth mask. The particle pass turns depth writes off, so without this
      // line the next view's depth clear would have no effect.
      glDepthMask(GL_TRUE);
      if (v.clearColor) {
        glClearColor(v.clear.r, v.clear.g, v.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glUseProgram(program);
      glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE,
                         &v.viewProj[0][0]);
      glUniform3f(glGetUniformLocation(program, "uTowardLight"), 0.3f, 0.8f, -0.5f);
      for (const Batch& b : v.batches) {
        glBindVertexArray(b.vao);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.instances);
        ++drawCalls;
      }
      // Particles come after the solid shapes and still test against their depth, so shapes in
      // front hide them. They write no depth, so overlapping particles blend instead of cutting
      // each other out.
      if (v.particles && particleCount) {
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glUseProgram(particleProgram);
        glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProj"), 1, GL_FALSE,
                           &v.viewProj[0][0]);
        glUniform3fv(glGetUniformLocation(particleProgram, "uRight"), 1, &v.right[0]);
        glUniform3fv(glGetUniformLocation(particleProgram, "uUp"), 1, &v.up[0]);
        glBindVertexArray(particleVao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, particleCount);
        ++drawCalls;
        glEnable(GL_CULL_FACE);
      }
    }
    // The swap hands over the frame and glFinish then blocks until the GL work is done; without it
    // the loop could time little more than the queuing of commands.
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
    glFinish();
  }
};

// Best time of each side in nanoseconds, with 0 for no result yet. Collect fills these in, the
// benchmark functions set the call counts, and main reads all four after the run.
double engineNs = 0, floorNs = 0;
int engineCalls = 0, floorCalls = 0;

void BM_RendererFrame(benchmark::State& state) {
  Scene& s = TheScene();
  if (s.renderer->headless()) {
    state.SkipWithError("no GL context");
    return;
  }
  // Times a whole world frame, so whatever else the world does in a frame counts too, whereas the
  // floor only draws.
  for (auto _ : state) {
    s.world.Frame(1.0 / 60);
    glFinish();
  }
  const eng::RenderStats& st = s.renderer->lastStats();
  if (st.drawCalls == 0 || st.meshItems == 0) state.SkipWithError("the renderer drew nothing");
  engineCalls = st.drawCalls;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["cameras"] = st.cameras;
  state.counters["shapes"] = st.meshItems;
  state.counters["particles"] = st.particles;
}

void BM_PlainGlFloor(benchmark::State& state) {
  Scene& s = TheScene();
  if (s.renderer->headless()) {
    state.SkipWithError("no GL context");
    return;
  }
  // The library may call this function several times to settle the iteration count, and calls it
  // again in each round. The static builds the floor once, outside the timed loop.
  static Floor floor(s);
  for (auto _ : state) floor.Frame();
  floorCalls = floor.drawCalls;
  if (floorCalls == 0) state.SkipWithError("the plain floor drew nothing");
  state.counters["draw_calls"] = floor.drawCalls;
}

class Collect : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;  // no figure to compare
      // The adjusted time is in the run's own unit: 2.5 ms becomes 2.5e6 ns. Units other than
      // milliseconds are taken as nanoseconds, so both benchmarks must be registered with one of
      // these two.
      const double ns =
          r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
      // The best of the alternating rounds of each: other work on the machine only adds time.
      double& best = r.benchmark_name().find("BM_RendererFrame") == 0 ? engineNs : floorNs;
      if (best == 0 || ns < best) best = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Alternating rounds, so that a change of load on the machine hits both sides alike.
  for (int round = 0; round < 3; ++round) {
    // Registered three times under one name, the two run in the order renderer, floor, renderer,
    // floor and so on, each for at least a second.
    benchmark::RegisterBenchmark("BM_RendererFrame", BM_RendererFrame)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_PlainGlFloor", BM_PlainGlFloor)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // If either side has no result, no ratio is printed and the exit code is still 0. A frame of 3
  // ms against a floor of 2 ms prints 1.500; above 1 the renderer is slower.
  if (engineNs > 0 && floorNs > 0) {
    std::printf("renderer frame %.3f ms, %d draw calls; plain GL floor %.3f ms, %d draw calls\n",
                engineNs / 1e6, engineCalls, floorNs / 1e6, floorCalls);
    std::printf("RATIO render-vs-plain-gl %.3f\n", engineNs / floorNs);
  }
  benchmark::Shutdown();
  return 0;
}

/*
 * Owns the frame from registered components to finished pixels. Components put themselves in
 * per-type lists, callers queue quads and captures, and the Render phase turns both into one frame
 * description that a GL or software backend draws. In that phase the view is refreshed first, then
 * particles move, overlay sources queue their quads, material textures load, the draw lists are
 * built and drawn, passes run, captures are written and the result is presented. Textures live
 * here as CPU pixels, and a texture id is an index into that list. RenderImage takes the same
 * building steps outside the phase, with a frame description of its own.
 */
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/backend.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render.h"
#include "engine/render/text.h"

namespace eng {

// Image ------------------------------------------------------------------------------------------

Color Image::PixelAt(int x, int y) const {
  // Points outside the image, and any point of an empty one, give transparent black instead of
  // reading past the buffer.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0.0f);
  // Rows are stored from the top while y counts from the bottom, so y is flipped. In a 3x2 image,
  // (1, 0) is row 1, column 1: texel 1 * 3 + 1 = 4, byte 16.
  const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                            static_cast<size_t>(x)) *
                           4];
  return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

bool Image::WritePng(const std::string& path) const {
  if (empty()) {
    log::Error("Capture: nothing to write to \"" + path + "\"");
    return false;
  }
  // The method is const, so alpha is overwritten in a copy and the image keeps its own values.
  std::vector<uint8_t> opaque = rgba;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  if (!stbi_write_png(path.c_str(), width, height, 4, opaque.data(), width * 4)) {
    log::Error("Capture: cannot write \"" + path + "\"");
    return false;
  }
  return true;
}

Image Image::ReadPng(const std::string& path) {
  Image img;
  int n = 0;
  // The last argument forces four channels whatever the file holds, which the size computed below
  // relies on; n only receives the file's own channel count.
  unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
  if (!data) {
    // Both sizes go back to 0 so that empty() reports the failure whatever the loader left in
    // them.
    img.width = img.height = 0;
    return img;
  }
  img.rgba.assign(data,
                  data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  stbi_image_free(data);
  return img;
}

const char* GlApiName(GlApi api) {
  return api == GlApi::Gles3 ? "gles3" : "gl33";
}

bool ParseGlApi(std::string_view name, GlApi& api) {
  // Compares with the names GlApiName writes, so writing and reading cannot drift apart. On a
  // mismatch api keeps the value it had.
  for (GlApi a : {GlApi::Gl33Core, GlApi::Gles3})
    if (name == GlApiName(a)) {
      api = a;
      return true;
    }
  return false;
}

// Renderer ---------------------------------------------------------------------------------------

Renderer::Renderer(World& world, RendererOptions options)
    : world_(world), options_(std::move(options)), frame_(std::make_unique<render::FrameDesc>()) {
  if (!options_.headless) {
    std::string error;
    backend_ = render::MakeGlBackend(options_, error);
    if (!backend_) log::Warning("Renderer: " + error + "; running headless");
  }
  // Reached both when headless was asked for and when no GL backend could be made, so backend_ is
  // set from here on and the other methods use it without a check.
  if (!backend_) backend_ = render::MakeSoftwareBackend(options_.width, options_.height);
  UpdateView();
  const uint8_t white[4] = {255, 255, 255, 255};
  // Has to be the first texture created: it gets index 0, the id that untextured quads and
  // materials without a texture use.
  CreateTexture(1, 1, white, false);
  // The text engine receives this renderer while it is still being constructed, so the backend,
  // the view size and the white texture are set up before it.
  text_ = std::make_unique<TextEngine>(*this, options_.fontPath, options_.fontIndex);
  AdoptExisting();
  log::Info("Renderer: " + backend_->description() + ", " + std::to_string(width_) + "x" +
            std::to_string(height_));
}

Renderer::~Renderer() {
  // Text engine first, then backend, both while the texture and frame lists they were given access
  // to still exist.
  text_.reset();
  backend_.reset();
}

void Renderer::AdoptExisting() {
  // Components that came alive before this renderer was added.
  auto adopt = [this](auto* c) {
    // The registered_ flag keeps a component from entering its list twice, which would draw it
    // twice. The call to Register below picks the overload by the component's type.
    if (c->awoken() && !c->doomed() && !c->registered_) {
      c->registered_ = true;
      Register(c);
    }
  };
  for (Camera* c : world_.FindObjectsOfType<Camera>(true)) adopt(c);
  for (MeshRenderer* m : world_.FindObjectsOfType<MeshRenderer>(true)) adopt(m);
  for (Light* l : world_.FindObjectsOfType<Light>(true)) adopt(l);
  for (ParticleSystem* p : world_.FindObjectsOfType<ParticleSystem>(true)) adopt(p);
  for (Sky* s : world_.FindObjectsOfType<Sky>(true)) adopt(s);
}

bool Renderer::headless() const {
  // Asks the backend and not the options, because a window that failed to open also ends headless.
  return !backend_->hasGl();
}
bool Renderer::gles() const {
  return backend_->gles();
}
std::string Renderer::description() const {
  return backend_->description();
}

PixelRect FitView(glm::ivec2 window, float aspect) {
  const int ww = std::max(window.x, 1), wh = std::max(window.y, 1);
  // Written as a negated comparison so that NaN also yields the whole window.
  if (!(aspect > 0.0f)) return {0, 0, ww, wh};
  // The side that is too long is cut and the other kept. A 1920x1080 window with aspect 0.5625 is
  // wider than 607.5, so the width becomes 608 and x = (1920 - 608) / 2 = 656, with y = 0 and the
  // full height. The clamp keeps at least one pixel and never exceeds the window.
  PixelRect v{0, 0, ww, wh};
  if (static_cast<float>(ww) > static_cast<float>(wh) * aspect)
    v.width = std::clamp(static_cast<int>(std::lround(static_cast<float>(wh) * aspect)), 1, ww);
  else
    v.height = std::clamp(static_cast<int>(std::lround(static_cast<float>(ww) / aspect)), 1, wh);
  v.x = (ww - v.width) / 2;
  v.y = (wh - v.height) / 2;
  return v;
}

void Renderer::UpdateView() {
  window_ = backend_->drawableSize();
  view_ = FitView(window_, options_.viewAspect);
  width_ = view_.width;
  height_ = view_.height;
}

bool Renderer::OnScreen(Vec2 p) const {
  // The right and top edges are exclusive: with a width of 540, x = 539.9 is on the view and x =
  // 540 is not.
  return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(width_) &&
         p.y < static_cast<float>(height_);
}

void Renderer::SetFullscreen(bool on) {
  backend_->SetFullscreen(on);
  // Refreshes the cached sizes at once, so callers need not wait for the next Render phase to read
  // the right screen size.
  UpdateView();
}
bool Renderer::fullscreen() const {
  return backend_->fullscreen();
}

void Renderer::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  backend_->SetSize(width, height);
  // Reads the size back from the backend instead of storing the requested one, so the view follows
  // what the backend really has.
  UpdateView();
}

template <class T>
void Renderer::RemoveFrom(std::vector<T*>& list, T* item) {
  // Erasing shifts the later items down and keeps their order, which carries meaning: the first
  // match wins for the main camera, sky and lights, and equal camera depths draw in list order.
  // Swapping with the last item would break that. An item that is not in the list is ignored.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

void Renderer::Register(Camera* c) {
  // No check for duplicates here or in the other overloads: a component must register once and
  // unregister before it goes away, since the lists hold plain pointers.
  cameras_.push_back(c);
}
void Renderer::Unregister(Camera* c) {
  RemoveFrom(cameras_, c);
}
void Renderer::Register(MeshRenderer* m) {
  meshes_.push_back(m);
}
void Renderer::Unregister(MeshRenderer* m) {
  RemoveFrom(meshes_, m);
}
void Renderer::Register(Light* l) {
  lights_.push_back(l);
}
void Renderer::Unregister(Light* l) {
  RemoveFrom(lights_, l);
}
void Renderer::Register(ParticleSystem* p) {
  particles_.push_back(p);
}
void Renderer::Unregister(ParticleSystem* p) {
  RemoveFrom(particles_, p);
}
void Renderer::Register(Sky* s) {
  skies_.push_back(s);
}
void Renderer::Unregister(Sky* s) {
  RemoveFrom(skies_, s);
}

Camera* Renderer::mainCamera() const {
  // Goes by registration order, not depth, so with several tagged cameras the earliest usable one
  // wins.
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && !c->doomed() && c->gameObject()->CompareTag("MainCamera"))
      return c;
  return nullptr;
}

namespace {
/// Enabled cameras of `all` in drawing order: by depth, equal depths in the order they came in.
template <class C>
void InDrawingOrder(const std::vector<Camera*>& all, std::vector<C*>& out) {
  // Clearing keeps the capacity, which lets a caller reuse its buffer. Cameras A, B, C with depths
  // 0, 2, 0 come out as A, C, B: the strict comparison below never swaps equal depths.
  out.clear();
  for (Camera* c : all)
    if (c->isActiveAndEnabled() && !c->doomed()) out.push_back(c);
  // A stable insertion sort, in place: a handful of cameras, and no buffer to allocate.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j)
      std::swap(out[j], out[j - 1]);
}
}  // namespace

std::vector<Camera*> Renderer::cameras() const {
  std::vector<Camera*> out;
  InDrawingOrder(cameras_, out);
  return out;
}

void Renderer::CamerasInto(std::vector<const Camera*>& out) const {
  InDrawingOrder(cameras_, out);
}

// Textures ---------------------------------------------------------------------------------------

TextureId Renderer::CreateTexture(int width, int height, const uint8_t* rgba, bool linearFilter) {
  render::TextureData t;
  t.width = std::max(1, width);
  t.height = std::max(1, height);
  // Starts as opaque white, which is what remains when no pixels are given or a size is not
  // positive.
  t.rgba.assign(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4, 255);
  if (rgba && width > 0 && height > 0) std::memcpy(t.rgba.data(), rgba, t.rgba.size());
  t.linearFilter = linearFilter;
  textures_.push_back(std::move(t));
  // The id is the index of the new entry. Entries are never removed, so an id stays valid as long
  // as the renderer.
  return static_cast<TextureId>(textures_.size() - 1);
}

void Renderer::UpdateTexture(TextureId id, int x, int y, int width, int height,
                             const uint8_t* rgba) {
  // Id 0 is refused because the shared white texture must stay white for every plain quad.
  if (id == 0 || id >= textures_.size() || !rgba) return;
  render::TextureData& t = textures_[id];
  // The rectangle is clipped to the texture, and the source offset follows the clip. With x = -2
  // and width = 5, x0 is 0 and x1 is 3, so each row copies 3 texels starting at source column 2;
  // the source stride stays 5.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(t.width, x + width), y1 = std::min(t.height, y + height);
  for (int row = y0; row < y1; ++row)
    std::memcpy(&t.rgba[(static_cast<size_t>(row) * static_cast<size_t>(t.width) +
                         static_cast<size_t>(x0)) *
                        4],
                &rgba[(static_cast<size_t>(row - y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x0 - x)) *
                      4],
                static_cast<size_t>(x1 - x0) * 4);
  // Marks the pixels as changed for whoever holds a copy made from an earlier version.
  ++t.version;
}

TextureId Renderer::LoadTexture(std::string_view resourcePath) {
  // Only successful loads are remembered here, so a path that failed is tried and logged again on
  // the next call.
  for (auto& [path, id] : loadedTextures_)
    if (path == resourcePath) return id;
  auto file = world_.assets().Resolve(resourcePath, {".png"});
  if (!file) {
    log::Error("Texture \"" + std::string(resourcePath) +
               "\": no such image under the assets folder");
    return 0;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file->string().c_str(), &w, &h, &n, 4);
  if (!data) {
    log::Error("Texture \"" + std::string(resourcePath) + "\": " + stbi_failure_reason());
    return 0;
  }
  const TextureId id = CreateTexture(w, h, data);
  stbi_image_free(data);
  loadedTextures_.emplace_back(std::string(resourcePath), id);
  return id;
}

glm::ivec2 Renderer::textureSize(TextureId id) const {
  if (id >= textures_.size()) return {0, 0};
  return {textures_[id].width, textures_[id].height};
}

float Renderer::TextureAlphaAt(TextureId id, Vec2 uv) const {
  if (id >= textures_.size() || uv.x < 0 || uv.y < 0 || uv.x > 1 || uv.y > 1) return 0.0f;
  const render::TextureData& t = textures_[id];
  // A coordinate of exactly 1 would land one past the last texel, hence the minimum: with width 4,
  // u = 0.5 gives column 2 and u = 1 gives 4, cut to 3.
  const int x = std::min(t.width - 1, static_cast<int>(uv.x * static_cast<float>(t.width)));
  const int y = std::min(t.height - 1, static_cast<int>(uv.y * static_cast<float>(t.height)));
  return t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) *
                    4 +
                3] /
         255.0f;
}

void Renderer::PrepareMaterialTextures() {
  // Walks all registered mesh renderers, disabled ones included. It must run before BuildFrame,
  // which only looks textures up.
  for (MeshRenderer* m : meshes_) {
    const std::string& path = m->sharedMaterial().texture;
    if (path.empty() || materialTextures_.contains(path)) continue;
    // LoadTexture logs a missing or broken file; keeping its 0 here logs it only once.
    materialTextures_.emplace(path, LoadTexture(path));
  }
}

TextureId Renderer::MaterialTexture(const std::string& path) const {
  auto it = materialTextures_.find(path);
  // A path that was not prepared, or failed to load, falls back to the white texture, so the mesh
  // shows its plain material colours.
  return it == materialTextures_.end() ? 0 : it->second;
}

TextEngine& Renderer::text() {
  return *text_;
}

// Overlay ----------------------------------------------------------------------------------------

void Renderer::DrawQuad(const OverlayQuad& quad) {
  if (!discarding_) overlay_.push_back(quad);
}

void Renderer::DrawRect(Vec2 min, Vec2 size, Color color, int order) {
  if (discarding_) return;
  // The quad keeps its default texture 0, so the white texel times the colour gives a plain fill.
  OverlayQuad q;
  q.corners[0] = min;
  q.corners[1] = min + Vec2(size.x, 0);
  q.corners[2] = min + size;
  q.corners[3] = min + Vec2(0, size.y);
  q.color = color;
  q.order = order;
  overlay_.push_back(q);
}

void Renderer::DrawText(const TextLayout& text, Vec2 origin, Color color, int order, Vec2 xAxis,
                        Vec2 yAxis) {
  if (discarding_) return;
  for (const PlacedGlyph& g : text.glyphs) {
    OverlayQuad q;
    // Maps a point of the layout to the screen through the two axes. With origin (100, 50), xAxis
    // (0, 1) and yAxis (-1, 0), a quarter turn, the point (3, 1) lands at (99, 53).
    auto at = [&](float x, float y) { return origin + xAxis * x + yAxis * y; };
    q.corners[0] = at(g.min.x, g.min.y);
    q.corners[1] = at(g.max.x, g.min.y);
    q.corners[2] = at(g.max.x, g.max.y);
    q.corners[3] = at(g.min.x, g.max.y);
    q.uvMin = g.uvMin;
    q.uvMax = g.uvMax;
    q.texture = g.texture;
    q.color = color;
    q.order = order;
    overlay_.push_back(q);
  }
}

// Passes -----------------------------------------------------------------------------------------

Connection Renderer::AddPass(std::function<void(bool)> pass) {
  return passes_.Add(std::move(pass));
}

Connection Renderer::AddOverlaySource(std::function<void()> source) {
  return overlaySources_.Add(std::move(source));
}

// Frame ------------------------------------------------------------------------------------------

namespace render {

// Six dot products decide whether the cheap form is valid. For a uniform scale of 2, s2 is 4 and
// the columns are multiplied by 1/4, leaving the rotation scaled by 0.5, which is the inverse
// transpose. Non-uniform scale or shear takes the general inverse.
glm::mat3 NormalMatrixOf(const Mat4& model) {
  const Vec3 c0(model[0]), c1(model[1]), c2(model[2]);
  // M = s·Q with Q orthogonal (a rotation, or a reflection) exactly when MᵀM = s²·I; then
  // M⁻¹ = Mᵀ / s² and its transpose is M / s².
  const float s2 = glm::dot(c0, c0);
  // Relative to the squared scale, so tiny and huge models are judged equally strictly.
  const float tolerance = s2 * 1e-6f;
  if (s2 > 0.0f && std::abs(glm::dot(c1, c1) - s2) <= tolerance &&
      std::abs(glm::dot(c2, c2) - s2) <= tolerance && std::abs(glm::dot(c0, c1)) <= tolerance &&
      std::abs(glm::dot(c0, c2)) <= tolerance && std::abs(glm::dot(c1, c2)) <= tolerance)
    return glm::mat3(c0, c1, c2) * (1.0f / s2);
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

}  // namespace render

void Renderer::SimulateParticles() {
  const float dt = world_.time().deltaTime();
  // Simulate may destroy the object, which unregisters the system: iterate over a copy.
  std::vector<ParticleSystem*> systems = particles_;
  // The state is tested at each system's turn, so one that an earlier Simulate disabled or doomed
  // is skipped.
  for (ParticleSystem* p : systems)
    if (p->isActiveAndEnabled() && !p->doomed()) p->Simulate(dt);
}

void Renderer::BuildFrame(render::FrameDesc& f, bool takeOverlay) {
  f.width = width_;
  f.height = height_;
  f.view = view_;
  f.window = window_;
  f.cameras.clear();
  f.particles.clear();
  // The aspect of the game view, not of the window, so bars do not stretch the picture.
  const float aspect =
      height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
  for (Camera* c : cameras()) {
    render::CameraView& v = f.cameras.emplace_back();
    v.view = c->drawWorldToCameraMatrix();
    v.projection = c->projectionMatrix(aspect);
    const Quat r = c->drawRotation();
    v.position = c->transform().position();
    v.right = r * Vec3(1, 0, 0);
    v.up = r * Vec3(0, 1, 0);
    v.background = c->backgroundColor;
    v.clear = c->clearFlags;
    v.cullingMask = static_cast<uint32_t>(c->cullingMask);
  }
  // Meshes grouped by shape (a counting sort keeps submission order within a shape). The list
  // keeps its items from the last frame and every field of every item is written below, so
  // that a steady scene neither allocates nor constructs items.
  std::array<size_t, kShapeCount + 1> start{};
  // Counts are stored one slot up so that the running sum turns them into start positions. With 2,
  // 1 and 3 meshes of the first three shapes, start becomes 0, 2, 3, 6: the third shape fills
  // slots 3 to 5.
  for (MeshRenderer* m : meshes_)
    if (m->isActiveAndEnabled() && !m->doomed()) ++start[static_cast<size_t>(m->shape) + 1];
  for (size_t s = 1; s <= kShapeCount; ++s) start[s] += start[s - 1];
  f.meshes.resize(start[kShapeCount]);
  for (MeshRenderer* m : meshes_) {
    // This test must match the one in the counting pass, or items would spill into another shape's
    // range or leave slots with last frame's data.
    if (!m->isActiveAndEnabled() || m->doomed()) continue;
    // The post-increment hands out the next free slot of this shape.
    render::MeshItem& item = f.meshes[start[static_cast<size_t>(m->shape)]++];
    item.shape = m->shape;
    item.model = m->transform().localToWorld();
    item.normalMatrix = render::NormalMatrixOf(item.model);
    const Material& mat = m->sharedMaterial();
    item.base = mat.baseColor;
    item.emission = mat.emissionColor;
    item.lit = mat.shader == MaterialShader::Lit;
    const int layer = m->gameObject()->layer();
    // A layer outside 0 .. 31 has no bit in the 32-bit mask and gets 0, which also avoids an
    // undefined shift. Layer 5 gives 32.
    item.layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    item.texture = mat.texture.empty() ? TextureId{0} : MaterialTexture(mat.texture);
    item.textureScale = mat.textureScale;
    item.castShadow =
        m->castShadows && item.lit && m->shape != Shape::Plane && m->shape != Shape::Quad;
  }
  for (ParticleSystem* p : particles_) {
    if (!p->isActiveAndEnabled() || p->doomed()) continue;
    const int layer = p->gameObject()->layer();
    const uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (const ParticleSystem::Particle& q : p->particles())
      f.particles.push_back({q.position, p->SizeOf(q), p->ColorOf(q), bit});
  }
  // The description is reused between frames, so these are reset; otherwise a light or sky that
  // has gone would linger.
  f.light = render::LightState{};
  f.shadow = render::ShadowState{};
  f.sky = render::SkyState{};
  for (Sky* s : skies_) {
    if (!s->isActiveAndEnabled() || s->doomed()) continue;
    f.sky = {true, s->zenithColor, s->horizonColor, s->groundColor, s->fogDensity};
    f.light.ambient = s->ambientColor;
    break;
  }
  // Ambient light has three sources in rising priority: this default, the sky's ambient set above,
  // and the first Ambient light found below, which overwrites either.
  if (!f.sky.on) f.light.ambient = defaultAmbient_;
  bool haveSun = false, haveAmbient = false;
  for (Light* l : lights_) {
    if (!l->isActiveAndEnabled() || l->doomed()) continue;
    // Only the first usable directional light counts; later ones match neither branch and are
    // ignored.
    if (l->type == LightType::Directional && !haveSun) {
      haveSun = true;
      // Has unit length, so its y is the sine of the light's elevation: the 0.05 limit below is
      // about 2.9 degrees. A light facing straight down gives y = 1.
      f.light.towardLight = -glm::normalize(l->transform().forward());
      f.light.color = Color(Vec3(l->color) * l->intensity, 1.0f);
      // A light from below the horizon throws no shadow onto the ground.
      f.shadow.on = l->shadows && f.light.towardLight.y > 0.05f;
      f.shadow.planeHeight = l->shadowPlaneHeight;
      f.shadow.strength = l->shadowStrength;
    } else if (l->type == LightType::Ambient && !haveAmbient) {
      haveAmbient = true;
      f.light.ambient = Color(Vec3(l->color) * l->intensity, 1.0f);
    }
  }
  if (takeOverlay) {
    // The queue takes the last frame's list in exchange, keeping both capacities.
    f.overlay.swap(overlay_);
    overlay_.clear();
  } else {
    // A copy, so that the quads queued for the real frame are still there when it is built.
    f.overlay = overlay_;
  }
  // The interface queues its canvases in order already; sort only when something did not.
  auto byOrder = [](const OverlayQuad& a, const OverlayQuad& b) { return a.order < b.order; };
  // The sort has to be stable, because equal orders promise to draw in submission order.
  if (!std::is_sorted(f.overlay.begin(), f.overlay.end(), byOrder))
    std::stable_sort(f.overlay.begin(), f.overlay.end(), byOrder);
}

void Renderer::OnPhase(Phase phase) {
  if (phase != Phase::Render) return;
  // Comes before everything else because overlay sources and cameras work in the view size, and
  // the window may have been resized since the last frame.
  UpdateView();
  SimulateParticles();
  // Reset even when nothing is built, so an unseen frame reports zeros and not the previous
  // frame's counts.
  stats_ = {};
  bool built = false;
  auto build = [&] {
    // Sources go first, as their quads must be queued before BuildFrame takes the queue.
    overlaySources_.Call();
    PrepareMaterialTextures();
    BuildFrame(*frame_, true);
    built = true;
    stats_.drawn = true;
    stats_.cameras = static_cast<int>(frame_->cameras.size());
    stats_.meshItems = static_cast<int>(frame_->meshes.size());
    stats_.particles = static_cast<int>(frame_->particles.size());
    stats_.overlayQuads = static_cast<int>(frame_->overlay.size());
  };
  // Without a window only a capture shows the frame. Otherwise the sources still run (their
  // layout work is what the next frames build on) but queue nothing, and no lists are built.
  if (backend_->hasGl() || drawUnseenFrames_ || !captures_.empty()) {
    build();
    backend_->DrawToScreen(*frame_, textures_, stats_);
  } else {
    // While set, the draw calls return without queuing. It covers only the sources' run, so quads
    // queued elsewhere in the frame still arrive and are dropped at the end.
    discarding_ = true;
    overlaySources_.Call();
    discarding_ = false;
  }
  passes_.Call(backend_->hasGl());
  // The requests move to a local list before the late build below, which runs the sources a second
  // time. A capture queued by a source then waits for the next frame and does not disturb this
  // loop.
  std::vector<CaptureRequest> requests;
  requests.swap(captures_);
  // A pass may have queued a capture of this frame.
  if (!requests.empty() && !built) build();
  for (const CaptureRequest& r : requests) {
    Image img = r.scale == 1
                    ? backend_->ReadScreen(*frame_, textures_)
                    : render::PlaceInWindow(backend_->DrawToImage(*frame_, textures_, r.scale),
                                            *frame_, r.scale);
    if (img.WritePng(r.path))
      log::Info("Capture: wrote " + r.path + " (" + std::to_string(img.width) + "x" +
                std::to_string(img.height) + ")");
  }
  // What was queued for a frame that was not drawn goes with it.
  if (!built) overlay_.clear();
  // Comes after the captures: with GL, the back buffer's content is undefined once it has been
  // swapped.
  backend_->Present();
}

void Renderer::CaptureScreenshot(std::string path, int scale) {
  if (scale < 1) scale = 1;
  // Served by the next Render phase, or by the current one when a pass asks. The pending request
  // is also what makes a headless frame get built.
  captures_.push_back({std::move(path), scale});
}

Image Renderer::RenderImage(int scale) {
  if (scale < 1) scale = 1;
  // The overlay sources draw into this image only: what the frame queued so far stays queued.
  const size_t queued = overlay_.size();
  overlaySources_.Call();
  // A local description leaves the last frame's draw lists and statistics untouched.
  render::FrameDesc f;
  PrepareMaterialTextures();
  // Must copy the overlay: taking it would empty the queue, and the resize after it would then
  // fill it with default quads.
  BuildFrame(f, false);
  overlay_.resize(queued);
  return backend_->DrawToImage(f, textures_, scale);
}

}  // namespace eng

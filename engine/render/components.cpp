// Camera, MeshRenderer, Material, Light and ParticleSystem: registration, fields, conversions.

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace eng {

// Enumerations -----------------------------------------------------------------------------------

bool RegisterRenderEnums() {
  // The initialiser of a function-local static runs once, so repeated calls register nothing twice
  // and simply return the stored true.
  static const bool done = [] {
    RegisterEnum<CameraClearFlags>("CameraClearFlags",
                                   {{"SolidColor", CameraClearFlags::SolidColor},
                                    {"Depth", CameraClearFlags::Depth},
                                    {"Nothing", CameraClearFlags::Nothing}});
    RegisterEnum<Shape>("Shape", {{"Box", Shape::Box},
                                  {"Sphere", Shape::Sphere},
                                  {"Capsule", Shape::Capsule},
                                  {"Cylinder", Shape::Cylinder},
                                  {"Plane", Shape::Plane},
                                  {"Quad", Shape::Quad}});
    RegisterEnum<MaterialShader>("MaterialShader",
                                 {{"Lit", MaterialShader::Lit}, {"Unlit", MaterialShader::Unlit}});
    RegisterEnum<LightType>(
        "LightType", {{"Directional", LightType::Directional}, {"Ambient", LightType::Ambient}});
    return true;
  }();
  return done;
}
// Calls the registration during static initialisation, before main; the variable exists only for
// that side effect.
[[maybe_unused]] static const bool renderEnumsRegistered = RegisterRenderEnums();

namespace {
/// Adds or removes a component from the renderer of its world (if the world has one).
template <class T>
void Track(T* c, bool& registered, bool on) {
  // Makes repeated calls harmless: when OnDoomed has already removed a component, the later
  // OnDestroy finds the flag false and does nothing.
  if (registered == on) return;
  Renderer* r = c->world().template service<Renderer>();
  // Without a renderer the flag keeps its old value, so it never claims a registration that did
  // not happen.
  if (!r) return;
  registered = on;
  if (on)
    r->Register(c);
  else
    r->Unregister(c);
}
// The screen size a camera reports when its world has no renderer. It keeps the conversions usable
// there, with an aspect of 1080 / 1920 = 0.5625.
constexpr int kFallbackWidth = 1080;
constexpr int kFallbackHeight = 1920;
}  // namespace

// Camera -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Camera)
void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("depth", &Camera::depth)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
}

void Camera::Awake() {
  Track(this, registered_, true);
}
void Camera::OnDestroy() {
  Track(this, registered_, false);
}
void Camera::OnDoomed() {
  Track(this, registered_, false);
}

Camera* Camera::main(World& world) {
  Renderer* r = world.service<Renderer>();
  return r ? r->mainCamera() : nullptr;
}

int Camera::pixelWidth() const {
  Renderer* r = world().service<Renderer>();
  return r ? r->screenWidth() : kFallbackWidth;
}
int Camera::pixelHeight() const {
  Renderer* r = world().service<Renderer>();
  return r ? r->screenHeight() : kFallbackHeight;
}
float Camera::aspect() const {
  const int h = pixelHeight();
  // A screen with no height gives a square aspect instead of a division by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  // Built from position and rotation alone, because a scaled object would otherwise stretch the
  // view. The inverse takes world points into the camera's space: with an unrotated camera at (0,
  // 0, -10), the world origin lands at (0, 0, 10), ten metres ahead.
  const Mat4 pose =
      glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(pose);
}

Quat Camera::drawRotation() const {
  // The offset is multiplied on the right so that it turns about the object's own axes; the other
  // order would turn about the world's axes.
  return transform().rotation() * viewOffset;
}

Mat4 Camera::drawWorldToCameraMatrix() const {
  const Mat4 pose =
      glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(drawRotation());
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  return projectionMatrix(aspect());
}

Mat4 Camera::projectionMatrix(float a) const {
  // Both projections need a near plane above zero and a far plane beyond it, or the matrix divides
  // by zero. A near of 0 becomes 0.0001, and a near of 10 with a far of 5 gives a far of 10.001.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  // The size is half the height, and the width follows from the aspect: size 5 at aspect 0.5625
  // shows 5 m up and down and about 2.81 m to each side.
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                           orthographicSize, n, f);
  // At 0 or 180 degrees the tangent of the half angle is zero or unbounded, so the angle is held
  // inside those ends.
  const float fov = glm::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspectiveLH_NO(glm::radians(fov), a, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 v = worldToCameraMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = projectionMatrix() * v;
  // In perspective w is the depth along the view axis, so a point level with the camera would
  // divide by zero. Points behind the camera have a negative w and come out mirrored in x and y;
  // callers must check that the returned z is positive.
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  // Maps clip coordinates from -1..1 to 0..1, so a point on the view axis gives (0.5, 0.5). The z
  // is the view depth in metres, not the projected depth, which lets ViewportToWorldPoint take the
  // result back.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, v.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(pixelWidth()), vp.y * static_cast<float>(pixelHeight()), vp.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Mat4 p = projectionMatrix();
  // Undoes the projection by hand from its scale terms instead of inverting the matrix, since z is
  // already a depth in metres. In perspective x grows with depth: at 90 degrees and aspect 1,
  // viewport x 0.75 is 0.5 in clip units, which at depth 10 is 5 m to the right. An orthographic
  // view ignores depth for x and y. A perspective depth of 0 gives the camera's own position.
  const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f, z = viewport.z;
  Vec3 view;
  if (orthographic)
    view = {(ndcX - p[3][0]) / p[0][0], (ndcY - p[3][1]) / p[1][1], z};
  else
    view = {ndcX * z / p[0][0], ndcY * z / p[1][1], z};
  // Applies the same pose as worldToCameraMatrix, without scale; the two must change together or
  // the round trip breaks.
  return transform().position() + transform().rotation() * view;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth()),
                               screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Vec3 nearPoint = ScreenToWorldPoint({screen, nearClipPlane});
  // Orthographic rays are parallel, so the direction does not depend on the screen point.
  if (orthographic) return {nearPoint, transform().forward()};
  // A second point one metre deeper under the same pixel gives the direction. The fixed step keeps
  // the two points apart even when the near plane is 0.
  const Vec3 farPoint = ScreenToWorldPoint({screen, nearClipPlane + 1.0f});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

// Material ---------------------------------------------------------------------------------------

ENGINE_REGISTER(Material)
void Material::Reflect(TypeBuilder<Material>& t) {
  // These names become the JSON keys of an inline material when a MaterialSlot is written. A new
  // field also needs a line in Clone, and a new colour needs one in Property.
  t.Field("shader", &Material::shader)
      .Field("_BaseColor", &Material::baseColor)
      .Field("_EmissionColor", &Material::emissionColor)
      .Field("_MainTex", &Material::texture)
      .Field("_MainTexScale", &Material::textureScale, {0.001f, 1000.0f});
}

// Both names of the base colour lead to the same field. A null result means an unknown name, which
// HasColor, GetColor and SetColor all rely on.
Color* Material::Property(std::string_view p) {
  if (p == "_BaseColor" || p == "_Color") return &baseColor;
  if (p == "_EmissionColor") return &emissionColor;
  return nullptr;
}

const Color* Material::Property(std::string_view p) const {
  // The cast only reuses the name lookup: the other overload returns an address without writing,
  // and the result is const again here.
  return const_cast<Material*>(this)->Property(p);
}

bool Material::HasColor(std::string_view p) const {
  return Property(p) != nullptr;
}

Color Material::GetColor(std::string_view p) const {
  if (const Color* c = Property(p)) return *c;
  log::Warning("Material has no colour property \"" + std::string(p) + "\"");
  // An unknown name reads as opaque black, after the warning.
  return {0, 0, 0, 1};
}

void Material::SetColor(std::string_view p, const Color& c) {
  if (Color* target = Property(p)) {
    *target = c;
    return;
  }
  log::Warning("Material has no colour property \"" + std::string(p) + "\"");
}

std::unique_ptr<Material> Material::Clone() const {
  // Copies field by field, so a field missing here would silently fall back to its default in
  // every inline copy.
  auto m = std::make_unique<Material>();
  m->shader = shader;
  m->baseColor = baseColor;
  m->emissionColor = emissionColor;
  m->texture = texture;
  m->textureScale = textureScale;
  return m;
}

// The "material" field: a shared asset or the renderer's own inline material.
template <>
struct FieldCodec<MaterialSlot> {
  static void Read(const Json& j, MaterialSlot& out, LoadContext& ctx) {
    // Both sources are emptied first, so a reload leaves nothing of the earlier material, and null
    // means no material at all.
    out.own.reset();
    out.shared.reset();
    if (j.is_null()) return;
    if (!j.is_object())
      ctx.Fail("expected {\"asset\": resource} or a material object, got " + DescribeJsonType(j));
    // The "asset" key alone decides the kind: with it the object is a reference to a shared
    // material, and without it the object's fields describe an inline one.
    if (j.contains("asset")) {
      FieldCodec<Ref<Material>>::Read(j, out.shared, ctx);
      return;
    }
    out.own = std::make_unique<Material>();
    detail::ReadFields(Material::StaticType(), out.own.get(), j, ctx, {});
  }
  static void Copy(const MaterialSlot& s, MaterialSlot& d, CopyContext&) {
    // The copy refers to the same shared material but gets its own clone of an inline one, so
    // recolouring one renderer leaves the other alone.
    d.shared = s.shared;
    d.own = s.own ? s.own->Clone() : nullptr;
  }
  static Json Write(const MaterialSlot& v) {
    // The inline material comes first, as in sharedMaterial, and is written with all its
    // registered fields.
    if (v.own) {
      Json o = Json::object();
      for (auto& f : Material::StaticType().fields) o[f.name] = f.write(v.own.get());
      return o;
    }
    return FieldCodec<Ref<Material>>::Write(v.shared);
  }
};

// MeshRenderer -----------------------------------------------------------------------------------

ENGINE_REGISTER(MeshRenderer)
void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("shape", &MeshRenderer::shape)
      .Field("material", &MeshRenderer::slot_)
      .Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::Awake() {
  Track(this, registered_, true);
}
void MeshRenderer::OnDestroy() {
  Track(this, registered_, false);
}
void MeshRenderer::OnDoomed() {
  Track(this, registered_, false);
}

const Material& MeshRenderer::sharedMaterial() const {
  // One default material stands in for every renderer whose slot is empty, so callers can use the
  // reference without a null check.
  static const Material fallback;
  if (slot_.own) return *slot_.own;
  if (const Material* m = slot_.shared.get()) return *m;
  return fallback;
}

void MeshRenderer::SetSharedMaterial(Material* m) {
  // The inline material must go, because sharedMaterial would still prefer it. References handed
  // out earlier by material() end here.
  slot_.own.reset();
  slot_.shared = Ref<Material>(m);
  ++materialVersion_;
}

Material& MeshRenderer::material() {
  // The first call clones whatever material is in effect, so edits stay with this renderer; later
  // calls return the same object and leave the version alone. Code that only reads should use
  // sharedMaterial, which makes no clone.
  if (!slot_.own) {
    slot_.own = sharedMaterial().Clone();
    ++materialVersion_;
  }
  return *slot_.own;
}

// Light ------------------------------------------------------------------------------------------

ENGINE_REGISTER(Light)
void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength, {0.0f, 1.0f})
      .Field("shadowPlaneHeight", &Light::shadowPlaneHeight);
}

void Light::Awake() {
  Track(this, registered_, true);
}
void Light::OnDestroy() {
  Track(this, registered_, false);
}
void Light::OnDoomed() {
  Track(this, registered_, false);
}

// Sky --------------------------------------------------------------------------------------------

ENGINE_REGISTER(Sky)
void Sky::Reflect(TypeBuilder<Sky>& t) {
  t.Field("zenithColor", &Sky::zenithColor)
      .Field("horizonColor", &Sky::horizonColor)
      .Field("groundColor", &Sky::groundColor)
      .Field("fogDensity", &Sky::fogDensity, {0.0f, 1.0f})
      .Field("ambientColor", &Sky::ambientColor);
}

void Sky::Awake() {
  Track(this, registered_, true);
}
void Sky::OnDestroy() {
  Track(this, registered_, false);
}
void Sky::OnDoomed() {
  Track(this, registered_, false);
}

// ParticleSystem ---------------------------------------------------------------------------------

ENGINE_REGISTER(ParticleSystem)
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field("burstCount", &ParticleSystem::burstCount, {0, ParticleSystem::kMaxBurstCount})
      .Field("lifetime", &ParticleSystem::lifetime, {0, ParticleSystem::kMaxLifetimeSeconds})
      .Field("lifetimeRandom", &ParticleSystem::lifetimeRandom)
      .Field("speed", &ParticleSystem::speed)
      .Field("speedRandom", &ParticleSystem::speedRandom)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("spreadAngle", &ParticleSystem::spreadAngle)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("destroyOnFinish", &ParticleSystem::destroyOnFinish)
      .Method("Play", &ParticleSystem::Play)
      .Method("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::Awake() {
  Track(this, registered_, true);
  if (playOnAwake) Play();
}
void ParticleSystem::OnDestroy() {
  Track(this, registered_, false);
}
void ParticleSystem::OnDoomed() {
  Track(this, registered_, false);
}

void ParticleSystem::Play() {
  if (isPlaying()) return;
  // Seeded on the first Play only; later bursts continue the same sequence and so differ from the
  // first.
  if (!seeded_) {
    // One draw from the game's generator per system keeps runs repeatable.
    random_.Seed(world().random().NextU64());
    seeded_ = true;
  }
  // Lets Simulate tell a finished burst from one never started. It is set even when burstCount is
  // 0, so such a system counts as finished at its next Simulate.
  played_ = true;
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  // Drawing z evenly between this cosine and 1 spreads directions evenly over the cone's cap,
  // where an evenly drawn angle would crowd the axis. An angle of 0 gives a straight jet, 90 a
  // half sphere and 180 a full one.
  const float cosMax = std::cos(glm::radians(glm::clamp(spreadAngle, 0.0f, 180.0f)));
  for (int i = 0; i < burstCount; ++i) {
    // Uniform direction in the cone around +Z.
    const float z = random_.Range(cosMax, 1.0f);
    const float phi = random_.Range(0.0f, 6.2831853f);
    // Rounding can push z * z slightly above 1, and the square root of a negative number would be
    // NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vec3 dir = rot * Vec3(s * std::cos(phi), s * std::sin(phi), z);
    // The random part is a fraction of the speed: speed 10 with 0.2 gives 8 to 12.
    const float v = speed * (1.0f + random_.Range(-speedRandom, speedRandom));
    // The floor of 0.01 s keeps SizeOf and ColorOf from dividing by zero.
    const float life =
        std::max(0.01f, lifetime * (1.0f + random_.Range(-lifetimeRandom, lifetimeRandom)));
    // Position and velocity are in world space, so particles already flying do not follow the
    // object when it moves.
    particles_.push_back({origin, dir * v, 0.0f, life});
  }
}

void ParticleSystem::Clear() {
  // Leaves played_ set, so with destroyOnFinish a cleared system is destroyed at its next
  // Simulate, as if the burst had run out.
  particles_.clear();
}

void ParticleSystem::Simulate(float seconds) {
  // A step of zero or less moves nothing, but the finish check below still runs.
  if (seconds > 0) {
    const Vec3 g(0, -9.81f * gravity, 0);
    for (Particle& p : particles_) {
      // Velocity is updated before position, and the order affects the path: from rest with
      // gravity 1, a 0.1 s step gives -0.981 m/s and a fall of 0.0981 m at once.
      p.velocity += g * seconds;
      p.position += p.velocity * seconds;
      p.age += seconds;
    }
    // Expired particles go after the loop, since erasing inside it would invalidate the iteration.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  // The doomed check avoids asking twice for the same destruction. The whole object goes, with its
  // other components.
  if (played_ && particles_.empty() && destroyOnFinish && !gameObject()->doomed())
    Destroy(gameObject());
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // The share of life used up: at age 0.5 of 2 s it is 0.25, so a size going from 0.2 to 0 is then
  // 0.15.
  const float t = glm::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = glm::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return glm::mix(startColor, endColor, t);
}

}  // namespace eng

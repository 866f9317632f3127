#include "gameplay/main_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/joystick_control.h"
#include "ui/game_settings.h"

namespace gameplay {

namespace {

/// The signed difference b - a wrapped into (-180, 180], degrees.
float DeltaAngle(float a, float b) {
  float r = (b - a) - std::floor((b - a) / 360.0f) * 360.0f;
  r = std::clamp(r, 0.0f, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  return r;
}

float NearerBound(float angle, float min, float max) {
  return std::abs(DeltaAngle(angle, min)) < std::abs(DeltaAngle(angle, max)) ? min : max;
}

bool Outside(float angle, float min, float max) { return angle < min || angle > max; }

}  // namespace

ENGINE_REGISTER(MainCamera)

void MainCamera::Reflect(eng::TypeBuilder<MainCamera>& t) {
  t.Field("rotSpeed", &MainCamera::rotSpeed)
      .Field("XClamp", &MainCamera::XClamp)
      .Field("YClamp", &MainCamera::YClamp)
      .Field("rotationSmooth", &MainCamera::rotationSmooth)
      .Field("rotX", &MainCamera::rotX)
      .Field("rotY", &MainCamera::rotY);
}

float MainCamera::ClampAngle(float angle, float min, float max) {
  if (min < 0 && max > 0 && Outside(angle, min, max)) {
    angle -= 360.0f;
    if (Outside(angle, min, max)) return NearerBound(angle, min, max);
  } else if (min > 0 && Outside(angle, min, max)) {
    angle += 360.0f;
    if (Outside(angle, min, max)) return NearerBound(angle, min, max);
  }
  return std::clamp(angle, min, max);
}

void MainCamera::Start() { sensitivity_ = ui::settings::AimSensitivity(world().service<eng::Prefs>()); }

void MainCamera::Update() {
  const eng::Vec2 d = JoyStickControl::delta;
  // No drag since the last release: the view (and its smoothing) rests.
  if (glm::dot(d, d) < 1e-10f) return;
  const float speed = rotSpeed * sensitivity_;
  rotX = ClampAngle(rotX + d.x * speed, XClamp.x, XClamp.y);
  rotY = ClampAngle(rotY + d.y * speed, YClamp.x, YClamp.y);
  // A positive pitch lowers the view, so raising it by rotY is a pitch of -rotY.
  const eng::Quat target = eng::QuatFromEuler({-rotY, rotX, 0.0f});
  const float t = std::clamp(rotationSmooth * world().time().deltaTime(), 0.0f, 1.0f);
  // Normalised linear interpolation, along the shorter way round.
  eng::Quat from = transform().rotation();
  if (glm::dot(from, target) < 0.0f) from = -from;
  transform().SetRotation(glm::normalize(from * (1.0f - t) + target * t));
}

}  // namespace gameplay

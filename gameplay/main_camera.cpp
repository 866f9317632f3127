/*
 * Accumulates joystick movement into clamped yaw and pitch and eases the object's rotation toward
 * them. Update drains the joystick's sum, scales it by DegreesPerUnit, adds it to rotX and rotY,
 * and blends while settling_ is set. Start takes the sensitivity and the normal field of view;
 * until it has run, both scale factors are 1.
 */
#include "gameplay/main_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "gameplay/joystick_control.h"
#include "ui/game_settings.h"

namespace gameplay {

namespace {

/// The signed difference b - a wrapped into (-180, 180], degrees.
float DeltaAngle(float a, float b) {
  // floor brings the difference into one positive turn even when b is smaller: from 350 to 10,
  // -340 becomes 20. From 10 to 350 it stays 340, and the last step makes it -20.
  float r = (b - a) - std::floor((b - a) / 360.0f) * 360.0f;
  r = std::clamp(r, 0.0f, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  return r;
}

float NearerBound(float angle, float min, float max) {
  return std::abs(DeltaAngle(angle, min)) < std::abs(DeltaAngle(angle, max)) ? min : max;
}

bool Outside(float angle, float min, float max) {
  return angle < min || angle > max;
}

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
    // The turn just taken off makes plain distance useless, so the bounds are compared by angle:
    // 100 in [-90, 90] has become -260, which is 10 from 90 and 170 from -90, and the result is
    // 90.
    if (Outside(angle, min, max)) return NearerBound(angle, min, max);
  } else if (min > 0 && Outside(angle, min, max)) {
    angle += 360.0f;
    if (Outside(angle, min, max)) return NearerBound(angle, min, max);
  }
  return std::clamp(angle, min, max);
}

void MainCamera::Start() {
  sensitivity_ = ui::settings::AimSensitivity(world().service<eng::Prefs>());
  if (const auto* camera = GetComponent<eng::Camera>()) normalFov_ = camera->fieldOfView;
}

float MainCamera::ZoomScale() const {
  const auto* camera = GetComponent<eng::Camera>();
  if (!camera || normalFov_ <= 0.0f || camera->fieldOfView == normalFov_) return 1.0f;
  const float now = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const float normal = std::tan(glm::radians(normalFov_) * 0.5f);
  return normal > 0.0f && now > 0.0f ? now / normal : 1.0f;
}

void MainCamera::Update() {
  const eng::Vec2 d = JoyStickControl::TakeMovement();
  if (glm::dot(d, d) >= 1e-10f) {
    const float speed = DegreesPerUnit();
    rotX = ClampAngle(rotX + d.x * speed, XClamp.x, XClamp.y);
    rotY = ClampAngle(rotY + d.y * speed, YClamp.x, YClamp.y);
    settling_ = true;
  }
  // Untouched since the view last arrived, it rests (and keeps any rotation given to it).
  if (!settling_) return;
  // A positive pitch lowers the view, so raising it by rotY is a pitch of -rotY.
  const eng::Quat target = eng::QuatFromEuler({-rotY, rotX, 0.0f});
  const float t = std::clamp(rotationSmooth * world().time().deltaTime(), 0.0f, 1.0f);
  // Normalised linear interpolation, along the shorter way round; it never passes the target.
  eng::Quat from = transform().rotation();
  // q and -q are the same rotation, but blending across opposite signs would take the long way
  // round.
  if (glm::dot(from, target) < 0.0f) from = -from;
  // Blending alone only nears the target, so close to it the rotation is set outright and
  // settling_ cleared; otherwise Update would go on overwriting a rotation set elsewhere. At rate
  // 50, a frame of 0.02 s or longer arrives at once.
  if (t >= 1.0f || std::abs(glm::dot(from, target)) > 1.0f - 1e-7f) {
    transform().SetRotation(target);
    settling_ = false;
    return;
  }
  transform().SetRotation(glm::normalize(from * (1.0f - t) + target * t));
}

}  // namespace gameplay

#include "gameplay/shot_feel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace gameplay {

ENGINE_REGISTER(ShotFeel)

void ShotFeel::Reflect(eng::TypeBuilder<ShotFeel>& t) {
  t.Field("model", &ShotFeel::model)
      .Field("flash", &ShotFeel::flash)
      .Field("view", &ShotFeel::view)
      .Field("flashSeconds", &ShotFeel::flashSeconds)
      .Field("recoilSeconds", &ShotFeel::recoilSeconds)
      .Field("recoilDistance", &ShotFeel::recoilDistance)
      .Field("recoilDegrees", &ShotFeel::recoilDegrees)
      .Field("kickSeconds", &ShotFeel::kickSeconds)
      .Field("kickDegrees", &ShotFeel::kickDegrees)
      .Method("Fire", &ShotFeel::Fire);
}

float ShotEnvelope(double t, float seconds) {
  if (t < 0 || !(seconds > 0) || t >= seconds) return 0.0f;
  const double u = t / seconds;
  constexpr double kRise = 0.1;
  constexpr double kPi = std::numbers::pi;
  if (u < kRise) return static_cast<float>(std::sin(0.5 * kPi * u / kRise));
  return static_cast<float>(0.5 + 0.5 * std::cos(kPi * (u - kRise) / (1.0 - kRise)));
}

void ShotFeel::Awake() {
  if (eng::GameObject* f = flash.get()) f->SetActive(false);
}

void ShotFeel::Fire() {
  age_ = 0;
  fresh_ = true;
  ++shots_;
  // Each flash turns a little from the last, so that shots do not look stamped.
  if (eng::GameObject* f = flash.get())
    f->transform().SetLocalEulerAngles({0.0f, 0.0f, 37.0f * static_cast<float>(shots_ % 10)});
}

bool ShotFeel::active() const {
  return age_ >= 0 && (fresh_ || age_ < std::max({flashSeconds, recoilSeconds, kickSeconds}));
}

void ShotFeel::LateUpdate() {
  if (age_ < 0) return;
  if (!fresh_) age_ += world().time().unscaledDeltaTime();
  // The frame of the shot counts from zero, so that the flash is drawn at least once.
  const bool first = fresh_;
  fresh_ = false;
  flashShown_ = first || age_ < flashSeconds;
  recoil_ = ShotEnvelope(age_, recoilSeconds);
  kick_ = ShotEnvelope(age_, kickSeconds);
  Apply();
  if (!flashShown_ && recoil_ == 0 && kick_ == 0) age_ = -1;
}

void ShotFeel::OnDisable() {
  age_ = -1;
  fresh_ = false;
  flashShown_ = false;
  recoil_ = kick_ = 0;
  Apply();
}

void ShotFeel::Apply() {
  if (eng::GameObject* f = flash.get(); f && f->activeSelf() != flashShown_)
    f->SetActive(flashShown_);
  if (eng::Camera* cam = view.get())
    cam->viewOffset = eng::QuatFromEuler({-kickDegrees * kick_, 0.0f, 0.0f});
  ApplyModel(recoil_);
}

void ShotFeel::ApplyModel(float amount) {
  eng::GameObject* m = model.get();
  if (!m) return;
  eng::Transform& t = m->transform();
  if (!modelOffset_ || t.LocalStamp() != writtenStamp_) {
    // No offset on the model, or it was posed since: its pose now is the one to add to.
    basePosition_ = t.localPosition();
    baseRotation_ = t.localRotation();
  }
  if (amount <= 0) {
    if (modelOffset_ && t.LocalStamp() == writtenStamp_) {
      t.SetLocalPosition(basePosition_);
      t.SetLocalRotation(baseRotation_);
    }
    modelOffset_ = false;
    return;
  }
  // Back along the model's own axis, the muzzle tipping up about its rear end.
  t.SetLocalPosition(basePosition_ +
                     baseRotation_ * eng::Vec3(0.0f, 0.0f, -recoilDistance * amount));
  t.SetLocalRotation(baseRotation_ * eng::QuatFromEuler({-recoilDegrees * amount, 0.0f, 0.0f}));
  writtenStamp_ = t.LocalStamp();
  modelOffset_ = true;
}

}  // namespace gameplay

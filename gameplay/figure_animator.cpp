#include "gameplay/figure_animator.h"

#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace gameplay {

ENGINE_REGISTER(FigureAnimator)
ENGINE_REGISTER(FigureSkin)

void LimbSwing::Reflect(eng::TypeBuilder<LimbSwing>& t) {
  t.Field("bone", &LimbSwing::bone)
      .Field("axis", &LimbSwing::axis)
      .Field("amplitude", &LimbSwing::amplitude)
      .Field("phase", &LimbSwing::phase)
      .Field("offset", &LimbSwing::offset);
}

void FigureAnimator::Reflect(eng::TypeBuilder<FigureAnimator>& t) {
  t.Field("idle", &FigureAnimator::idle)
      .Field("idleRate", &FigureAnimator::idleRate)
      .Field("walk", &FigureAnimator::walk)
      .Field("walkRate", &FigureAnimator::walkRate);
}

void FigureAnimator::Awake() {
  if (eng::GameObject* root = gameObject()->parent())
    follower_ = root->GetComponent<eng::SplineFollower>();
  rest_.clear();
  for (const auto* clip : {&idle, &walk})
    for (const LimbSwing& s : *clip)
      if (s.bone) Rest(s.bone.get());
}

eng::Quat FigureAnimator::Rest(eng::GameObject* bone) {
  for (const auto& [b, q] : rest_)
    if (b.get() == bone) return q;
  rest_.emplace_back(bone, bone->transform().localRotation());
  return rest_.back().second;
}

void FigureAnimator::LateUpdate() {
  eng::SplineFollower* f = follower_.get();
  const bool walking = f && f->isActiveAndEnabled() && f->autoFollow && f->ActivePath();
  const char* next = walking ? "walk" : "idle";
  if (state_ != next) {
    state_ = next;
    stateTime_ = 0.0f;
    // Bones that the new clip does not move go back to rest.
    for (const auto& [b, q] : rest_)
      if (b) b->transform().SetLocalRotation(q);
  } else {
    stateTime_ += world().time().deltaTime();
  }
  if (walking)
    Pose(walk, walkRate);
  else
    Pose(idle, idleRate);
}

void FigureAnimator::Pose(const std::vector<LimbSwing>& clip, float rate) {
  constexpr float kTwoPi = 6.28318530718f;
  for (const LimbSwing& s : clip) {
    eng::GameObject* bone = s.bone.get();
    if (!bone) continue;
    const float len = glm::length(s.axis);
    if (len < 1e-6f) continue;
    const float degrees =
        s.offset + s.amplitude * std::sin(kTwoPi * rate * stateTime_ + glm::radians(s.phase));
    const eng::Quat turn = glm::angleAxis(glm::radians(degrees), s.axis / len);
    bone->transform().SetLocalRotation(turn * Rest(bone));
  }
}

// FigureSkin ----------------------------------------------------------------------------------------

void FigureSkin::Reflect(eng::TypeBuilder<FigureSkin>& t) { t.Field("parts", &FigureSkin::parts); }

void FigureSkin::Awake() { Bind(); }

void FigureSkin::LateUpdate() {
  const eng::MeshRenderer* skin = skin_.get();
  // The version tells a new material even at the address of one that was freed.
  if (!skin || skin->materialVersion() != boundVersion_ || &skin->sharedMaterial() != bound_)
    Bind();
}

void FigureSkin::Bind() {
  auto* skin = GetComponent<eng::MeshRenderer>();
  skin_ = skin;
  if (!skin) return;
  // The parts only read the material; the skin keeps ownership of its own copy.
  auto* material = const_cast<eng::Material*>(&skin->sharedMaterial());
  bound_ = material;
  boundVersion_ = skin->materialVersion();
  for (const auto& part : parts)
    if (part && &part->sharedMaterial() != material) part->SetSharedMaterial(material);
}

}  // namespace gameplay

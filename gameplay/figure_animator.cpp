/*
 * Poses an enemy's limbs from two sine-driven clips and keeps the figure's parts drawing with one
 * material. Awake records each bone's rest rotation; LateUpdate then picks the clip from the state
 * of the spline follower and lets Pose turn every bone from that rest, never from the previous
 * frame's pose, so no error builds up. FigureSkin works separately, comparing the skin's material
 * with the one last bound and pointing the parts at the new one when it differs.
 */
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
  restOf_.clear();
  // Called for its side effect: the rest rotations have to be stored before the first pose
  // overwrites them.
  for (const auto* clip : {&idle, &walk})
    for (const LimbSwing& s : *clip)
      if (s.bone) Rest(s.bone.get());
}

eng::Quat FigureAnimator::Rest(eng::GameObject* bone) {
  return rest_[RestIndex(bone)].second;
}

size_t FigureAnimator::RestIndex(eng::GameObject* bone) {
  for (size_t i = 0; i < rest_.size(); ++i)
    if (rest_[i].first.get() == bone) return i;
  // A bone first met later, through a changed clip, takes the rotation it has at that moment as
  // its rest.
  rest_.emplace_back(bone, bone->transform().localRotation());
  return rest_.size() - 1;
}

void FigureAnimator::LateUpdate() {
  eng::SplineFollower* f = follower_.get();
  const bool walking = f && f->isActiveAndEnabled() && f->autoFollow && f->ActivePath();
  if (walking != walking_) {
    walking_ = walking;
    // The new clip starts at t = 0 and is posed in this same frame.
    stateTime_ = 0.0f;
    // Bones that the new clip does not move go back to rest.
    for (const auto& [b, q] : rest_)
      if (b) b->transform().SetLocalRotation(q);
  } else {
    stateTime_ += world().time().deltaTime();
  }
  // The walk entries of restOf_ lie behind idle's: with 4 idle swings, walk swing 2 uses entry 6.
  if (walking)
    Pose(walk, walkRate, idle.size());
  else
    Pose(idle, idleRate, 0);
}

void FigureAnimator::Pose(const std::vector<LimbSwing>& clip, float rate, size_t first) {
  constexpr float kTwoPi = 6.28318530718f;
  // The clips may change between frames: a swing's entry is looked up again when it does not
  // name the swing's bone.
  if (restOf_.size() != idle.size() + walk.size()) restOf_.assign(idle.size() + walk.size(), 0);
  for (size_t i = 0; i < clip.size(); ++i) {
    const LimbSwing& s = clip[i];
    eng::GameObject* bone = s.bone.get();
    if (!bone) continue;
    const float len = glm::length(s.axis);
    if (len < 1e-6f) continue;
    uint32_t& rest = restOf_[first + i];
    // An entry reset to 0 may point at the wrong bone, so the bone is compared as well as the
    // range. RestIndex can grow rest_ but not restOf_, so the reference `rest` stays valid.
    if (rest >= rest_.size() || rest_[rest].first.get() != bone)
      rest = static_cast<uint32_t>(RestIndex(bone));
    // With offset 10, amplitude 20 and phase 90, the angle is 30 at t = 0 and -10 half a cycle
    // later.
    const float degrees =
        s.offset + s.amplitude * std::sin(kTwoPi * rate * stateTime_ + glm::radians(s.phase));
    const eng::Quat turn = glm::angleAxis(glm::radians(degrees), s.axis / len);
    // Multiplying from the left turns about the axis in the parent's space. If a clip lists a bone
    // twice, the later swing replaces the earlier one.
    bone->transform().SetLocalRotation(turn * rest_[rest].second);
  }
}

// FigureSkin ----------------------------------------------------------------------------------------

void FigureSkin::Reflect(eng::TypeBuilder<FigureSkin>& t) {
  t.Field("parts", &FigureSkin::parts);
}

void FigureSkin::Awake() {
  Bind();
}

void FigureSkin::LateUpdate() {
  const eng::MeshRenderer* skin = skin_.get();
  // The version tells a new material even at the address of one that was freed.
  if (!skin || skin->materialVersion() != boundVersion_ || &skin->sharedMaterial() != bound_)
    Bind();
}

void FigureSkin::Bind() {
  auto* skin = GetComponent<eng::MeshRenderer>();
  // Without a renderer this stays null, so LateUpdate tries to bind again every frame.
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

/*
 * Runs the aim-and-fire cycle of the rifle. Hub events enter through Scope, UnScoped and Shoot: a
 * raise tween leads to OnScoped, which switches to the narrowed view, while OnUnScoped undoes that
 * and is where both the unscope event and each bullet-firing shot end. Awake has to run first,
 * since the lowering relies on the position and field of view recorded there. The tag under the
 * aiming ray is chosen before the bullet exists and decides what happens to its chase camera, the
 * clock and the characters.
 */
#include "gameplay/sniper_holder.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "framework/event_mgr.h"
#include "gameplay/enemy.h"
#include "gameplay/scope_buttons.h"
#include "gameplay/shot_feel.h"
#include "gameplay/soundmanager.h"

namespace gameplay {

namespace {

// An unset reference is skipped, so a scene lacking, say, the weapon camera still runs the rest of
// a scope or unscope sequence.
void SetActiveIf(const eng::Ref<eng::GameObject>& o, bool active) {
  if (o) o->SetActive(active);
}

/// Child 0 of a fresh bullet, the chase camera; nullptr when the template has none.
eng::GameObject* ChaseCamera(eng::GameObject* bullet) {
  return bullet->childCount() > 0 ? bullet->GetChild(0) : nullptr;
}

// A bullet without children is left as it is.
void DestroyChaseCamera(eng::GameObject* bullet) {
  if (eng::GameObject* cam = ChaseCamera(bullet)) eng::Destroy(cam);
}

}  // namespace

bool RegisterSniperEnums() {
  // A function-local static runs its initialiser on the first call only, so calling this again
  // registers nothing twice and returns the stored result.
  static const bool done =
      eng::RegisterEnum<SniperState>("SniperState", {{"Idle", SniperState::Idle},
                                                     {"Scoped", SniperState::Scoped},
                                                     {"Shooting", SniperState::Shooting},
                                                     {"FollowBullet", SniperState::FollowBullet},
                                                     {"UnScoped", SniperState::UnScoped}});
  return done;
}
// Forces the registration during static initialisation; nothing reads the variable, hence the
// attribute.
[[maybe_unused]] static const bool sniperEnumsRegistered = RegisterSniperEnums();

ENGINE_REGISTER(SniperHolder)

void SniperHolder::Reflect(eng::TypeBuilder<SniperHolder>& t) {
  t.Field("startposition", &SniperHolder::startposition)
      .Field("ScopeOverlay", &SniperHolder::ScopeOverlay)
      .Field("ScopeBtn", &SniperHolder::ScopeBtn)
      .Field("UnScopeButton", &SniperHolder::UnScopeButton)
      .Field("WeaponCamera", &SniperHolder::WeaponCamera)
      .Field("ScopeFOV", &SniperHolder::ScopeFOV)
      .Field("normalFOV", &SniperHolder::normalFOV)
      .Field("maincamera", &SniperHolder::maincamera)
      .Field("raystartpoint", &SniperHolder::raystartpoint)
      .Field("Bullet", &SniperHolder::Bullet)
      .Field("characters", &SniperHolder::characters)
      .Field("load", &SniperHolder::load)
      .Method("Scope", &SniperHolder::Scope)
      .Method("OnScoped", &SniperHolder::OnScoped)
      .Method("UnScoped", &SniperHolder::UnScoped)
      .Method("OnUnScoped", &SniperHolder::OnUnScoped)
      .Method("Shoot", &SniperHolder::Shoot)
      .Method("shootingsound", &SniperHolder::shootingsound);
}

void SniperHolder::Awake() {
  ScopeOverlay = world().FindWithTag("Scopeoverlay");
  ScopeBtn = world().FindWithTag("ScopeBtn");
  SetActiveIf(ScopeOverlay, false);
  // A button already assigned is kept. The search has to come before the hiding below, which acts
  // on whichever object was found.
  if (!UnScopeButton) {
    if (auto* button = world().FindObjectOfType<UnScopeBtn>(true))
      UnScopeButton = button->gameObject();
  }
  SetActiveIf(UnScopeButton, false);
  // Taken in world space because OnUnScoped returns here with MoveTo, whereas the raise uses a
  // position local to the parent.
  startposition = transform().position();
  // Read before any scoping narrows the view. Without a camera the field keeps its earlier value,
  // 60 by default.
  if (maincamera) normalFOV = maincamera->fieldOfView;
  characters = world().FindObjectOfType<gameplay::characters>();
}

void SniperHolder::OnEnable() {
  // Each pair of object and method here has its match in OnDisable; a handler added to one list
  // needs adding to the other, or the hub would keep a disabled rifle subscribed.
  fw::EventMgr::AddHandler(fw::EventIDEnum::Shoot, {this, &SniperHolder::Shoot});
  fw::EventMgr::AddHandler(fw::EventIDEnum::Scope, {this, &SniperHolder::Scope});
  fw::EventMgr::AddHandler(fw::EventIDEnum::UnScope, {this, &SniperHolder::UnScoped});
}

void SniperHolder::OnDisable() {
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Shoot, {this, &SniperHolder::Shoot});
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Scope, {this, &SniperHolder::Scope});
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::UnScope, {this, &SniperHolder::UnScoped});
}

void SniperHolder::Scope() {
  // A raise while another raise or a lowering still runs just adds a tween: both write every
  // frame and OnScoped still follows the end of this one.
  SetActiveIf(UnScopeButton, true);
  // The completion is given as a string, equal to the name under which Reflect registers OnScoped,
  // so a rename has to change both.
  eng::MoveLocalTo(gameObject(), kScopedLocalPosition, kRaiseSeconds).OnComplete(this, "OnScoped");
}

void SniperHolder::OnScoped() {
  SetActiveIf(ScopeOverlay, true);
  SetActiveIf(ScopeBtn, false);
  SetActiveIf(WeaponCamera, false);
  if (maincamera) maincamera->fieldOfView = ScopeFOV;
  // The instance test matters because IsPlaying is also false without a sound manager, and load
  // would then be set with no sound played. If another sound is still running when the raise ends,
  // load stays false and the next raise tries again.
  if (soundmanager::instance && !soundmanager::IsPlaying() && !load) {
    soundmanager::PlayClip(&soundmanager::reload);
    load = true;
  }
}

void SniperHolder::UnScoped() {
  OnUnScoped();
}

void SniperHolder::OnUnScoped() {
  // A raise still under way ends here, without its OnScoped; so does an earlier lowering.
  if (auto* tweens = world().service<eng::Tweens>()) tweens->KillAll(gameObject());
  SetActiveIf(UnScopeButton, false);
  SetActiveIf(WeaponCamera, true);
  if (maincamera) maincamera->fieldOfView = normalFOV;
  // Has to follow the KillAll above, which would otherwise end this lowering tween as well.
  eng::MoveTo(gameObject(), startposition, kLowerSeconds);
  SetActiveIf(ScopeOverlay, false);
  SetActiveIf(ScopeBtn, true);
}

void SniperHolder::shootingsound() {
  soundmanager::PlayClip(&soundmanager::bulletspawn);
}

// Works in two stages: up to the raycast an early return leaves the rifle, sound and load flag
// untouched; after it the shot counts as fired, and every path lowers the rifle through
// OnUnScoped.
void SniperHolder::Shoot() {
  if (!raystartpoint) {
    eng::log::Warning("SniperHolder: no muzzle (raystartpoint) set; the shot is not fired");
    return;
  }
  eng::PhysicsWorld* physics = world().service<eng::PhysicsWorld>();
  if (!physics) {
    eng::log::Warning("SniperHolder: no physics; the shot is not fired");
    return;
  }
  const eng::Vec3 d = raystartpoint->transform().forward();
  const eng::Vec3 o = raystartpoint->transform().position();
  eng::RaycastHit hit;
  if (!physics->Raycast(o, d, kRayLength, &hit)) return;
  // The tag is read now: the hit object may change or go while the bullet is made.
  const std::string tag = hit.gameObject->tag();

  eng::GameObject* bullet = nullptr;
  // The copy starts with the template's rotation, not the muzzle's; only the head branch below
  // turns it.
  if (Bullet) bullet = world().Instantiate(Bullet.get(), o, Bullet->transform().rotation());
  shootingsound();
  if (ShotFeel* feel = GetComponent<ShotFeel>()) feel->Fire();
  // Lets the next completed raise play the reload sound again. This holds even when no bullet
  // could be made.
  load = false;
  if (!bullet) {
    eng::log::Warning("SniperHolder: no bullet template set");
    OnUnScoped();
    return;
  }

  if (tag == "Head") {
    if (eng::GameObject* chase = ChaseCamera(bullet)) {
      if (auto* cam = chase->GetComponent<eng::Camera>(); cam && maincamera)
        cam->backgroundColor = maincamera->backgroundColor;
    }
    if (maincamera) {
      // Pitch is the sum of both, yaw comes from the view alone and roll is cleared. A bullet
      // pitched 90 under a view of pitch 10 and yaw 45 ends at (100, 45, 0).
      const eng::Vec3 own = bullet->transform().eulerAngles();
      const eng::Vec3 view = maincamera->transform().eulerAngles();
      bullet->transform().SetEulerAngles({own.x + view.x, view.y, 0.0f});
    }
    eng::Clock& clock = world().time();
    clock.SetTimeScale(kSlowTimeScale);
    // The step shrinks with the time scale, 0.7 × 0.02 = 0.014 s, so physics still steps about 50
    // times per real second and the slowed flight stays smooth. The scale must be set first, as it
    // is read back here.
    clock.SetFixedDeltaTime(clock.timeScale() * kNormalFixedStep);
    OnUnScoped();
    if (characters) characters->stopenemeyFollow();
  } else if (tag == "Body" || tag == "EndWall" || tag == "Obstacle") {
    // Without its chase camera the bullet flies on while the player keeps the main view, and time
    // runs at its current speed.
    DestroyChaseCamera(bullet);
    OnUnScoped();
    if (tag == "EndWall") SetActiveIf(ScopeBtn, true);
    if (characters) characters->stopenemeyFollow();
  } else {
    // Any other tag still costs the shot and lowers the rifle, but the characters are not told to
    // stop following.
    OnUnScoped();
    DestroyChaseCamera(bullet);
  }
}

}  // namespace gameplay

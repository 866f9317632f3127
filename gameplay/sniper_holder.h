#pragma once
/// The rifle controller. It sits on the rifle object and answers three events of the event hub:
/// `Scope` raises the rifle to the eye over 0.5 s and then narrows the main camera's view,
/// `UnScope` takes it down again over 0.15 s, and `Shoot` fires: a ray of at most 1000 m from the
/// muzzle finds what the shot will hit, a copy of the bullet template is made at the muzzle, and
/// the tag of the collider hit decides whether the bullet keeps its chase camera and the game
/// goes into slow motion (a head) or not.
///
/// Hooks: Awake finds the scope overlay (tag "Scopeoverlay", hidden here), the scope button (tag
/// "ScopeBtn"), the unscope button (the object of the scene's `UnScopeBtn`, hidden here), the
/// lowered position, the normal field of view and the walker container.
///
/// The unscope button shows from the start of a raise until the rifle is lowered: it calls a
/// raise off as well as ending the scope view. Lowering the rifle (`OnUnScoped`, from the unscope
/// button or a shot) ends a raise still under way, so the scope does not open after it.
/// OnEnable adds the handlers `Shoot`, `Scope`, `UnScoped` to the hub (in this order); OnDisable
/// removes the same three.
///
/// The state is not stored: it is carried by the objects the controller switches (see
/// `SniperState`). No operation checks it: `Shoot` fires from the lowered rifle too.
///
/// A shot that fires also starts the rifle's flash, recoil and view kick (`ShotFeel` on the
/// same object, if it has one); they change nothing of the shot.

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {
class Camera;
}

namespace gameplay {

class characters;

/// The rifle's states, carried by the overlay, the scope button, the weapon camera, the field
/// of view and the rifle's position.
enum class SniperState : int32_t {
  Idle = 0,
  Scoped = 1,
  Shooting = 2,
  FollowBullet = 3,
  UnScoped = 4,
};

class SniperHolder : public eng::Component {
  ENGINE_COMPONENT(SniperHolder, eng::Component)

 public:
  /// Where the rifle is raised to, relative to its parent (metres).
  static constexpr eng::Vec3 kScopedLocalPosition{0.3f, -1.036f, 2.67f};
  static constexpr float kRaiseSeconds = 0.5f;
  static constexpr float kLowerSeconds = 0.15f;
  /// Length of the aiming ray, metres.
  static constexpr float kRayLength = 1000.0f;
  /// Time scale and physics step (seconds) of a head-shot bullet flight.
  static constexpr float kSlowTimeScale = 0.7f;
  static constexpr float kNormalFixedStep = 0.02f;

  /// World position of the rifle at level start (the lowered position).
  eng::Vec3 startposition{0.0f};
  /// Found by tag at creation.
  eng::Ref<eng::GameObject> ScopeOverlay;
  eng::Ref<eng::GameObject> ScopeBtn;
  /// The unscope button's object, found at creation; shown from a raise until the lowering.
  eng::Ref<eng::GameObject> UnScopeButton;
  /// The camera object that draws the rifle model; off while scoped.
  eng::Ref<eng::GameObject> WeaponCamera;
  /// Field of view of the main camera while scoped, degrees.
  float ScopeFOV = 15.0f;
  /// Field of view while not scoped, degrees (read from `maincamera` at creation).
  float normalFOV = 60.0f;
  eng::Ref<eng::Camera> maincamera;
  /// The muzzle: origin and forward axis of the aiming ray, spawn point of bullets.
  eng::Ref<eng::GameObject> raystartpoint;
  /// The bullet template; its child 0 is the chase camera.
  eng::Ref<eng::GameObject> Bullet;
  /// The scene's walker container, if it has one.
  eng::Ref<gameplay::characters> characters;
  /// True once the reload sound has played since the last shot.
  bool load = false;

  /// Event `Scope`: show the unscope button, raise the rifle, then `OnScoped`.
  void Scope();
  /// End of the raise: overlay on, scope button and weapon camera off, field of view `ScopeFOV`,
  /// and the reload sound once per shot.
  void OnScoped();
  /// Event `UnScope`: `OnUnScoped`.
  void UnScoped();
  /// Ends a raise under way; weapon camera on, normal field of view, rifle back to
  /// `startposition`, overlay and unscope button off, scope button on.
  void OnUnScoped();
  /// Event `Shoot`: fire (nothing at all when the ray meets nothing within 1000 m).
  void Shoot();
  /// Plays the shot sound, if the sound manager exists.
  void shootingsound();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

bool RegisterSniperEnums();

}  // namespace gameplay

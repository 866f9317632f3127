#pragma once
/// A bullet in flight. Every physics step it gets a push of forward × `BulletSpeed` × step along
/// the view direction of the main camera (read anew each step, so turning the view bends the
/// path); on solid contact it hands body and head hits to the enemy it touched and starts the
/// end-of-flight routine `unscope`, which one second of game time later restores normal time,
/// lets the walkers go on, removes the detached chase camera and destroys the bullet.
///
/// The bullet object needs the tag "Bullet", a rigid body, a solid collider and its chase camera
/// as child 0 (removed by the rifle except on head shots).
///
/// Each bullet is one shot of the level: it counts itself with the level manager when it is made
/// and tells it what it touches, for the hit rate (ingamemanager.h).
///
/// A bullet removed before its flight has ended:
/// - by the end wall after a contact has started the end of the flight: that end keeps its
///   schedule (one second of game time after the first contact) on a `BulletFlightEnd` object
///   of its own, which also keeps the chase camera still on the bullet where the bullet
///   stopped (when the end is due in that very frame, the flight simply ends there). Slow motion after a head shot therefore lasts its full second however close the
///   wall stands behind the target.
/// - any other way (the end wall before any contact, or its scene goes): the flight ends as the
///   bullet goes: normal time, walkers on, the kept chase camera removed. Without this a
///   head-shot bullet that misses would leave the game in slow motion, and a shot into the end
///   wall would leave the walkers frozen.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"

namespace gameplay {

class StopBulletFollowCamera;
class characters;
class Ingamemanager;

class Bullet : public eng::Component {
  ENGINE_COMPONENT(Bullet, eng::Component)

 public:
  /// Impulse per second of game time, in newton-seconds.
  float BulletSpeed = 100.0f;
  /// The push a killed enemy's ragdoll takes where the bullet struck, along its flight, in
  /// newton-seconds.
  float HitPush = 8.0f;
  /// The scene's chase-camera trigger, if any (found at creation).
  eng::Ref<StopBulletFollowCamera> _stopbulletcamera;
  /// The scene's walker container, if any (found at creation).
  eng::Ref<gameplay::characters> characters;

  /// The end-of-flight routine (one per qualifying contact; the first to finish destroys the
  /// bullet and with it the others).
  eng::Routine unscope();

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnDestroy() override;

  /// For whatever removes the bullet in mid-flight (the end wall), just before it does: when a
  /// contact has started the end of the flight, hands that end, with the chase camera if the
  /// bullet still carries it, to a new `BulletFlightEnd` object. Nothing otherwise.
  void HandOverFlightEnd();

 private:
  void StartUnscope();
  /// Where the bullet struck the collider of `collision` (world).
  eng::Vec3 StruckPoint(const eng::Collision& collision);
  /// Steps 2 to 4 of the end of a flight: time scale 1, physics step 0.02 s, walkers on, the
  /// kept chase camera removed.
  void EndFlight();

  /// The level manager that counts this shot, and the shot's number there (0: not counted).
  eng::Ref<Ingamemanager> level_;
  int shot_ = 0;
  /// The direction of flight before this step's contacts (a contact may turn the bullet).
  eng::Vec3 heading_{0.0f, 0.0f, 1.0f};
  /// Game time of the first contact that started `unscope`; negative before any.
  double firstContact_ = -1.0;
  /// The flight has ended, or its end was handed over.
  bool flightEnded_ = false;
};

/// The end of a flight whose bullet the end wall removed: waits out the rest of the second after
/// the bullet's first contact, then ends the flight as the bullet would have (normal time,
/// walkers on, the kept chase camera removed) and destroys itself, together with the chase
/// camera it holds as a child. When its scene goes first, the flight ends then.
class BulletFlightEnd : public eng::Component {
  ENGINE_COMPONENT(BulletFlightEnd, eng::Component)

 public:
  eng::Ref<StopBulletFollowCamera> _stopbulletcamera;
  eng::Ref<gameplay::characters> characters;

  /// Ends the flight after `seconds` of game time.
  eng::Routine Finish(double seconds);

  void OnDestroy() override;

 private:
  bool flightEnded_ = false;
};

}  // namespace gameplay

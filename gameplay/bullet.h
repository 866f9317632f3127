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
/// A bullet removed before its flight has ended (the end wall takes it, or its scene goes)
/// ends the flight as it goes: normal time, walkers on, the kept chase camera removed. Without
/// this a head-shot bullet that reaches the end wall within its second would leave the game in
/// slow motion, and a shot into the end wall would leave the walkers frozen.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"

namespace gameplay {

class StopBulletFollowCamera;
class characters;

class Bullet : public eng::Component {
  ENGINE_COMPONENT(Bullet, eng::Component)

 public:
  /// Impulse per second of game time, in newton-seconds.
  float BulletSpeed = 100.0f;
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
  void OnDestroy() override;

 private:
  /// Steps 2 to 4 of the end of a flight: time scale 1, physics step 0.02 s, walkers on, the
  /// kept chase camera removed.
  void EndFlight();

  bool flightEnded_ = false;
};

}  // namespace gameplay

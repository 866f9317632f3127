#pragma once
/// Particle bursts: billboards that fly from the object's position with a lifetime, speed,
/// size, colour and gravity. A system plays one burst (when its object comes alive, with
/// `playOnAwake`, or on Play) and, with `destroyOnFinish`, removes its object once the last
/// particle has died: effects are played by copying a template that holds one.
///
/// Particles move in world space on game time (they slow with the time scale) and are drawn by
/// every camera whose culling mask holds the object's layer.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"

namespace eng {

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem, Component)

 public:
  /// Largest burst and longest lifetime a file may give: each burst allocates its particles
  /// at once, and a system lives until its last particle dies.
  static constexpr double kMaxBurstCount = 10000;
  static constexpr double kMaxLifetimeSeconds = 600;

  /// Particles of one burst (0 .. kMaxBurstCount in files).
  int burstCount = 30;
  /// Seconds a particle lives (0 .. kMaxLifetimeSeconds in files); each one varies by up to
  /// ±lifetimeRandom (a fraction).
  float lifetime = 1.0f;
  float lifetimeRandom = 0.2f;
  /// Start speed in metres per second; varies by up to ±speedRandom (a fraction).
  float speed = 5.0f;
  float speedRandom = 0.3f;
  /// Billboard size in metres at birth and at death.
  float startSize = 0.2f;
  float endSize = 0.05f;
  Color startColor{1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  /// Multiple of 9.81 m/s² pulling particles down (0: none).
  float gravity = 1.0f;
  /// Half-angle in degrees of the cone around the object's forward axis that particles fly in
  /// (180: every direction).
  float spreadAngle = 180.0f;
  bool playOnAwake = true;
  bool destroyOnFinish = true;

  /// Starts a burst; does nothing while particles of the last burst are still alive (a system
  /// that played on awake is not doubled by a Play right after it).
  void Play();
  /// Removes every particle; a later Play starts again.
  void Clear();
  bool isPlaying() const { return !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  /// Moves the particles by `seconds`; drops the dead ones; removes the object when finished.
  void Simulate(float seconds);
  /// Size and colour of a particle now.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
  bool played_ = false;
  bool registered_ = false;
};

}  // namespace eng

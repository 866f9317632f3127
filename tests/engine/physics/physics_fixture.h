#pragma once
// A World with the physics service, object builders, and a component that records every
// contact and trigger notification it hears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace test {

/// Writes "<hook> <own object> <other object>" lines to a shared journal.
class Recorder : public eng::Component {
  ENGINE_COMPONENT(Recorder, eng::Component)

 public:
  void OnCollisionEnter(const eng::Collision& c) override;
  void OnCollisionExit(const eng::Collision& c) override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  /// Runs once in the next matching hook (then clears itself).
  std::function<void(const eng::Collision&)> onEnter;
  std::function<void(const eng::Collision&)> onExit;
  std::function<void(eng::Collider*)> onTriggerEnter;
  /// The last contact began: its point and normal.
  eng::Vec3 lastPoint{0.0f}, lastNormal{0.0f};
};

std::vector<std::string>& Heard();
/// Lines of Heard() that start with `prefix` ("Enter", "Exit", "TriggerEnter", ...).
std::vector<std::string> HeardOf(const std::string& prefix);

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();
  ~PhysicsTest() override;

  enum class Body { None, Dynamic, Kinematic };

  /// An object at `pos` with a box collider of `size` (and a rigid body unless None).
  eng::GameObject* Box(const std::string& name, eng::Vec3 pos, eng::Vec3 size,
                       Body body = Body::None, eng::GameObject* parent = nullptr);
  eng::GameObject* Sphere(const std::string& name, eng::Vec3 pos, float radius,
                          Body body = Body::None, eng::GameObject* parent = nullptr);
  eng::Rigidbody* AddBody(eng::GameObject* o, Body body);
  /// Runs physics steps of the clock's fixed step (one frame each).
  void Steps(int n);

  eng::World world;
  eng::PhysicsWorld& physics;
};

}  // namespace test

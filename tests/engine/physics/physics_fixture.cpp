/*
 * Turns the physics hooks into text that tests can compare, and builds the scenes that trigger
 * them. Each hook of a Recorder first appends its line to one process-wide journal, then runs the
 * callback waiting for it, if that hook has one. Constructing a PhysicsTest empties the journal,
 * so a test reads only its own lines.
 */
#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/type_builder.h"

namespace test {

ENGINE_REGISTER(Recorder)
void Recorder::Reflect(eng::TypeBuilder<Recorder>&) {}

std::vector<std::string>& Heard() {
  static std::vector<std::string> lines;
  return lines;
}

std::vector<std::string> HeardOf(const std::string& prefix) {
  std::vector<std::string> out;
  // The added space makes the prefix match whole words, and only at the start: "Enter" finds
  // "Enter A B" but not "TriggerEnter A B".
  for (const auto& l : Heard())
    if (l.rfind(prefix + " ", 0) == 0) out.push_back(l);
  return out;
}

namespace {
std::string NameOf(const eng::GameObject* o) {
  return o ? o->name() : "<none>";
}
}  // namespace

void Recorder::OnCollisionEnter(const eng::Collision& c) {
  Heard().push_back("Enter " + name() + " " + NameOf(c.gameObject));
  lastPoint = c.point;
  lastNormal = c.normal;
  if (onEnter) {
    // Emptied before the call, so the callback may set a new onEnter for the next contact without
    // it being wiped afterwards.
    auto f = std::move(onEnter);
    onEnter = nullptr;
    f(c);
  }
}

void Recorder::OnCollisionExit(const eng::Collision& c) {
  Heard().push_back("Exit " + name() + " " + NameOf(c.gameObject));
  if (onExit) {
    auto f = std::move(onExit);
    onExit = nullptr;
    f(c);
  }
}

void Recorder::OnTriggerEnter(eng::Collider* other) {
  Heard().push_back("TriggerEnter " + name() + " " + NameOf(other->gameObject()));
  if (onTriggerEnter) {
    auto f = std::move(onTriggerEnter);
    onTriggerEnter = nullptr;
    f(other);
  }
}

void Recorder::OnTriggerExit(eng::Collider* other) {
  Heard().push_back("TriggerExit " + name() + " " + NameOf(other->gameObject()));
}

PhysicsTest::PhysicsTest()
    : world({SCOPESHOT_FIXTURES, 3}), physics(world.AddService<eng::PhysicsWorld>()) {
  Heard().clear();
  eng::log::SetEchoToStderr(false);
}

PhysicsTest::~PhysicsTest() {
  eng::log::SetEchoToStderr(true);
}

eng::Rigidbody* PhysicsTest::AddBody(eng::GameObject* o, Body body) {
  if (body == Body::None) return nullptr;
  auto* rb = o->AddComponent<eng::Rigidbody>();
  if (body == Body::Kinematic) rb->SetKinematic(true);
  return rb;
}

eng::GameObject* PhysicsTest::Box(const std::string& name, eng::Vec3 pos, eng::Vec3 size, Body body,
                                  eng::GameObject* parent) {
  eng::GameObject* o = world.CreateObject(name, parent);
  o->transform().SetPosition(pos);
  o->AddComponent<eng::BoxCollider>()->SetSize(size);
  AddBody(o, body);
  return o;
}

eng::GameObject* PhysicsTest::Sphere(const std::string& name, eng::Vec3 pos, float radius,
                                     Body body, eng::GameObject* parent) {
  eng::GameObject* o = world.CreateObject(name, parent);
  o->transform().SetPosition(pos);
  o->AddComponent<eng::SphereCollider>()->SetRadius(radius);
  AddBody(o, body);
  return o;
}

void PhysicsTest::Steps(int n) {
  // Undoes the time scale: at scale 0.5 a 0.02 s step needs a 0.04 s frame. The floor avoids
  // dividing by zero.
  const double step = world.time().fixedDeltaTime() / std::max(world.time().timeScale(), 1e-3f);
  world.RunFrames(n, step);
}

}  // namespace test

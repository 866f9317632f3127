#pragma once
// A test component that writes every hook it receives to a journal, plus small behaviours that
// scene files switch on through fields.

#include <string>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace test {

/// Hook lines in the order they ran: "Awake Root", "Start Child", ...
std::vector<std::string>& Journal();
/// The journal lines that start with `prefix`.
std::vector<std::string> JournalOf(const std::string& prefix);

class Probe : public eng::Component {
  ENGINE_COMPONENT(Probe, eng::Component)

 public:
  // Behaviours set by files.
  eng::Ref<eng::GameObject> deactivateInAwake;  // SetActive(false) on it in Awake
  std::string loadSceneInAwake;                 // LoadScene(name) in Awake
  bool countInAwake = false;                    // journal "count N" of live probes in Awake
  eng::Ref<eng::GameObject> other;              // a reference for copy tests
  eng::Ref<Probe> peer;
  float speed = 1;
  int fixedSteps = 0;

  void Say(std::string text);
  void SetSpeed(float s) { speed = s; }

  void Awake() override;
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { ++fixedSteps; }
  void Update() override { Log("Update"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const std::string& hook);
};

/// A component with an event list, as a button would have.
class Clicker : public eng::Component {
  ENGINE_COMPONENT(Clicker, eng::Component)

 public:
  eng::EventList onClick;
};

}  // namespace test

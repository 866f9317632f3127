/*
 * Keeps one journal for the whole process, into which probes write their hooks and calls, and
 * registers the fields and methods of the two test components by name. Tests read the journal
 * whole or by prefix.
 */
#include "tests/engine/core/probe.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace test {

std::vector<std::string>& Journal() {
  // Lives until the process ends, so lines of an earlier test remain until someone clears them.
  static std::vector<std::string> j;
  return j;
}

std::vector<std::string> JournalOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : Journal())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

ENGINE_REGISTER(Probe)
void Probe::Reflect(eng::TypeBuilder<Probe>& t) {
  t.Field("deactivateInAwake", &Probe::deactivateInAwake)
      .Field("loadSceneInAwake", &Probe::loadSceneInAwake)
      .Field("countInAwake", &Probe::countInAwake)
      .Field("other", &Probe::other)
      .Field("peer", &Probe::peer)
      .Field("speed", &Probe::speed)
      .Method("Say", &Probe::Say)
      .Method("SetSpeed", &Probe::SetSpeed);
}

ENGINE_REGISTER(Clicker)
void Clicker::Reflect(eng::TypeBuilder<Clicker>& t) {
  t.Field("onClick", &Clicker::onClick);
}

void Probe::Log(const std::string& hook) {
  Journal().push_back(hook + " " + gameObject()->name());
}

void Probe::Say(std::string text) {
  Journal().push_back("Say " + text + " " + name());
}

// The hook line goes in first, ahead of lines that the steps below may cause. The count includes
// inactive objects, and an unset reference or an empty scene name skips its step.
void Probe::Awake() {
  Log("Awake");
  if (countInAwake)
    Journal().push_back("count " + std::to_string(world().FindObjectsOfType<Probe>(true).size()));
  if (auto* o = deactivateInAwake.get()) o->SetActive(false);
  if (!loadSceneInAwake.empty()) world().LoadScene(loadSceneInAwake);
}

}  // namespace test

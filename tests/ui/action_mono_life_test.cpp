// ActionMonoLife: each lifecycle moment runs its own list, and only that one.

#include "ui/action_mono_life.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"

namespace {

// Fills the five event lists of one component with listeners that append a word to a shared
// string, then toggles, runs and destroys the object. Comparing the whole string after each stage
// catches a missing, repeated or misordered moment.
TEST(ActionMonoLife, EachMomentRunsItsOwnList) {
  eng::World world;
  std::string log;
  eng::GameObject* o = world.CreateObject("Life");
  o->SetActive(false);  // so that the lists are filled before its Awake
  auto* life = o->AddComponent<ui::ActionMonoLife>();
  const struct {
    eng::EventList ui::ActionMonoLife::*list;
    const char* name;
  } lists[] = {{&ui::ActionMonoLife::awakeEvent, "awake"},
               {&ui::ActionMonoLife::enableEvent, "enable"},
               {&ui::ActionMonoLife::startEvent, "start"},
               {&ui::ActionMonoLife::disableEvent, "disable"},
               {&ui::ActionMonoLife::destroyEvent, "destroy"}};
  for (const auto& l : lists)
    (life->*l.list).AddListener([&log, name = l.name] { log += std::string(name) + " "; });

  o->SetActive(true);
  EXPECT_EQ(log, "awake enable ");
  world.RunFrames(2);
  EXPECT_EQ(log, "awake enable start ");
  // Off and on again adds only "disable enable": awake and start have run once and must not
  // repeat.
  o->SetActive(false);
  o->SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(log, "awake enable start disable enable ");
  // The object is active here, so its end logs a disable before the destroy.
  eng::Destroy(o);
  world.RunFrames(1);
  EXPECT_EQ(log, "awake enable start disable enable disable destroy ");
}

}  // namespace

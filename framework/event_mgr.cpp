/*
 * Supplies the hub's non-template parts: the names of the event ids, the table its templates
 * search on each add, remove and call, and the exception for a mismatched handler signature.
 */
#include "framework/event_mgr.h"

#include "engine/core/reflect.h"
#include "framework/per_world.h"

namespace fw {

namespace {
// Only the initializer's side effect matters: it registers the names during static initialization.
// The list is written by hand, so a new enumerator needs its own entry here.
[[maybe_unused]] const bool kEventIdNames = eng::RegisterEnum<EventIDEnum>(
    "EventIDEnum", {{"TransportStart", EventIDEnum::TransportStart},
                    {"BeforeScenarioUnLoad", EventIDEnum::BeforeScenarioUnLoad},
                    {"AfterScenarioUnLoad", EventIDEnum::AfterScenarioUnLoad},
                    {"BeforeScenarioLoad", EventIDEnum::BeforeScenarioLoad},
                    {"AfterScenarioLoad", EventIDEnum::AfterScenarioLoad},
                    {"InventoryOperation", EventIDEnum::InventoryOperation},
                    {"TimeYearChange", EventIDEnum::TimeYearChange},
                    {"TimeSeasonChange", EventIDEnum::TimeSeasonChange},
                    {"TimeMonthChange", EventIDEnum::TimeMonthChange},
                    {"TimeWeekChange", EventIDEnum::TimeWeekChange},
                    {"TimeDayChange", EventIDEnum::TimeDayChange},
                    {"TimeHourChange", EventIDEnum::TimeHourChange},
                    {"TimeMinuteChange", EventIDEnum::TimeMinuteChange},
                    {"TimeSecondChange", EventIDEnum::TimeSecondChange},
                    {"TimePause", EventIDEnum::TimePause},
                    {"TimeResume", EventIDEnum::TimeResume},
                    {"Shoot", EventIDEnum::Shoot},
                    {"Scope", EventIDEnum::Scope},
                    {"UnScope", EventIDEnum::UnScope}});
}  // namespace

EventMgr::Table& EventMgr::Dict() {
  // Built on first use, so callers don't depend on static initialization order. The World's table
  // is looked up on each call, so don't keep the reference across a change of World.
  static PerWorld<Table> table;
  return *table;
}

// Reached from View when its dynamic_cast fails, before any list is touched: with Shoot first
// registered without argument, CallEvent<int> on Shoot ends here.
void EventMgr::ThrowWrongForm(EventIDEnum id) {
  throw std::logic_error("EventMgr: event " + eng::EnumName(id) +
                         " is registered with handlers of another signature");
}

}  // namespace fw

/*
 * Checks how the event hub adds, removes and raises handlers, by letting small listener objects
 * write to a shared trace. A test registers listener operations under an id, raises it and
 * compares the trace, whose order shows which handlers ran and when. Raise clears the trace before
 * it dispatches; tests that pass a value or expect an exception call the hub directly and clear
 * the trace themselves. Handlers are often built afresh for removal, so much of this rests on two
 * handlers comparing equal when they name the same object and operation.
 */
#include "framework/event_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The hub is process-wide: every test below uses ids of its own.

namespace {

using fw::EventAction;
using fw::EventIDEnum;
using fw::EventMgr;

std::vector<std::string> gTrace;

struct Listener : eng::Tracked {
  explicit Listener(std::string n) : name(std::move(n)) {}
  void Run() { gTrace.push_back(name); }
  void Other() { gTrace.push_back(name + ".Other"); }
  void Fail() {
    // Traced before the throw, so the trace shows that the handler was reached.
    gTrace.push_back(name + " fails");
    throw std::runtime_error("handler failed");
  }
  void Take(int v) { gTrace.push_back(name + " " + std::to_string(v)); }
  void TakeText(const std::string& t) { gTrace.push_back(name + " " + t); }

  // Handlers that change the list of the id being raised.
  void RemoveOther() {
    gTrace.push_back(name + " removes");
    // The handler is built anew here and matches the registered one by equality. The test must set
    // both id and other before this can run.
    EventMgr::RemoveHandler(id, {other, &Listener::Run});
  }
  void AddOther() {
    gTrace.push_back(name + " adds");
    EventMgr::AddHandler(id, {other, &Listener::Run});
  }
  // Only a placeholder: a test using RemoveOther or AddOther sets this to the id it raises.
  EventIDEnum id = EventIDEnum::TransportStart;
  Listener* other = nullptr;

  std::string name;
};

// Looks at the key alone, so an id whose handlers have all been removed still counts as present.
// count does not insert, so asking leaves the dictionary unchanged.
bool HasEntry(EventIDEnum id) {
  return EventMgr::eventHandlerDict().count(id) == 1;
}

// Raises the form without a value and returns a copy of the trace, which later raises cannot
// alter.
std::vector<std::string> Raise(EventIDEnum id) {
  gTrace.clear();
  EventMgr::CallEvent(id);
  return gTrace;
}

using Trace = std::vector<std::string>;

TEST(EventMgrTest, UnregisteredIdRaiseAndRemoveDoNothingAndMakeNoEntry) {
  Listener a("A");
  EXPECT_NO_THROW(EventMgr::CallEvent(EventIDEnum::TimeYearChange));
  // With nothing registered no form is fixed yet, so raising the same id with and without a value
  // is accepted.
  EXPECT_NO_THROW(EventMgr::CallEvent<int>(EventIDEnum::TimeYearChange, 3));
  EXPECT_NO_THROW(EventMgr::RemoveHandler(EventIDEnum::TimeSeasonChange, {&a, &Listener::Run}));
  EXPECT_FALSE(HasEntry(EventIDEnum::TimeYearChange));
  EXPECT_FALSE(HasEntry(EventIDEnum::TimeSeasonChange));
}

TEST(EventMgrTest, SameHandlerAddedTwiceRunsTwiceAndRemovingTakesOneOut) {
  Listener a("A");
  EventMgr::AddHandler(EventIDEnum::Shoot, {&a, &Listener::Run});
  EventMgr::AddHandler(EventIDEnum::Shoot, {&a, &Listener::Run});
  EXPECT_EQ(Raise(EventIDEnum::Shoot), (Trace{"A", "A"}));
  EventMgr::RemoveHandler(EventIDEnum::Shoot, {&a, &Listener::Run});
  EXPECT_EQ(Raise(EventIDEnum::Shoot), (Trace{"A"}));
  EventMgr::RemoveHandler(EventIDEnum::Shoot, {&a, &Listener::Run});
  EXPECT_EQ(Raise(EventIDEnum::Shoot), Trace{});
}

TEST(EventMgrTest, HandlersRunInRegistrationOrder) {
  Listener a("A"), b("B"), c("C");
  // Neither alphabetical nor in order of declaration, so B, A, C can only come from the order of
  // registration.
  for (Listener* l : {&b, &a, &c}) EventMgr::AddHandler(EventIDEnum::Scope, {l, &Listener::Run});
  EXPECT_EQ(Raise(EventIDEnum::Scope), (Trace{"B", "A", "C"}));
  for (Listener* l : {&a, &b, &c}) EventMgr::RemoveHandler(EventIDEnum::Scope, {l, &Listener::Run});
  EXPECT_EQ(Raise(EventIDEnum::Scope), Trace{});
}

TEST(EventMgrTest, RemovingTakesOutTheLastAddedEqualOccurrence) {
  Listener a("A"), b("B");
  const auto id = EventIDEnum::TimeMonthChange;
  EventMgr::AddHandler(id, {&a, &Listener::Run});
  EventMgr::AddHandler(id, {&b, &Listener::Run});
  EventMgr::AddHandler(id, {&a, &Listener::Run});
  // The list is A, B, A. Taking out the last A leaves A, B; taking out the first would leave B, A.
  EventMgr::RemoveHandler(id, {&a, &Listener::Run});
  EXPECT_EQ(Raise(id), (Trace{"A", "B"}));
}

TEST(EventMgrTest, HandlerMadeAgainFromSameObjectAndOperationIsEqual) {
  Listener a("A"), b("B");
  const auto id = EventIDEnum::UnScope;
  EventMgr::AddHandler(id, {&a, &Listener::Run});
  // Same operation on another object, another operation on the same object: not equal.
  EventMgr::RemoveHandler(id, {&b, &Listener::Run});
  EventMgr::RemoveHandler(id, {&a, &Listener::Other});
  EventMgr::RemoveHandler(id, EventAction<>::Bind(&a, [] {}));
  EXPECT_EQ(Raise(id), (Trace{"A"}));
  EventMgr::RemoveHandler(id, EventAction<>(&a, &Listener::Run));
  EXPECT_EQ(Raise(id), Trace{});

  // An inherited operation names the same handler through the derived or the base pointer.
  struct Derived : Listener {
    using Listener::Listener;
  } d("D");
  // Run is declared in Listener, so &Derived::Run already has the type of a Listener member
  // pointer; the object pointers are what differ between the add and the remove.
  EventMgr::AddHandler(id, {&d, &Derived::Run});
  EventMgr::RemoveHandler(id, {static_cast<Listener*>(&d), &Listener::Run});
  EXPECT_EQ(Raise(id), Trace{});

  // A bound callable is removed by the value that was added.
  auto bound = EventAction<>::Bind(&a, [] { gTrace.push_back("bound"); });
  EventMgr::AddHandler(id, bound);
  // Each lambda expression has its own type even when the text is the same, so this value is not
  // equal to bound and removes nothing.
  EventMgr::RemoveHandler(id, EventAction<>::Bind(&a, [] { gTrace.push_back("bound"); }));
  EXPECT_EQ(Raise(id), (Trace{"bound"}));
  EventMgr::RemoveHandler(id, bound);
  EXPECT_EQ(Raise(id), Trace{});
}

TEST(EventMgrTest, EmptiedEntryStaysAndLaterAddAppendsToIt) {
  Listener a("A");
  const auto id = EventIDEnum::TimeWeekChange;
  EventMgr::AddHandler(id, {&a, &Listener::Run});
  // Empties the list but leaves the key, unlike removal from an id that was never registered,
  // which makes no entry.
  EventMgr::RemoveHandler(id, {&a, &Listener::Run});
  EXPECT_TRUE(HasEntry(id));
  EXPECT_EQ(Raise(id), Trace{});
  EventMgr::AddHandler(id, {&a, &Listener::Other});
  EXPECT_EQ(Raise(id), (Trace{"A.Other"}));
  EventMgr::RemoveHandler(id, {&a, &Listener::Other});
}

TEST(EventMgrTest, RaisingRunsASnapshot) {
  const auto id = EventIDEnum::TimeDayChange;
  Listener remover("R"), victim("V"), adder("Add"), late("L");
  // Both handlers must change the list of the very id being raised, or the snapshot would not be
  // tested.
  remover.id = adder.id = id;
  remover.other = &victim;
  adder.other = &late;
  EventMgr::AddHandler(id, {&remover, &Listener::RemoveOther});
  EventMgr::AddHandler(id, {&victim, &Listener::Run});
  EventMgr::AddHandler(id, {&adder, &Listener::AddOther});
  // The removed handler still runs in this dispatch; the added one waits for the next.
  EXPECT_EQ(Raise(id), (Trace{"R removes", "V", "Add adds"}));
  // The first raise left R, Add, L. Now R finds no V to remove, and Add appends a second L that
  // this dispatch does not run.
  EXPECT_EQ(Raise(id), (Trace{"R removes", "Add adds", "L"}));
  EventMgr::RemoveHandler(id, {&remover, &Listener::RemoveOther});
  EventMgr::RemoveHandler(id, {&adder, &Listener::AddOther});
  // Each of the two raises added late once, so it takes two removals to empty the list.
  EventMgr::RemoveHandler(id, {&late, &Listener::Run});
  EventMgr::RemoveHandler(id, {&late, &Listener::Run});
  EXPECT_EQ(Raise(id), Trace{});
}

TEST(EventMgrTest, MissingHandlerIsRejectedWithItsMessage) {
  const auto id = EventIDEnum::TimeHourChange;
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  Listener* none = nullptr;
  const Case cases[] = {
      {"add empty", [] { EventMgr::AddHandler(id, EventAction<>()); }, "要添加的事件是空的"},
      {"add null object",
       [none] {
         EventMgr::AddHandler(id, {none, &Listener::Run});
       },
       "要添加的事件是空的"},
      {"add generic", [] { EventMgr::AddHandler(id, EventAction<int>()); }, "要添加的事件是空的"},
      {"remove empty", [] { EventMgr::RemoveHandler(id, nullptr); }, "要移除的事件是空的"},
      {"remove generic", [] { EventMgr::RemoveHandler(id, EventAction<int>()); },
       "要移除的事件是空的"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Caught by hand because the message is compared as well as the type. ADD_FAILURE records the
    // failure without leaving the loop, so the remaining cases still run.
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The cases share one id, so this also shows that a rejected call leaves nothing behind for
    // the next case.
    EXPECT_FALSE(HasEntry(id));
  }
}

TEST(EventMgrTest, OtherFormThanTheFirstRegistrationFailsAndChangesNothing) {
  Listener a("A");
  const auto plain = EventIDEnum::TimeMinuteChange;
  EventMgr::AddHandler(plain, {&a, &Listener::Run});
  // The first registration fixed this id to handlers without a value, so adding, removing and
  // raising with an int all fail.
  EXPECT_THROW(EventMgr::AddHandler<int>(plain, {&a, &Listener::Take}), std::logic_error);
  EXPECT_THROW(EventMgr::RemoveHandler<int>(plain, {&a, &Listener::Take}), std::logic_error);
  EXPECT_THROW(EventMgr::CallEvent<int>(plain, 1), std::logic_error);
  // A still runs exactly once, so the failed calls neither added a handler nor removed one.
  EXPECT_EQ(Raise(plain), (Trace{"A"}));

  const auto typed = EventIDEnum::TimeSecondChange;
  EventMgr::AddHandler<int>(typed, {&a, &Listener::Take});
  EXPECT_THROW(EventMgr::AddHandler(typed, {&a, &Listener::Run}), std::logic_error);
  EXPECT_THROW(EventMgr::CallEvent(typed), std::logic_error);
  // Two forms that both carry a value still differ when the value type does: int was registered
  // first, so const std::string& is refused.
  EXPECT_THROW(EventMgr::AddHandler<const std::string&>(typed, {&a, &Listener::TakeText}),
               std::logic_error);
  gTrace.clear();
  EventMgr::CallEvent<int>(typed, 5);
  EXPECT_EQ(gTrace, (Trace{"A 5"}));
}

TEST(EventMgrTest, GenericFormPassesTheValueToEveryHandler) {
  Listener a("A"), b("B");
  const auto id = EventIDEnum::InventoryOperation;
  EventMgr::AddHandler<const std::string&>(id, {&a, &Listener::TakeText});
  EventMgr::AddHandler<const std::string&>(id, {&b, &Listener::TakeText});
  gTrace.clear();
  // The literal becomes a temporary string that lives until this call ends. Handlers may read it
  // during the dispatch but must copy what they keep, as TakeText does.
  EventMgr::CallEvent<const std::string&>(id, "sold");
  EXPECT_EQ(gTrace, (Trace{"A sold", "B sold"}));
  EventMgr::RemoveHandler<const std::string&>(id, {&a, &Listener::TakeText});
  gTrace.clear();
  EventMgr::CallEvent<const std::string&>(id, "bought");
  EXPECT_EQ(gTrace, (Trace{"B bought"}));
}

TEST(EventMgrTest, FailingHandlerEndsTheDispatchAndReachesTheCaller) {
  Listener a("A"), b("B"), c("C");
  const auto id = EventIDEnum::TimePause;
  EventMgr::AddHandler(id, {&a, &Listener::Run});
  EventMgr::AddHandler(id, {&b, &Listener::Fail});
  EventMgr::AddHandler(id, {&c, &Listener::Run});
  gTrace.clear();
  // The exception passes through CallEvent to the caller, and C, registered after the failing
  // handler, is not reached.
  EXPECT_THROW(EventMgr::CallEvent(id), std::runtime_error);
  EXPECT_EQ(gTrace, (Trace{"A", "B fails"}));
  EventMgr::RemoveHandler(id, {&b, &Listener::Fail});
  // The aborted dispatch left the registrations alone: with B removed, A and C both run.
  EXPECT_EQ(Raise(id), (Trace{"A", "C"}));
}

TEST(EventMgrTest, HandlerOfAGoneObjectIsSkippedAndStillRemovable) {
  const auto id = EventIDEnum::TimeResume;
  auto gone = std::make_unique<Listener>("Gone");
  Listener* raw = gone.get();
  Listener stays("S");
  EventMgr::AddHandler(id, {raw, &Listener::Run});
  EventMgr::AddHandler(id, {&stays, &Listener::Run});
  // Made while the object still exists, because after the reset raw points to a destroyed listener
  // and must not be used to build a handler.
  const EventAction<> madeBefore(raw, &Listener::Run);
  gone.reset();
  // S is registered after the gone listener, so its line shows that the dispatch skips the dead
  // handler and carries on.
  EXPECT_EQ(Raise(id), (Trace{"S"}));
  // A handler kept from before still names the same registration.
  EventMgr::RemoveHandler(id, madeBefore);
  EventMgr::RemoveHandler(id, {&stays, &Listener::Run});
  EXPECT_EQ(Raise(id), Trace{});
}

}  // namespace

// Scoped connections and the lists that hand them out.

#include "engine/core/connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using List = eng::ListenerList<std::function<void()>>;

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

TEST(Connection, TheEntryStaysExactlyAsLongAsItsConnection) {
  List list;
  std::vector<std::string> log;
  eng::Connection a = list.Add([&] { log.push_back("a"); });
  {
    eng::Connection scoped = list.Add([&] { log.push_back("scoped"); });
    list.Call();
  }
  list.Call();
  EXPECT_EQ(Join(log), "a scoped a");

  // Moving hands the registration over; the emptied source ends nothing when it goes.
  eng::Connection moved = std::move(a);
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(moved.connected());
  a = eng::Connection();
  log.clear();
  list.Call();
  EXPECT_EQ(Join(log), "a");

  // Assigning over a live connection ends the entry it held.
  moved = list.Add([&] { log.push_back("b"); });
  log.clear();
  list.Call();
  EXPECT_EQ(Join(log), "b");
  moved.Disconnect();
  EXPECT_FALSE(moved.connected());
  EXPECT_TRUE(list.empty());
}

TEST(Connection, OutlivingItsListIsHarmless) {
  auto list = std::make_unique<List>();
  eng::Connection kept = list->Add([] {});
  eng::Connection other = list->Add([] {});
  list.reset();
  EXPECT_FALSE(kept.connected());
  kept.Disconnect();
  EXPECT_FALSE(kept.connected());
  // `other` ends at the end of the test with no list behind it.
}

// Three listeners a, b, c; b acts on the list in the middle of a call, and logs its own name
// (a captured string) only after acting, so that its closure must still be alive then.
struct Listeners {
  std::unique_ptr<List> list = std::make_unique<List>();
  std::vector<std::string> log;
  eng::Connection a, b, c, d;
  bool acted = false;
  eng::Connection Logging(std::string name) {
    return list->Add([this, name] { log.push_back(name); });
  }
};

TEST(Connection, ListenersChangingTheListWhileItIsCalled) {
  struct Case {
    const char* name;
    std::function<void(Listeners&)> act;  // what b does, in the first call only
    const char* first;                    // the log of the first call
    const char* second;                   // and of the next one (if the list is still there)
  };
  const Case cases[] = {
      {"b disconnects itself", [](Listeners& l) { l.b.Disconnect(); }, "a b c", "a c"},
      {"b disconnects a later one", [](Listeners& l) { l.c.Disconnect(); }, "a b", "a b"},
      {"b disconnects an earlier one", [](Listeners& l) { l.a.Disconnect(); }, "a b c", "b c"},
      {"b adds one", [](Listeners& l) { l.d = l.Logging("d"); }, "a b c", "a b c d"},
      {"b calls the list again", [](Listeners& l) { l.list->Call(); }, "a a b c b c", "a b c"},
      {"b adds one and disconnects it in a nested call",
       [](Listeners& l) {
         l.d = l.Logging("d");
         l.list->Call();
         l.d.Disconnect();
       },
       "a a b c b c", "a b c"},
      {"b destroys the list", [](Listeners& l) { l.list.reset(); }, "a b", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Listeners l;
    l.a = l.Logging("a");
    l.b = l.list->Add([&l, &k, name = std::string("b")] {
      if (!l.acted) {
        l.acted = true;
        k.act(l);
      }
      l.log.push_back(name);
    });
    l.c = l.Logging("c");
    l.list->Call();
    EXPECT_EQ(Join(l.log), k.first);
    if (!k.second) {
      EXPECT_FALSE(l.a.connected());
      continue;
    }
    l.log.clear();
    l.list->Call();
    EXPECT_EQ(Join(l.log), k.second);
  }
}

}  // namespace

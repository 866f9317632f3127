// Service lookups while the World destroys its services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

// Interfaces placed second among the bases, so that an interface entry points into the
// middle of its service, not at its start.
struct Shape {
  virtual ~Shape() = default;
  virtual int Sides() const = 0;
};
struct Named {
  virtual ~Named() = default;
  virtual std::string Name() const = 0;
};

// Outlives every World, so destructors can still write to it and the test can read it afterwards.
// The test clears it first, since lines would otherwise carry over.
std::vector<std::string>& Gone() {
  static std::vector<std::string> gone;
  return gone;
}

struct Early final : eng::Service {
  ~Early() override { Gone().push_back("Early"); }
};
struct Square final : eng::Service, Shape {
  ~Square() override { Gone().push_back("Square"); }
  int Sides() const override { return 4; }
};
struct Late final : eng::Service, Named {
  ~Late() override { Gone().push_back("Late"); }
  std::string Name() const override { return "late"; }
};

/// What a service saw in its destructor.
struct Seen {
  eng::Service* early = nullptr;
  // Holds a copied number rather than the Shape pointer, because the checks run when the Square no
  // longer exists.
  int shapeSides = 0;  // 0: no Shape found
  eng::Service* late = nullptr;
  Named* named = nullptr;
  eng::Service* self = nullptr;
};

// Does its lookups from its own destructor, while the World is part way through destroying its
// services. It keeps references, so both the World and the Seen must still exist at that moment.
struct Looker final : eng::Service {
  Looker(eng::World& w, Seen& s) : world(w), seen(s) {}
  ~Looker() override {
    Gone().push_back("Looker");
    seen.early = world.service<Early>();
    if (const Shape* shape = world.service<Shape>()) seen.shapeSides = shape->Sides();
    seen.late = world.service<Late>();
    seen.named = world.service<Named>();
    seen.self = world.service<Looker>();
  }
  eng::World& world;
  Seen& seen;
};

TEST(ServiceTeardown, ADestructorFindsEarlierServicesAliveAndLaterOnesAbsent) {
  Gone().clear();
  Seen seen;
  Early* early = nullptr;
  {
    // The inner block ends the World before the checks, while seen, declared outside, keeps the
    // results.
    eng::World world;
    early = &world.AddService<Early>();
    Square& square = world.AddService<Square>();
    world.ExposeAs<Shape>(square);
    // Added between Square and Late on purpose: destruction runs in reverse, so Late is already
    // gone when Looker looks, while Square and Early are still alive.
    world.AddService<Looker>(world, seen);
    Late& late = world.AddService<Late>();
    world.ExposeAs<Named>(late);
    // The cast moves the pointer to the Named part of Late, which is the address the interface
    // entry has to give back.
    ASSERT_EQ(world.service<Named>(), static_cast<Named*>(&late));
    ASSERT_EQ(world.service<Shape>()->Sides(), 4);
  }
  EXPECT_EQ(seen.early, early);
  EXPECT_EQ(seen.shapeSides, 4) << "an earlier service behind an interface is still there";
  EXPECT_EQ(seen.late, nullptr);
  EXPECT_EQ(seen.named, nullptr) << "the interface entry of a destroyed service is gone too";
  EXPECT_EQ(seen.self, nullptr);
  EXPECT_EQ(Gone(), (std::vector<std::string>{"Late", "Looker", "Square", "Early"}));
}

}  // namespace

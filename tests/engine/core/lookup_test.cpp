// Lookups by type (FindObjectOfType, FindObjectsOfType) and type checks (Cast): after every
// change of the scene they answer exactly what a walk of the loaded scenes answers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "tests/engine/core/probe.h"

using test::Probe;

namespace {

// A registered type derived from Probe, and an unregistered interface beside it.
struct Marker {
  virtual ~Marker() = default;
};
class SubProbe : public Probe, public Marker {
  ENGINE_COMPONENT(SubProbe, Probe)
};
class Other : public eng::Component {
  ENGINE_COMPONENT(Other, eng::Component)
};

}  // namespace

ENGINE_REGISTER(SubProbe)
void SubProbe::Reflect(eng::TypeBuilder<SubProbe>&) {}
ENGINE_REGISTER(Other)
void Other::Reflect(eng::TypeBuilder<Other>&) {}

namespace {

// The answer of a plain walk: each loaded root depth first, own components before children's.
template <class T>
std::vector<T*> Walk(const eng::World& world, bool includeInactive) {
  std::vector<T*> out;
  for (eng::GameObject* root : world.LoadedRoots())
    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
void ExpectSameAsWalk(const eng::World& world, const std::string& step) {
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(step + (inactive ? " (inactive too)" : ""));
    const std::vector<T*> walk = Walk<T>(world, inactive);
    EXPECT_EQ(world.FindObjectsOfType<T>(inactive), walk);
    EXPECT_EQ(world.FindObjectOfType<T>(inactive), walk.empty() ? nullptr : walk.front());
  }
}

class LookupTest : public ::testing::Test {
 protected:
  LookupTest() : world({SCOPESHOT_FIXTURES, 7}) {
    eng::log::SetEchoToStderr(false);
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  ~LookupTest() override { eng::log::SetEchoToStderr(true); }
  void Check(const std::string& step) {
    ExpectSameAsWalk<Probe>(world, step);
    ExpectSameAsWalk<SubProbe>(world, step);
    ExpectSameAsWalk<Other>(world, step);
  }
  eng::World world;
};

TEST_F(LookupTest, AnswersLikeTheWalkThroughActivationDestructionAndSceneSwitches) {
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Target")));  // "Arrived" with a Probe
  Check("loaded");

  // Made in an order that differs from the order of the walk.
  eng::GameObject* a = world.CreateObject("A");
  eng::GameObject* b = world.CreateObject("B");
  auto* sub = b->AddComponent<SubProbe>();
  eng::GameObject* a1 = world.CreateObject("A1", a);
  a1->AddComponent<Probe>();
  a->AddComponent<Other>();
  Check("made");
  EXPECT_EQ(world.FindObjectOfType<SubProbe>(), sub);

  // Only one Other: found through the index alone, and it follows its object's state.
  a->SetActive(false);
  Check("parent off");
  a->SetActive(true);
  a1->SetActive(false);
  Check("child off");
  a1->SetActive(true);
  b->GetComponent<SubProbe>()->SetEnabled(false);  // a disabled component is still found
  Check("component disabled");

  eng::GameObject* arrived = world.Find("Arrived");
  ASSERT_NE(arrived, nullptr);
  eng::Destroy(arrived->GetComponent<Probe>());
  Check("component doomed");
  eng::Destroy(a);  // doomed with its child, freed at the end of the frame
  Check("object doomed");
  world.Frame(1.0 / 60);
  Check("freed");

  // Survivors stay visible after a switch; the old scene's objects are gone.
  eng::GameObject* keep = world.CreateObject("Keep");
  keep->AddComponent<Other>();
  world.DontDestroyOnLoad(keep);
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Target")));
  Check("switched");
  ASSERT_NE(world.FindObjectOfType<Other>(), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Other>()->gameObject()->name(), "Keep");

  eng::DestroyImmediate(world.Find("Arrived"));
  Check("destroyed at once");
}

TEST_F(LookupTest, TemplatesAndScenesStillBeingBuiltAreNotFound) {
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Target")));
  eng::GameObject* gun = world.LoadTemplate("Templates/Gun");
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gun->GetComponentInChildren<Probe>(true), nullptr) << "the fixture holds a Probe";
  Check("template loaded");

  // The background load is held back: its scene exists but is not loaded yet.
  auto op = world.LoadSceneAsync("Lifecycle");
  ASSERT_NE(op, nullptr);
  op->allowSceneActivation = false;
  world.RunFrames(3);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  Check("built, held back");
  op->allowSceneActivation = true;
  world.RunFrames(2);
  EXPECT_TRUE(op->isDone);
  Check("activated");
}

TEST_F(LookupTest, HooksThatChangeTheSceneSeeTheChange) {
  // A Probe's Awake counts the live probes through the lookup: each copy sees itself and the
  // ones before it, whatever the index held when the copy began.
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Target")));
  eng::GameObject* arrived = world.Find("Arrived");
  arrived->GetComponent<Probe>()->countInAwake = true;
  test::Journal().clear();
  for (int i = 0; i < 3; ++i) world.Instantiate(arrived);
  std::vector<std::string> counts;
  for (const auto& line : test::Journal())
    if (line.rfind("count", 0) == 0) counts.push_back(line);
  EXPECT_EQ(counts, (std::vector<std::string>{"count 2", "count 3", "count 4"}));
  Check("copied");
}

TEST(TypeCast, RegisteredTypesAndInterfacesAnswerLikeDynamicCast) {
  eng::World world;
  eng::GameObject* o = world.CreateObject("O");
  eng::Component* sub = o->AddComponent<SubProbe>();
  eng::Component* probe = o->AddComponent<Probe>();
  eng::Component* other = o->AddComponent<Other>();
  for (eng::Component* c : {sub, probe, other}) {
    SCOPED_TRACE(c->typeInfo().name);
    EXPECT_EQ(eng::Cast<Probe>(c), dynamic_cast<Probe*>(c));
    EXPECT_EQ(eng::Cast<SubProbe>(c), dynamic_cast<SubProbe*>(c));
    EXPECT_EQ(eng::Cast<Other>(c), dynamic_cast<Other*>(c));
    EXPECT_EQ(eng::Cast<Marker>(c), dynamic_cast<Marker*>(c));
    EXPECT_EQ(c->Is<Probe>(), dynamic_cast<Probe*>(c) != nullptr);
    const eng::Component* cc = c;
    EXPECT_EQ(cc->As<SubProbe>(), dynamic_cast<const SubProbe*>(cc));
  }
  EXPECT_EQ(eng::Cast<Probe>(static_cast<eng::Component*>(nullptr)), nullptr);
  EXPECT_EQ(o->GetComponent<Marker>(), dynamic_cast<Marker*>(sub));
  EXPECT_EQ(o->GetComponents<Probe>(),
            (std::vector<Probe*>{static_cast<Probe*>(sub), static_cast<Probe*>(probe)}));
  eng::Ref<eng::Component> ref(sub);
  EXPECT_EQ(ref.As<SubProbe>().get(), sub);
  EXPECT_FALSE(eng::Ref<eng::Component>(other).As<Probe>());
  EXPECT_EQ(eng::Cast<Probe>(static_cast<eng::Tracked*>(o)), nullptr)
      << "an object is no component";
}

}  // namespace

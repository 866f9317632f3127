// Lifecycle order, destruction and scene switching.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/core/probe.h"

using test::Journal;
using test::JournalOf;
using test::Probe;
using ::testing::ElementsAre;

namespace {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : world({SCOPESHOT_FIXTURES, 7}) {
    Journal().clear();
    eng::log::SetEchoToStderr(false);
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  ~WorldTest() override { eng::log::SetEchoToStderr(true); }
  void Load(const char* name) { ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf(name))) << name; }
  eng::World world;
};

// Counts Update calls and adds a Probe to a new object on its first Update.
class Spawner : public eng::Component {
  ENGINE_COMPONENT(Spawner, eng::Component)
 public:
  void Update() override {
    if (!spawned) {
      spawned = true;
      world().CreateObject("Spawned")->AddComponent<Probe>();
    }
  }
  bool spawned = false;
};

// Per-frame hooks declared in an intermediate class, and a class that adds none of its own.
class Ticker : public eng::Component {
  ENGINE_COMPONENT(Ticker, eng::Component)
 public:
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { ++late; }
  int fixed = 0, late = 0;
};
class QuietTicker : public Ticker {
  ENGINE_COMPONENT(QuietTicker, Ticker)
};
class Silent : public eng::Component {
  ENGINE_COMPONENT(Silent, eng::Component)
};
// Changes other components from its Update.
class Meddler : public eng::Component {
  ENGINE_COMPONENT(Meddler, eng::Component)
 public:
  void Update() override {
    Journal().push_back("Update " + name());
    if (Probe* p = disable.get()) p->SetEnabled(false);
    if (Probe* p = kill.get()) eng::DestroyImmediate(p);
    if (eng::GameObject* o = addTo.get()) o->AddComponent<Probe>();
    disable = nullptr;
    kill = nullptr;
    addTo = nullptr;
  }
  eng::Ref<Probe> disable, kill;
  eng::Ref<eng::GameObject> addTo;
};

}  // namespace

#include "engine/core/type_builder.h"
ENGINE_REGISTER(Spawner)
void Spawner::Reflect(eng::TypeBuilder<Spawner>&) {}
ENGINE_REGISTER(Ticker)
void Ticker::Reflect(eng::TypeBuilder<Ticker>&) {}
ENGINE_REGISTER(QuietTicker)
void QuietTicker::Reflect(eng::TypeBuilder<QuietTicker>&) {}
ENGINE_REGISTER(Silent)
void Silent::Reflect(eng::TypeBuilder<Silent>&) {}
ENGINE_REGISTER(Meddler)
void Meddler::Reflect(eng::TypeBuilder<Meddler>&) {}

TEST(ComponentHooks, InheritedHooksRunAndUndeclaredOnesAreKnownToBeAbsent) {
  using eng::TypeInfo;
  EXPECT_EQ(Ticker::StaticType().hooks, TypeInfo::kFixedUpdate | TypeInfo::kLateUpdate);
  EXPECT_EQ(QuietTicker::StaticType().hooks, Ticker::StaticType().hooks);
  EXPECT_EQ(Silent::StaticType().hooks, 0);
  EXPECT_EQ(Spawner::StaticType().hooks, TypeInfo::kUpdate);

  eng::World world;
  auto* ticker = world.CreateObject("T")->AddComponent<QuietTicker>();
  world.CreateObject("S")->AddComponent<Silent>();
  world.RunFrames(3, 0.02);
  EXPECT_EQ(ticker->late, 3);
  EXPECT_GE(ticker->fixed, 2);
  EXPECT_EQ(world.panelComponentCount(), 0);
}

TEST_F(WorldTest, SceneLoadRunsCreatedHooksOfAllObjectsBeforeAnyFirstFrameHook) {
  Load("Lifecycle");
  // Root's created hook deactivated Child: Child and Grand wait; Other still runs.
  EXPECT_THAT(Journal(),
              ElementsAre("Awake Root", "OnEnable Root", "Awake Other", "OnEnable Other"));
  world.Frame(1.0 / 60);
  EXPECT_THAT(JournalOf("Start"), ElementsAre("Start Root", "Start Other"));
  EXPECT_THAT(JournalOf("Update"), ElementsAre("Update Root", "Update Other"));

  // Activating the child later runs its hooks then, parent before child.
  Journal().clear();
  world.Find("Root")->Find("Child")->SetActive(true);
  EXPECT_THAT(Journal(),
              ElementsAre("Awake Child", "OnEnable Child", "Awake Grand", "OnEnable Grand"));
}

TEST_F(WorldTest, ComponentAddedDuringFrameStartsBeforeItsFirstUpdate) {
  Load("Target");
  world.CreateObject("Host")->AddComponent<Spawner>();
  Journal().clear();
  world.Frame(1.0 / 60);  // Spawner's first Update adds the probe: Awake and OnEnable at once
  EXPECT_THAT(Journal(),
              ElementsAre("Start Arrived", "Update Arrived", "Awake Spawned", "OnEnable Spawned"));
  Journal().clear();
  world.Frame(1.0 / 60);
  EXPECT_THAT(JournalOf("Start"), ElementsAre("Start Spawned"));
  EXPECT_THAT(Journal(), ElementsAre("Start Spawned", "Update Arrived", "Update Spawned"));
}

TEST_F(WorldTest, HooksChangedDuringTheLoopKeepTheOrderOfAwake) {
  eng::World w;
  auto* first = w.CreateObject("P1")->AddComponent<Probe>();
  auto* meddler = w.CreateObject("M")->AddComponent<Meddler>();
  auto* second = w.CreateObject("P2")->AddComponent<Probe>();
  eng::GameObject* third = w.CreateObject("P3");
  third->AddComponent<Probe>();
  eng::GameObject* late = w.CreateObject("N");
  auto* fourth = w.CreateObject("P4")->AddComponent<Probe>();
  w.Frame(1.0 / 60);
  ASSERT_TRUE(first->started() && second->started() && fourth->started());

  // In the loop: P2 is switched off and P3's probe goes at once, both after M; N gets a probe.
  meddler->disable = second;
  meddler->kill = third->GetComponent<Probe>();
  meddler->addTo = late;
  Journal().clear();
  w.Frame(1.0 / 60);
  EXPECT_THAT(JournalOf("Update"), ElementsAre("Update P1", "Update M", "Update P4"));

  // The holes are gone, P2 is back in its old place, N's new probe comes last.
  second->SetEnabled(true);
  Journal().clear();
  w.Frame(1.0 / 60);
  EXPECT_THAT(JournalOf("Update"),
              ElementsAre("Update P1", "Update M", "Update P2", "Update P4", "Update N"));
}

TEST_F(WorldTest, DestroyedObjectReadsAbsentAtOnceAndIsHookedOnceAtEndOfFrame) {
  Load("Lifecycle");
  world.Find("Root")->Find("Child")->SetActive(true);
  world.Frame(1.0 / 60);
  eng::GameObject* root = world.Find("Root");
  eng::Ref<eng::GameObject> rootRef(root);
  eng::Ref<eng::GameObject> grandRef(root->Find("Child/Grand"));
  eng::Ref<Probe> probeRef(root->GetComponent<Probe>());
  Journal().clear();

  eng::Destroy(root);
  eng::Destroy(root);  // a second call changes nothing
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(grandRef);  // children are doomed too
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(world.Find("Root"), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 1u);  // Other only
  EXPECT_TRUE(Journal().empty()) << "hooks wait for the end of the frame";

  world.Frame(1.0 / 60);
  EXPECT_THAT(JournalOf("OnD"),
              ElementsAre("OnDisable Root", "OnDestroy Root", "OnDisable Child", "OnDestroy Child",
                          "OnDisable Grand", "OnDestroy Grand"));
  EXPECT_THAT(JournalOf("Update"), ElementsAre("Update Other"));
  EXPECT_EQ(world.activeScene().rootCount(), 1);
  world.Frame(1.0 / 60);
  EXPECT_EQ(JournalOf("OnDestroy").size(), 3u);
}

// References share one counted cell per target, made with the first reference.
TEST_F(WorldTest, ReferencesMadeBeforeOrAfterTheDestroyCallTellTargetsApart) {
  Load("Target");
  eng::GameObject* a = world.CreateObject("A");
  eng::GameObject* b = world.CreateObject("B");
  eng::Ref<eng::GameObject> early(a);
  eng::Destroy(a);
  eng::Destroy(b);  // no reference to b exists yet
  // Doomed but not yet freed: references made now read absent and still name their own target.
  eng::Ref<eng::GameObject> lateA(a), lateB(b), lateB2(b);
  EXPECT_FALSE(lateA);
  EXPECT_FALSE(lateB);
  EXPECT_TRUE(early == lateA);
  EXPECT_TRUE(lateB == lateB2);
  EXPECT_FALSE(lateA == lateB);

  // Copies, moves and resets keep their cell alive past the targets' memory.
  eng::Ref<eng::GameObject> copy = early;
  eng::Ref<eng::GameObject> moved = std::move(copy);
  EXPECT_FALSE(copy);
  early.reset();
  EXPECT_FALSE(early == lateA);
  world.Frame(1.0 / 60);  // frees a and b
  EXPECT_FALSE(moved);
  EXPECT_TRUE(moved == lateA);

  // Cells given back are handed out again; a reference still held keeps its own.
  std::vector<eng::GameObject*> made;
  for (int i = 0; i < 3000; ++i) {
    made.push_back(world.CreateObject('N' + std::to_string(i)));
    eng::Ref<eng::GameObject> passing(made.back());
  }
  std::vector<eng::Ref<eng::GameObject>> held(made.begin(), made.end());
  for (size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(held[i].get(), made[i]);
    EXPECT_FALSE(held[i] == lateA);
  }
  EXPECT_FALSE(lateA);
  eng::Destroy(made[17]);
  EXPECT_FALSE(held[17]);
  EXPECT_TRUE(held[18]);

  // A target whose only reference went is referred to afresh, also once doomed.
  eng::GameObject* c = world.CreateObject("C");
  { eng::Ref<eng::GameObject> passing(c); }
  eng::Ref<eng::GameObject> again(c);
  EXPECT_EQ(again.get(), c);
  again.reset();
  eng::Destroy(c);
  eng::Ref<eng::GameObject> after(c), after2(c);
  EXPECT_FALSE(after);
  EXPECT_TRUE(after == after2);
  EXPECT_FALSE(after == held[17]);
  held.clear();  // the cells of living and doomed targets go back
  world.Frame(1.0 / 60);
  EXPECT_FALSE(after);
}

TEST_F(WorldTest, CopiesShareNamesUntilOneIsRenamed) {
  Load("Target");
  eng::GameObject* original = world.CreateObject("Walker");
  world.CreateObject("Bone", original);
  eng::GameObject* one = world.Instantiate(original);
  eng::GameObject* two = world.Instantiate(original);
  EXPECT_EQ(&one->name(), &two->name()) << "one stored text for both copies";
  EXPECT_EQ(one->name(), "Walker(Clone)");
  ASSERT_NE(one->Find("Bone"), nullptr);
  EXPECT_EQ(&one->Find("Bone")->name(), &original->Find("Bone")->name());
  one->SetName("Renamed");
  EXPECT_EQ(one->name(), "Renamed");
  EXPECT_EQ(two->name(), "Walker(Clone)");
  EXPECT_EQ(original->name(), "Walker");
  EXPECT_EQ(one->Path(), "Renamed");
  EXPECT_EQ(two->Find("Bone")->Path(), "Walker(Clone)/Bone");
}

TEST_F(WorldTest, DestroyImmediateRunsHooksAndFreesAtOnce) {
  Load("Target");
  eng::GameObject* o = world.Find("Arrived");
  eng::Destroy(o->GetComponent<Probe>());  // queued first, then freed with its object
  Journal().clear();
  eng::DestroyImmediate(o);
  EXPECT_THAT(Journal(), ElementsAre("OnDisable Arrived", "OnDestroy Arrived"));
  EXPECT_EQ(world.activeScene().rootCount(), 0);
  world.Frame(1.0 / 60);  // the queued entry must not touch freed memory
  EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(WorldTest, ReloadRemovesOldSceneBeforeNewCreatedHooksLook) {
  Load("Reload");
  world.Frame(1.0 / 60);
  Journal().clear();
  world.LoadScene("Reload");
  world.Frame(1.0 / 60);
  // Old objects went whole before the new scene's first created hook; that hook sees exactly
  // the two probes of the new scene.
  EXPECT_THAT(Journal(),
              ElementsAre("Update First", "Update Second", "OnDisable First", "OnDestroy First",
                          "OnDisable Second", "OnDestroy Second", "Awake First", "count 2",
                          "OnEnable First", "Awake Second", "OnEnable Second"));
}

TEST_F(WorldTest, LoadRequestedFromCreatedHookOfNewSceneRunsAtEndOfNextFrame) {
  Load("Target");
  world.LoadScene("Chain");
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeScene().name(), "Chain");
  Journal().clear();
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeScene().name(), "Target");
  EXPECT_THAT(Journal(), ElementsAre("Start Chainer", "Update Chainer", "OnDisable Chainer",
                                     "OnDestroy Chainer", "Awake Arrived", "OnEnable Arrived"));
}

TEST_F(WorldTest, LastLoadRequestOfAFrameWins) {
  Load("Target");
  world.LoadScene("Reload");
  world.LoadScene("Events");
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeScene().name(), "Events");
  EXPECT_TRUE(JournalOf("Awake First").empty());
}

TEST_F(WorldTest, SceneSwitchKeepsSurvivorsAndDropsTheRest) {
  Load("Lifecycle");
  eng::GameObject* keeper = world.CreateObject("Keeper");
  eng::GameObject* child = world.CreateObject("KeeperChild", keeper);
  child->AddComponent<Probe>();
  world.DontDestroyOnLoad(child);  // moves the whole root
  eng::Ref<eng::GameObject> other(world.Find("Other"));
  world.LoadScene("Target");
  world.Frame(1.0 / 60);
  EXPECT_FALSE(other);
  EXPECT_EQ(world.Find("Keeper"), keeper);
  EXPECT_EQ(world.Find("KeeperChild"), child);
  EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u);  // Arrived and the survivor
  EXPECT_TRUE(JournalOf("OnDestroy KeeperChild").empty());
}

TEST_F(WorldTest, BackgroundLoadCompletesOnALaterFrame) {
  Load("Target");
  auto op = world.LoadSceneAsync("Reload");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(world.activeScene().name(), "Target");
  world.Frame(1.0 / 60);  // requested between frames: this is the next frame
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world.activeScene().name(), "Reload");
  EXPECT_EQ(world.LoadSceneAsync("Nowhere"), nullptr);

  // Requested inside a frame: the scene is not built in that frame.
  struct Asker : eng::Service {
    eng::World* w = nullptr;
    std::shared_ptr<eng::SceneLoadOperation> op;
    void OnPhase(eng::Phase p) override {
      if (p == eng::Phase::Update && !op) op = w->LoadSceneAsync("Target");
    }
  };
  auto& asker = world.AddService<Asker>();
  asker.w = &world;
  world.Frame(1.0 / 60);
  ASSERT_TRUE(asker.op);
  EXPECT_FALSE(asker.op->isDone);
  EXPECT_EQ(world.activeScene().name(), "Reload");
  world.Frame(1.0 / 60);
  EXPECT_TRUE(asker.op->isDone);
  EXPECT_EQ(world.activeScene().name(), "Target");
}

TEST_F(WorldTest, EventListCallsNamedOperationsWithArguments) {
  Load("Events");
  auto* clicker = world.FindObjectOfType<test::Clicker>();
  ASSERT_NE(clicker, nullptr);
  int listened = 0;
  clicker->onClick.AddListener([&] { ++listened; });
  Journal().clear();
  clicker->onClick.Invoke(eng::Arg::Text("dyn"));
  EXPECT_THAT(Journal(), ElementsAre("Say hello Receiver", "Say dyn Receiver"));
  EXPECT_FLOAT_EQ(world.FindObjectOfType<Probe>()->speed, 2.5f);
  EXPECT_EQ(listened, 1);

  // A destroyed target is skipped.
  eng::Destroy(world.Find("Receiver"));
  Journal().clear();
  clicker->onClick.Invoke();
  EXPECT_TRUE(Journal().empty());
}

TEST_F(WorldTest, SendMessageReachesEveryComponentWithTheOperation) {
  Load("Target");
  eng::GameObject* o = world.Find("Arrived");
  o->AddComponent<Probe>();
  Journal().clear();
  EXPECT_EQ(o->SendMessage("Say", "hi"), 2);
  EXPECT_EQ(o->SendMessage("NoSuchOperation"), 0);
  EXPECT_THAT(Journal(), ElementsAre("Say hi Arrived", "Say hi Arrived"));
}

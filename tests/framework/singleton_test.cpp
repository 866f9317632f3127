/*
 * Checks how each singleton base finds or makes its instance, how long that instance lives and
 * what is answered while a World is ending or absent. A component singleton comes from a scene
 * object if one carries it, else, for SingletonMono, from a template, else from a bare object; the
 * asset base takes the first asset under "Data" or makes one in memory. Instances belong to a
 * World, and Instance() without an argument reads the current one. The fixture therefore keeps a
 * World open on an empty scene, while tests about a World's end make their own.
 */
#include "framework/singleton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace {

// Positions in the list loaded from "scenes", as LoadSceneNow expects them; reordering that list
// means changing these.
constexpr int kEmpty = 0;
constexpr int kOneMgr = 1;
constexpr int kTwoMgrs = 2;
constexpr int kTwoLocals = 3;

// No scene carries it and there is no template for it.
class FwBareMgr : public fw::SingletonMono<FwBareMgr> {
  ENGINE_COMPONENT(FwBareMgr, fw::SingletonMono<FwBareMgr>)

 public:
  int awakeWork = 0;

 protected:
  void Awake() override {
    // The base goes first because its duplicate check may doom this object; the work below must
    // not happen for a duplicate. awakeWork thus counts the Awakes that got past the check.
    SingletonMono::Awake();
    if (doomed()) return;
    ++awakeWork;
  }
};

// Has the template "Singleton/FwTemplatedMgr".
class FwTemplatedMgr : public fw::SingletonMono<FwTemplatedMgr> {
  ENGINE_COMPONENT(FwTemplatedMgr, fw::SingletonMono<FwTemplatedMgr>)

 public:
  std::string label;
};

// Carried by the scenes "OneMgr" and "TwoMgrs".
class FwSceneMgr : public fw::SingletonMono<FwSceneMgr> {
  ENGINE_COMPONENT(FwSceneMgr, fw::SingletonMono<FwSceneMgr>)

 public:
  std::string label;
};

// Carried by the scene "TwoLocals"; a template of it exists and must be ignored.
class FwLocalMgr : public fw::SingletonMonoDontDestory<FwLocalMgr> {
  ENGINE_COMPONENT(FwLocalMgr, fw::SingletonMonoDontDestory<FwLocalMgr>)
};

class FwCounted : public fw::SingletonClass<FwCounted> {
 public:
  // The counts are static and run on across Worlds and tests, so a test compares with values it
  // read beforehand.
  FwCounted() { ++constructed; }
  ~FwCounted() { ++destroyed; }
  static inline int constructed = 0;
  static inline int destroyed = 0;
};

// Two assets of this type under "Data".
class FwSettings : public fw::SingletonSO<FwSettings> {
  ENGINE_DATA_ASSET(FwSettings, fw::SingletonSO<FwSettings>)

 public:
  std::string label;
};

// No asset of this type anywhere.
class FwMissingSettings : public fw::SingletonSO<FwMissingSettings> {
  ENGINE_DATA_ASSET(FwMissingSettings, fw::SingletonSO<FwMissingSettings>)

 public:
  int value = 7;
};

// Asks for one singleton of each base from its OnDestroy, which runs during the teardown of its
// World; records which answers were absent.
class FwAsksWhenDestroyed : public eng::Component {
  ENGINE_COMPONENT(FwAsksWhenDestroyed, eng::Component)

 public:
  void OnDestroy() override {
    // One row per destroyed component, in the order SingletonMono, SingletonMonoDontDestory,
    // SingletonClass, SingletonSO; true means the answer was null.
    absent.push_back({FwBareMgr::Instance() == nullptr, FwLocalMgr::Instance() == nullptr,
                      FwCounted::Instance() == nullptr, FwMissingSettings::Instance() == nullptr});
  }
  // Static because the components are gone when the test reads it. It has to be cleared before
  // use.
  static inline std::vector<std::vector<bool>> absent;
};

ENGINE_REGISTER(FwBareMgr)
void FwBareMgr::Reflect(eng::TypeBuilder<FwBareMgr>&) {}
ENGINE_REGISTER(FwTemplatedMgr)
void FwTemplatedMgr::Reflect(eng::TypeBuilder<FwTemplatedMgr>& t) {
  t.Field("label", &FwTemplatedMgr::label);
}
ENGINE_REGISTER(FwSceneMgr)
void FwSceneMgr::Reflect(eng::TypeBuilder<FwSceneMgr>& t) {
  t.Field("label", &FwSceneMgr::label);
}
ENGINE_REGISTER(FwLocalMgr)
void FwLocalMgr::Reflect(eng::TypeBuilder<FwLocalMgr>&) {}
ENGINE_REGISTER(FwAsksWhenDestroyed)
void FwAsksWhenDestroyed::Reflect(eng::TypeBuilder<FwAsksWhenDestroyed>&) {}
ENGINE_REGISTER(FwSettings)
void FwSettings::Reflect(eng::TypeBuilder<FwSettings>& t) {
  t.Field("label", &FwSettings::label);
}
ENGINE_REGISTER(FwMissingSettings)
void FwMissingSettings::Reflect(eng::TypeBuilder<FwMissingSettings>& t) {
  t.Field("value", &FwMissingSettings::value);
}

class SingletonTest : public ::testing::Test {
 protected:
  // The empty scene ensures no carrier exists until a test loads one. A failed assertion here
  // makes the framework skip the test body.
  void SetUp() override {
    eng::log::SetEchoToStderr(false);
    ASSERT_TRUE(world.LoadSceneList("scenes"));
    ASSERT_TRUE(world.LoadSceneNow(kEmpty));
  }
  // Loading a scene replaces the active one but leaves the persistent scene, so being in it is
  // what survival means here.
  bool Survives(const eng::Component* c) {
    return c->gameObject()->scene() == &world.persistentScene();
  }

  eng::World world{eng::WorldOptions{SCOPESHOT_FIXTURES}};
  // Declared after the World, so it is destroyed first and does not capture that World's teardown.
  eng::LogCapture log;
};

TEST_F(SingletonTest, MonoWithoutSceneObjectOrTemplateMakesBareObjectThatSurvives) {
  FwBareMgr* made = FwBareMgr::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "FwBareMgr");
  EXPECT_TRUE(log.Contains("Singleton===临时创建的单例===", eng::LogLevel::Info));
  // The component's own duplicate check ran inside the outer read and kept it.
  EXPECT_EQ(made->awakeWork, 1);
  EXPECT_FALSE(made->doomed());
  EXPECT_TRUE(Survives(made));

  const eng::Ref<FwBareMgr> ref(made);
  ASSERT_TRUE(world.LoadSceneNow(kEmpty));
  world.RunFrames(1);
  EXPECT_TRUE(ref);
  EXPECT_EQ(FwBareMgr::Instance(), made);
  EXPECT_EQ(world.FindObjectsOfType<FwBareMgr>().size(), 1u);
  EXPECT_EQ(log.Count("Singleton===临时创建的单例==="), 1);
}

TEST_F(SingletonTest, MonoMadeAgainAfterItsObjectIsDestroyed) {
  FwBareMgr* first = FwBareMgr::Instance();
  const eng::Ref<FwBareMgr> firstRef(first);
  eng::Destroy(first->gameObject());
  // No frame runs between Destroy and this read, so the lookup must already treat the first
  // instance as gone.
  FwBareMgr* second = FwBareMgr::Instance();
  EXPECT_FALSE(firstRef);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(log.Count("Singleton===临时创建的单例==="), 2);
  world.RunFrames(1);
  EXPECT_EQ(world.FindObjectsOfType<FwBareMgr>(), std::vector<FwBareMgr*>{second});
}

TEST_F(SingletonTest, MonoIsOnePerWorldAndOutlivesNoneOfThem) {
  FwBareMgr* inThis = FwBareMgr::Instance();
  ASSERT_NE(inThis, nullptr);
  {
    // The newest World becomes the current one until its scope ends. Instance() follows it, while
    // Instance(world) still reaches the outer World's instance.
    eng::World later{eng::WorldOptions{SCOPESHOT_FIXTURES}};
    EXPECT_EQ(eng::World::Current(), &later);
    FwBareMgr* inLater = FwBareMgr::Instance();
    ASSERT_NE(inLater, nullptr);
    EXPECT_NE(inLater, inThis);
    EXPECT_EQ(&inLater->world(), &later);
    EXPECT_EQ(FwBareMgr::Instance(world), inThis) << "the first World keeps its own";
  }
  EXPECT_EQ(eng::World::Current(), &world);
  EXPECT_EQ(FwBareMgr::Instance(), inThis);
}

TEST_F(SingletonTest, MonoCopiesItsTemplateWhenNoSceneCarriesIt) {
  FwTemplatedMgr* made = FwTemplatedMgr::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->label, "from template");
  EXPECT_FALSE(made->gameObject()->isTemplate());
  EXPECT_TRUE(Survives(made));
  EXPECT_FALSE(log.Contains("Singleton===临时创建的单例==="));
  EXPECT_EQ(FwTemplatedMgr::Instance(), made);
  EXPECT_EQ(world.FindObjectsOfType<FwTemplatedMgr>().size(), 1u);
}

TEST_F(SingletonTest, MonoTwoCarriersInOneSceneKeepTheFirst) {
  ASSERT_TRUE(world.LoadSceneNow(kTwoMgrs));
  FwSceneMgr* kept = FwSceneMgr::Instance();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->label, "first");
  EXPECT_TRUE(Survives(kept));
  // The second carrier's object is already out of reach before a frame has run; the check after
  // the frame confirms that its component is gone too.
  EXPECT_EQ(world.Find("Second"), nullptr);
  world.RunFrames(1);
  EXPECT_EQ(world.FindObjectsOfType<FwSceneMgr>(), std::vector<FwSceneMgr*>{kept});
  EXPECT_FALSE(log.Contains("Singleton===临时创建的单例==="));
}

TEST_F(SingletonTest, MonoCopyInALaterSceneDestroysItsOwnObject) {
  ASSERT_TRUE(world.LoadSceneNow(kOneMgr));
  FwSceneMgr* first = FwSceneMgr::Instance();
  ASSERT_NE(first, nullptr);
  const eng::Ref<FwSceneMgr> firstRef(first);

  // The second load brings another "Holder" while the first lives on in the persistent scene. The
  // newcomer has to give way, and with its entire object: the active scene ends with 0 roots.
  ASSERT_TRUE(world.LoadSceneNow(kOneMgr));
  world.RunFrames(1);
  EXPECT_TRUE(firstRef);
  EXPECT_EQ(FwSceneMgr::Instance(), first);
  EXPECT_EQ(world.FindObjectsOfType<FwSceneMgr>(), std::vector<FwSceneMgr*>{first});
  // The surviving holder is the only "Holder" left; the new scene's copy went whole.
  EXPECT_EQ(world.Find("Holder"), first->gameObject());
  EXPECT_EQ(world.activeScene().rootCount(), 0);
}

TEST_F(SingletonTest, DontDestoryMakesBareObjectThatDiesWithItsScene) {
  FwLocalMgr* made = FwLocalMgr::Instance();
  ASSERT_NE(made, nullptr);
  // The template "Singleton/FwLocalMgr" is not used by this base.
  EXPECT_EQ(made->gameObject()->name(), "FwLocalMgr");
  EXPECT_TRUE(log.Contains("Singleton===临时创建的单例===", eng::LogLevel::Info));
  EXPECT_FALSE(Survives(made));
  EXPECT_FALSE(made->doomed());

  const eng::Ref<FwLocalMgr> ref(made);
  ASSERT_TRUE(world.LoadSceneNow(kEmpty));
  // Absent straight after the load, with no frame needed, although the scene loaded is the same
  // empty one. The message count of 2 then shows that the next read made a new object.
  EXPECT_FALSE(ref);
  FwLocalMgr* next = FwLocalMgr::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(log.Count("Singleton===临时创建的单例==="), 2);
}

TEST_F(SingletonTest, DontDestoryTwoCarriersInOneSceneKeepTheFirst) {
  ASSERT_TRUE(world.LoadSceneNow(kTwoLocals));
  FwLocalMgr* kept = FwLocalMgr::Instance();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->gameObject()->name(), "First");
  // The first carrier wins as it does under SingletonMono, yet it stays in its own scene.
  EXPECT_FALSE(Survives(kept));
  EXPECT_EQ(world.Find("Second"), nullptr);
  EXPECT_FALSE(log.Contains("Singleton===临时创建的单例==="));
}

TEST(SingletonClassTest, ConstructsOncePerWorldOnFirstUseAndEndsWithIt) {
  // Read first because earlier tests may have moved the counters. From 0 and 0, the first World
  // leads to 1 and 1, the second to 2 constructed.
  const int made = FwCounted::constructed, gone = FwCounted::destroyed;
  {
    eng::World first{eng::WorldOptions{SCOPESHOT_FIXTURES}};
    FwCounted* a = FwCounted::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FwCounted::Instance(), a);
    EXPECT_EQ(FwCounted::constructed, made + 1);
  }
  EXPECT_EQ(FwCounted::destroyed, gone + 1);
  eng::World second{eng::WorldOptions{SCOPESHOT_FIXTURES}};
  ASSERT_NE(FwCounted::Instance(), nullptr);
  EXPECT_EQ(FwCounted::constructed, made + 2);
}

TEST_F(SingletonTest, AssetTakesTheFirstUnderData) {
  FwSettings* s = FwSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->label, "first");
  EXPECT_EQ(s->resourcePath(), "Data/a_settings");
  EXPECT_TRUE(log.Contains("找到的第一个", eng::LogLevel::Info));
  EXPECT_EQ(FwSettings::Instance(), s);
  EXPECT_EQ(log.Count("找到的第一个"), 1);
}

TEST_F(SingletonTest, AssetMissingUnderDataIsMadeEmptyInMemory) {
  FwMissingSettings* s = FwMissingSettings::Instance();
  ASSERT_NE(s, nullptr);
  // Falling back to an in-memory asset is logged as an error, whereas a bare component object
  // rates an info line.
  EXPECT_TRUE(log.Contains("临时创建的单例", eng::LogLevel::Error));
  EXPECT_EQ(s->value, 7);
  EXPECT_EQ(s->resourcePath(), "");
  EXPECT_EQ(FwMissingSettings::Instance(), s);
  EXPECT_EQ(log.Count("临时创建的单例"), 1);
}

TEST(SingletonTeardownTest, NothingIsMadeInAnEndingWorldAndEachRefusalIsLoggedOnce) {
  // Made outside the block so that it is still there for what the World logs while ending.
  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  FwAsksWhenDestroyed::absent.clear();
  const int made = FwCounted::constructed;
  {
    eng::World ending{eng::WorldOptions{SCOPESHOT_FIXTURES}};
    ASSERT_TRUE(ending.LoadSceneList("scenes"));
    ASSERT_TRUE(ending.LoadSceneNow(kEmpty));
    // Two askers, so that each singleton is requested twice during teardown and a repeated refusal
    // would show up as a second line.
    for (const char* name : {"first", "second"})
      ending.CreateObject(name)->AddComponent<FwAsksWhenDestroyed>();
  }
  using Answers = std::vector<bool>;
  EXPECT_EQ(FwAsksWhenDestroyed::absent,
            (std::vector<Answers>{{true, true, true, true}, {true, true, true, true}}));
  EXPECT_EQ(FwCounted::constructed, made);
  EXPECT_FALSE(log.Contains("Singleton===临时创建的单例==="));
  EXPECT_FALSE(log.Contains("临时创建的单例", eng::LogLevel::Error));
  for (const char* refusal :
       {"SingletonMono<FwBareMgr>::Instance: the World is ending, nothing is made in it",
        "SingletonMonoDontDestory<FwLocalMgr>::Instance: the World is ending",
        "SingletonClass<(anonymous namespace)::FwCounted>::Instance: the World is ending",
        "SingletonSO<FwMissingSettings>::Instance: the World is ending"})
    EXPECT_EQ(log.Count(refusal), 1) << refusal << "\n" << log.Text();
  eng::log::SetEchoToStderr(echo);
}

TEST(SingletonNoWorldTest, InstanceWithoutAWorldIsAbsentAndLogged) {
  // Stops the test if some World is still open, since Instance() would then have one to work in.
  ASSERT_EQ(eng::World::Current(), nullptr);
  eng::LogCapture log;
  EXPECT_EQ(FwBareMgr::Instance(), nullptr);
  EXPECT_EQ(FwSettings::Instance(), nullptr);
  EXPECT_EQ(log.Count("there is no World"), 2);
}

}  // namespace

/*
 * Runs object pools and component pools through acquiring, releasing, removing and clearing, and
 * checks which object comes out, what the queues hold and which events and log lines follow. An
 * object sits in waitAcquireQueue while idle and in acquiredQueue, oldest first, while handed out.
 * Once createdCount reaches Capacity with nothing idle, the overflow mode passed to Acquire
 * decides the outcome. Each test gets a new World from the fixture, whereas a pool lives on after
 * its test, so event handlers have to be taken off again before the test ends.
 */
#include "framework/object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"

// Pools are class-wide (one per template name, one per component type): every test below uses
// template names and component types of its own.

namespace {

using fw::AcquireTypeWhenOverflow;
using fw::GameObjectPool;
constexpr auto kPrev = AcquireTypeWhenOverflow::AcquirePrev;
constexpr auto kNull = AcquireTypeWhenOverflow::AcquireNull;

#define FW_POOLED_COMPONENT(Name)          \
  class Name : public eng::Component {     \
    ENGINE_COMPONENT(Name, eng::Component) \
  };                                       \
  ENGINE_REGISTER(Name)                    \
  void Name::Reflect(eng::TypeBuilder<Name>&) {}

FW_POOLED_COMPONENT(FwShell)
FW_POOLED_COMPONENT(FwPooledSame)
FW_POOLED_COMPONENT(FwPooledBare)
FW_POOLED_COMPONENT(FwPooledCleared)

/// Records the events of a pool as (event, object) pairs.
template <class T>
struct EventLog {
  // Recording starts here, not with the pool: a test that builds the log after its first acquires
  // sees just what the later calls raise.
  explicit EventLog(fw::BaseObjectPool<T>& p) : pool(p) {
    pool.OnCreate += Record("create");
    pool.OnAcquire += Record("acquire");
    pool.OnRelease += Record("release");
    pool.OnRemove += Record("remove");
  }
  // The pools outlive a test; leave no handler that points at this log.
  ~EventLog() {
    // Clear names no handler, so it empties the lists for whoever else subscribed; keep one log
    // per pool at a time.
    for (auto* list : {&pool.OnCreate, &pool.OnAcquire, &pool.OnRelease, &pool.OnRemove})
      list->Clear();
  }
  // The handlers hold this log's address. A copy would record nothing, and its destructor would
  // unhook the original.
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  // The label is captured by value because the parameter is gone by the time the event fires.
  fw::EventAction<T*> Record(std::string what) {
    return fw::EventAction<T*>::Bind(nullptr,
                                     [this, what](T* obj) { events.emplace_back(what, obj); });
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : events) n += e.first == what;
    return n;
  }
  fw::BaseObjectPool<T>& pool;
  std::vector<std::pair<std::string, T*>> events;
};

template <class T>
std::vector<T*> Items(const std::vector<eng::Ref<T>>& list) {
  std::vector<T*> out;
  for (auto& r : list) out.push_back(r.get());
  return out;
}

using GoEvents = std::vector<std::pair<std::string, eng::GameObject*>>;
using Objects = std::vector<eng::GameObject*>;

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::log::SetEchoToStderr(false); }
  // Makes a plain World object to serve as a template. Its name matters more than its contents,
  // since the pool is registered under it.
  eng::GameObject* Template(const std::string& name) { return world.CreateObject(name); }

  eng::World world{eng::WorldOptions{SCOPESHOT_FIXTURES}};
};

TEST_F(PoolTest, FullPoolUnderAcquirePrevTakesBackTheOldest) {
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwPrevTemplate"), 2);
  EventLog<eng::GameObject> ev(*pool);
  eng::GameObject* a = pool->Acquire(kPrev);
  eng::GameObject* b = pool->Acquire(kPrev);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(ev.events, (GoEvents{{"create", a}, {"acquire", a}, {"create", b}, {"acquire", b}}));

  ev.events.clear();
  eng::LogCapture log;
  // Both places are taken, so the pool releases its oldest entry and hands it out again: the queue
  // goes from a, b to b, a, and createdCount stays at 2.
  EXPECT_EQ(pool->Acquire(kPrev), a);
  EXPECT_EQ(ev.events, (GoEvents{{"release", a}, {"acquire", a}}));
  EXPECT_EQ(log.Count("当前池子内对象数量大于最大容量 -- 取最先进入的物体"), 1);
  EXPECT_EQ(Items(pool->acquiredQueue), (Objects{b, a}));
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(pool->createdCount, 2);
}

TEST_F(PoolTest, FullPoolUnderAcquireNullHandsOutNothingSilently) {
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwNullTemplate"), 2);
  eng::GameObject* a = pool->Acquire(kNull);
  eng::GameObject* b = pool->Acquire(kNull);
  EventLog<eng::GameObject> ev(*pool);
  eng::LogCapture log;
  EXPECT_EQ(pool->Acquire(kNull), nullptr);
  EXPECT_TRUE(log.lines().empty()) << log.Text();
  EXPECT_TRUE(ev.events.empty());
  EXPECT_EQ(Items(pool->acquiredQueue), (Objects{a, b}));
}

TEST_F(PoolTest, ReleasedObjectIsReusedWithoutMakingAnother) {
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwReuseTemplate"), 5);
  EventLog<eng::GameObject> ev(*pool);
  eng::GameObject* a = pool->Acquire(kPrev);
  pool->Release(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pool->CurrentCount(), 1);
  EXPECT_TRUE(pool->acquiredQueue.empty());
  // Four more objects would fit within the capacity of 5, yet the idle one is preferred: acquire
  // fires twice, create once.
  EXPECT_EQ(pool->Acquire(kPrev), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(pool->CurrentCount(), 0);
  EXPECT_EQ(ev.Count("create"), 1);
  EXPECT_EQ(ev.Count("release"), 1);
  EXPECT_EQ(ev.Count("acquire"), 2);
  EXPECT_EQ(pool->createdCount, 1);
}

TEST_F(PoolTest, IdleObjectDestroyedFromOutsideIsReplacedWithoutParent) {
  eng::GameObject* parent = world.CreateObject("Parent");
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwReplacedTemplate"), 3);
  EventLog<eng::GameObject> ev(*pool);
  eng::GameObject* a = pool->Acquire(parent, kPrev);
  EXPECT_EQ(a->parent(), parent);
  pool->Release(a);
  // Bypasses the pool, whose idle entry now refers to an object that is gone.
  eng::Destroy(a);

  // The dead entry is replaced rather than skipped. Unlike the first object, the replacement
  // ignores the requested parent, and it takes over the lost one's place in the count: two create
  // events, createdCount still 1.
  eng::GameObject* fresh = pool->Acquire(parent, kPrev);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, a);
  EXPECT_EQ(fresh->parent(), nullptr);
  EXPECT_TRUE(fresh->activeInHierarchy());
  EXPECT_EQ(ev.Count("create"), 2);
  EXPECT_EQ(pool->createdCount, 1);
  EXPECT_EQ(Items(pool->acquiredQueue), (Objects{fresh}));
}

TEST_F(PoolTest, ClearDestroysEverythingAndTheSpentPoolHandsOutNothing) {
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwClearedTemplate"), 2);
  eng::GameObject* a = pool->Acquire(kPrev);
  eng::GameObject* b = pool->Acquire(kPrev);
  pool->Release(b);
  // Taken before Clear because a raw pointer cannot tell whether its object still exists, while a
  // Ref tests false once it is gone.
  const eng::Ref<eng::GameObject> refA(a), refB(b);
  pool->Clear();
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refB);
  EXPECT_TRUE(pool->waitAcquireQueue.empty());
  EXPECT_TRUE(pool->acquiredQueue.empty());
  // Clear does not give back capacity. The count stays at 2 of 2 with both queues empty, so the
  // next Acquire may not create and has no oldest entry to take, even under kPrev.
  EXPECT_EQ(pool->createdCount, 2);

  eng::LogCapture log;
  EXPECT_EQ(pool->Acquire(kPrev), nullptr);
  EXPECT_TRUE(log.Contains("当前池子内对象数量大于最大容量 -- 创建失败", eng::LogLevel::Info));
}

TEST_F(PoolTest, RemoveForgetsTheObjectButLeavesItAsItIs) {
  GameObjectPool* pool = GameObjectPool::CreatePool(Template("FwRemovedTemplate"), 2);
  EventLog<eng::GameObject> ev(*pool);
  eng::GameObject* a = pool->Acquire(kPrev);
  eng::GameObject* b = pool->Acquire(kPrev);
  pool->Release(b);
  pool->Remove(a);
  pool->Remove(b);
  EXPECT_TRUE(pool->acquiredQueue.empty());
  EXPECT_TRUE(pool->waitAcquireQueue.empty());
  EXPECT_EQ(ev.Count("remove"), 2);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(a->doomed());
  // Removed objects still count towards the capacity, so this pool has no room for new ones
  // although it holds nothing.
  EXPECT_EQ(pool->createdCount, 2);
}

TEST_F(PoolTest, TemplateCopiesGoUnderTheParentWithTheTemplatesPlacement) {
  eng::GameObject* tmpl = world.LoadTemplate("Pool/Shell");
  ASSERT_NE(tmpl, nullptr);
  eng::GameObject* parent = world.CreateObject("Rack");
  // An offset parent separates local from world placement: the copy must keep (1, 2, 3) locally,
  // where preserving a world position of (1, 2, 3) would give (-9, 2, 3).
  parent->transform().SetPosition({10, 0, 0});
  GameObjectPool* pool = GameObjectPool::CreatePool(tmpl, 4);
  eng::GameObject* shell = pool->Acquire(parent, kPrev);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->parent(), parent);
  EXPECT_EQ(shell->transform().localPosition(), eng::Vec3(1, 2, 3));
  EXPECT_NE(shell->GetComponent<FwShell>(), nullptr);
  EXPECT_FALSE(shell->isTemplate());
  EXPECT_EQ(GameObjectPool::allPool->at("Shell").get(), pool);
}

TEST_F(PoolTest, CreatePoolWithTheSameTemplateNameReturnsTheSamePool) {
  eng::GameObject* first = Template("FwSameName");
  eng::GameObject* second = Template("FwSameName");
  GameObjectPool* p1 = GameObjectPool::CreatePool(first, 3);
  // The later call wins: it swaps the template and raises the capacity from 3 to 5 on the pool
  // that holders of the first pointer are also using.
  GameObjectPool* p2 = GameObjectPool::CreatePool(second, 5);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p2->template_.get(), second);
  EXPECT_EQ(p2->Capacity, 5);
}

TEST_F(PoolTest, PoolWithoutTemplateIsRegisteredUnderOneKeyAndMakesEmptyObjects) {
  // Without a template there is no name to tell pools apart, so both calls meet in one pool and
  // the last capacity applies.
  GameObjectPool* p1 = GameObjectPool::CreatePool(nullptr, 3);
  GameObjectPool* p2 = GameObjectPool::CreatePool(nullptr, 4);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(GameObjectPool::allPool->at("GameObject - 0").get(), p1);
  EXPECT_EQ(p1->Capacity, 4);

  eng::GameObject* parent = world.CreateObject("Parent");
  eng::LogCapture log;
  eng::GameObject* made = p1->Acquire(parent, kPrev);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(log.Contains("当前预制体为空 - 生成临时物体", eng::LogLevel::Info));
  EXPECT_EQ(made->parent(), parent);
  EXPECT_TRUE(made->components().empty());
}

TEST_F(PoolTest, ComponentPoolIsOnePerTypeWhateverTheTemplate) {
  auto* t1 = world.CreateObject("T1")->AddComponent<FwPooledSame>();
  auto* t2 = world.CreateObject("T2")->AddComponent<FwPooledSame>();
  auto* p1 = fw::ComponentPool<FwPooledSame>::CreatePool(t1, 3);
  auto* p2 = fw::ComponentPool<FwPooledSame>::CreatePool(t2, 6);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1->template_.get(), t2);
  EXPECT_EQ(p1->Capacity, 6);

  // A copy of the template component (with its object), kept across scene changes.
  eng::GameObject* parent = world.CreateObject("Parent");
  FwPooledSame* made = p1->Acquire(parent, kPrev);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, t2);
  EXPECT_EQ(made->gameObject()->name(), "T2(Clone)");
  EXPECT_EQ(made->gameObject()->root()->scene(), &world.persistentScene());
}

TEST_F(PoolTest, ComponentPoolWithoutTemplateMakesSurvivingObjectsOutsideTheParent) {
  auto* pool = fw::ComponentPool<FwPooledBare>::CreatePool(nullptr, 2);
  eng::GameObject* parent = world.CreateObject("Parent");
  eng::LogCapture log;
  FwPooledBare* made = pool->Acquire(parent, kPrev);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(log.Contains("当前预制体为空 - 生成临时物体", eng::LogLevel::Info));
  EXPECT_EQ(made->gameObject()->parent(), nullptr);
  EXPECT_EQ(made->gameObject()->scene(), &world.persistentScene());
  pool->Release(made);
  EXPECT_FALSE(made->gameObject()->activeSelf());
  EXPECT_EQ(pool->Acquire(kPrev), made);
  EXPECT_TRUE(made->gameObject()->activeSelf());
}

TEST_F(PoolTest, ComponentPoolClearKeepsObjectsAndReplacesAbsentInUseEntries) {
  auto* pool = fw::ComponentPool<FwPooledCleared>::CreatePool(nullptr, 2);
  FwPooledCleared* a = pool->Acquire(kPrev);
  FwPooledCleared* b = pool->Acquire(kPrev);
  pool->Release(b);
  const eng::Ref<eng::GameObject> objA(a->gameObject()), objB(b->gameObject());
  const eng::Ref<FwPooledCleared> refA(a);
  pool->Clear();
  EXPECT_FALSE(refA);
  EXPECT_TRUE(objA);
  EXPECT_TRUE(objB);
  EXPECT_TRUE(pool->waitAcquireQueue.empty());
  // The two queues are treated differently: the idle one is emptied, while the in-use one keeps
  // its entry for a, now absent.
  ASSERT_EQ(pool->acquiredQueue.size(), 1u);
  EXPECT_FALSE(pool->acquiredQueue.front());

  // Full, nothing idle, an absent entry in use: a replacement is made and handed out.
  EventLog<FwPooledCleared> ev(*pool);
  eng::LogCapture log;
  // createdCount is still 2 of 2, so the pool turns to its oldest entry, finds it absent and fills
  // it with a new component. One create, one release and one acquire follow, and the count does
  // not grow.
  FwPooledCleared* replaced = pool->Acquire(kPrev);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(log.Count("要取出的物体为空 --- 创建"), 1);
  EXPECT_EQ(log.Count("当前池子内对象数量大于最大容量 -- 取最先进入的物体"), 1);
  EXPECT_EQ(ev.Count("create"), 1);
  EXPECT_EQ(ev.Count("release"), 1);
  EXPECT_EQ(ev.Count("acquire"), 1);
  EXPECT_EQ(Items(pool->acquiredQueue), std::vector<FwPooledCleared*>{replaced});
  EXPECT_EQ(pool->createdCount, 2);
}

}  // namespace

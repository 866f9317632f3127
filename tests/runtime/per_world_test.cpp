// Class-wide registries and values live in their World: whatever one World leaves in them, the
// next World starts from fresh state.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ad_limit.h"
#include "ads/ad_mgr.h"
#include "ads/ad_triggers.h"
#include "ads/switch_limits.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "framework/event_mgr.h"
#include "framework/object_pool.h"
#include "framework/singleton.h"
#include "gameplay/soundmanager.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "ui/currency.h"
#include "ui/hud_mgr.h"
#include "ui/ui_mgr.h"

namespace {

using QVN::ADFrame::ADMgr;

// Only its address matters: registering it leaves a handler behind in an event table.
void NoOp() {}

// A singleton of the test's own, so the template is checked without the state of a game class.
struct Tally : fw::SingletonClass<Tally> {
  int count = 0;
};

// Serves as the element type of a component pool, as a type key for the window tables and as a
// plain component to attach to objects.
class PooledThing : public eng::Component {
  ENGINE_COMPONENT(PooledThing, eng::Component)
};
ENGINE_REGISTER(PooledThing)
void PooledThing::Reflect(eng::TypeBuilder<PooledThing>&) {}

// One row of the table below. fresh takes no World because the class-wide values answer for the
// current one; fill gets the World only to create objects in it.
struct Registry {
  const char* name;
  std::function<void(eng::World&)> fill;  // leaves state behind
  std::function<bool()> fresh;            // the state of a World that has not used it
};

// Each fresh joins its checks with &&, so one leftover value is enough to fail a row. A new row
// needs a fill that changes at least one value its fresh looks at.
const Registry kRegistries[] = {
    {"EventMgr table", [](eng::World&) { fw::EventMgr::AddHandler(fw::EventIDEnum::Shoot, &NoOp); },
     [] { return fw::EventMgr::eventHandlerDict().empty(); }},
    {"GameObjectPool::allPool",
     [](eng::World& w) {
       fw::GameObjectPool::CreatePool(w.CreateObject("Shell"), 3)
           ->Acquire(fw::AcquireTypeWhenOverflow::AcquireNull);
     },
     [] { return fw::GameObjectPool::allPool->empty(); }},
    {"ComponentPool<T>::pool",
     [](eng::World&) {
       // Creating the pool and taking one element moves it away from the untouched state tested
       // below: capacity 10, nothing created, nothing acquired.
       auto* pool = fw::ComponentPool<PooledThing>::CreatePool(nullptr, 2);
       pool->Acquire(fw::AcquireTypeWhenOverflow::AcquireNull);
     },
     [] {
       const auto& pool = fw::ComponentPool<PooledThing>::pool();
       return pool.Capacity == 10 && pool.createdCount == 0 && pool.acquiredQueue.empty();
     }},
    {"SingletonClass<T>", [](eng::World&) { Tally::Instance()->count = 5; },
     [] { return Tally::Instance()->count == 0; }},
    {"UIMgr registries",
     [](eng::World&) {
       // Indexing with a missing key inserts an empty entry, which is enough to make the table
       // non-empty.
       ui::UIMgr::windowDict()[&PooledThing::StaticType()];
       ui::UIMgr::groupDict()[&PooledThing::StaticType()];
     },
     [] { return ui::UIMgr::windowDict().empty() && ui::UIMgr::groupDict().empty(); }},
    {"HUDMgr windows",
     [](eng::World& w) {
       ui::HUDMgr::hudParent = w.CreateObject("HUDParent");
       (*ui::HUDMgr::PromptWndDict)["提示"];
       ui::HUDMgr::promptQueue->emplace_back();
     },
     [] {
       return !ui::HUDMgr::hudParent && ui::HUDMgr::PromptWndDict->empty() &&
              ui::HUDMgr::promptQueue->empty();
     }},
    {"CurrencyMgr amounts and events",
     [](eng::World&) {
       ui::CurrencyMgr::OnCoinChange->Add(&NoOp);
       ui::CurrencyMgr::SetCurrency(ui::CurrencyType::Coin, 7);
     },
     [] {
       // A new World starts with 1000 coins, not 0, so the 7 stored by the fill is told apart from
       // the starting amount.
       return ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin) == 1000 &&
              ui::CurrencyMgr::OnCoinChange->empty();
     }},
    {"ADMgr class-wide fields",
     [](eng::World&) {
       ADMgr::hasInit = true;
       ADMgr::HasLoopBanner = true;
       ADMgr::LoopNativeTime = 5.0f;
       ADMgr::OnRewardFinish += fw::EventAction<>(&NoOp);
     },
     [] {
       // The starting loop time is 30 seconds, not zero. CurSDK and CurLimit are not touched by
       // the fill; they are only required to be unset.
       return !ADMgr::hasInit && !ADMgr::HasLoopBanner && ADMgr::LoopNativeTime == 30.0f &&
              ADMgr::OnRewardFinish->count() == 0 && !ADMgr::CurSDK && !ADMgr::CurLimit;
     }},
    {"ADLimit settings",
     [](eng::World&) {
       QVN::ADFrame::ADLimit::HasTreasure = true;
       QVN::ADFrame::ADLimit::isAdInit = true;
       QVN::ADFrame::ADLimit::isLimitLocation = true;
     },
     [] {
       using QVN::ADFrame::ADLimit;
       return !ADLimit::HasTreasure && !ADLimit::isAdInit && !ADLimit::isLimitLocation;
     }},
    {"remote switch values",
     [](eng::World&) {
       BraskADLimit::getGGType = 3;
       BraskADLimit::QDZ_PKG = std::string("com.scope shot");
     },
     [] { return BraskADLimit::getGGType == 0 && BraskADLimit::QDZ_PKG->empty(); }},
    {"LoopBannerBtn::hasLoop", [](eng::World&) { QVN::ADFrame::LoopBannerBtn::hasLoop = true; },
     [] { return !QVN::ADFrame::LoopBannerBtn::hasLoop; }},
    {"PlatformMessage",
     [](eng::World&) {
       PlatformMessage::mChannel = PlatformMessage::PLATFORM_HUAWEI;
       PlatformMessage::mServertype = std::string(PlatformMessage::SERVER_DEV);
       PlatformMessage::mQQ = std::string("12345");
       PlatformMessage::url = std::string("http://example.invalid/qzvrplwd.txt");
       PlatformMessage::mNetSwitch = true;
     },
     [] {
       // The address starts as kDefaultUrl, while the server type and the QQ value start with no
       // value at all.
       return PlatformMessage::mChannel == 0 && !PlatformMessage::mServertype &&
              !PlatformMessage::mQQ && *PlatformMessage::url == PlatformMessage::kDefaultUrl &&
              !PlatformMessage::mNetSwitch;
     }},
    {"GameEntry registry",
     [](eng::World& w) {
       (*GameEntry::UI).SetComponent(w.CreateObject("Canvas")->AddComponent<PooledThing>());
     },
     [] { return !GameEntry::UI; }},
    {"soundmanager::instance",
     [](eng::World& w) {
       // The instance refers to a component owned by the first World, so carried over it would
       // point into a World that is gone.
       gameplay::soundmanager::instance =
           w.CreateObject("Sound")->AddComponent<gameplay::soundmanager>();
     },
     [] { return !gameplay::soundmanager::instance; }},
};

TEST(PerWorldState, EachRegistryStartsFreshInTheNextWorld) {
  // SetEchoToStderr returns the former value, which is put back at the end for the tests that
  // follow.
  const bool echo = eng::log::SetEchoToStderr(false);
  for (const Registry& r : kRegistries) {
    {
      eng::World first;
      // Checked before the fill as well, so state left by an earlier row is reported here and not
      // blamed on this row's fill.
      ASSERT_TRUE(r.fresh()) << r.name << ": not fresh in a new World";
      r.fill(first);
      // A fill without effect would let the final check pass without proving anything.
      ASSERT_FALSE(r.fresh()) << r.name << ": the fill left nothing";
    }
    eng::World second;
    EXPECT_TRUE(r.fresh()) << r.name << ": the first World's state reached the second";
  }
  eng::log::SetEchoToStderr(echo);
}

TEST(PerWorldState, TwoLiveWorldsShareNoEntryAndTheEarlierOneKeepsItsOwn) {
  const bool echo = eng::log::SetEchoToStderr(false);
  eng::World earlier;
  // All rows fill the same World, so they must not undo each other's state.
  for (const Registry& r : kRegistries) r.fill(earlier);
  {
    eng::World later;  // the current World from here on
    // The earlier World is still alive and filled, so a value shared between Worlds would show up
    // here.
    for (const Registry& r : kRegistries) EXPECT_TRUE(r.fresh()) << r.name;
  }
  // With the later World destroyed, the earlier one is current again and must answer with the
  // values filled in before.
  for (const Registry& r : kRegistries)
    EXPECT_FALSE(r.fresh()) << r.name << ": lost with the later World";
  eng::log::SetEchoToStderr(echo);
}

}  // namespace

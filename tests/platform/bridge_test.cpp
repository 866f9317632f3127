// The common bridge, the receiver's routing and the channel components, against the desktop
// stand-in (set to answer nothing, so that the tests post the replies).

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/settings/settings.h"
#include "platform/platform_message.h"
#include "platform_world.h"

using platformtest::Calls;
using platformtest::PlatformWorld;

namespace {

TEST(EntryRegistry, FillsFromTheNamedChildrenAndKeepsThemAcrossASceneLoad) {
  PlatformWorld w;
  eng::GameObject* root = w.world.Find("SDK");
  ASSERT_NE(root, nullptr);
  // PlatformWorld has already filled the registry at this point, so the test only compares its
  // entries with the components found on the children by name.
  ASSERT_TRUE(GameEntry::CommonSDK);
  EXPECT_EQ(GameEntry::CommonSDK.get(),
            root->Find("CommonSDK")->GetComponent<CommonSDKComponent>());
  EXPECT_EQ(GameEntry::HUAWEISDK.get(),
            root->Find("HUAWEISDK")->GetComponent<HUAWEISDKComponent>());
  EXPECT_EQ(GameEntry::VIVOSDK.get(), root->Find("VIVOSDK")->GetComponent<VIVOSDKComponent>());
  EXPECT_TRUE(GameEntry::OPPOSDK && GameEntry::OhayooSDK && GameEntry::XiaoMiSDK);
  // The fixture's "Canvas" and "SceneMgr" carry no launch-screen components.
  EXPECT_FALSE(GameEntry::UI);
  EXPECT_FALSE(GameEntry::Scene);

  CommonSDKComponent* bridge = GameEntry::CommonSDK.get();
  // Marking the root has to come before the load, or the old scene would take the components with
  // it. The bridge pointer is kept from before the load so that the check below proves identity
  // and not just presence.
  w.world.DontDestroyOnLoad(root);
  ASSERT_TRUE(w.world.LoadScene("Menu"));
  w.Frame();
  EXPECT_EQ(w.world.activeScene().name(), "Menu");
  EXPECT_EQ(GameEntry::CommonSDK.get(), bridge);
}

TEST(EntryRegistry, AMissingChildIsLoggedAndLeavesItsPropertyAbsent) {
  PlatformWorld w;
  eng::LogCapture log;
  eng::GameObject* entry = w.world.CreateObject("Entry2");
  // The object stays inactive until its children and the GameEntry are in place, so the lookup of
  // children takes place on activation, with the two existing children already there.
  entry->SetActive(false);
  w.world.CreateObject("CommonSDK", entry)->AddComponent<CommonSDKComponent>();
  w.world.CreateObject("HONORSDK", entry)->AddComponent<HONORSDKComponent>();
  entry->AddComponent<GameEntry>();
  entry->SetActive(true);
  EXPECT_TRUE(log.Contains("GameEntry: no child \"HUAWEISDK\" with a HUAWEISDKComponent",
                           eng::LogLevel::Error));
  // The fixture's own entry had set this property. The second entry clears it when its child is
  // missing instead of leaving the older component in place.
  EXPECT_FALSE(GameEntry::HUAWEISDK);
  EXPECT_EQ(GameEntry::CommonSDK.get(),
            entry->Find("CommonSDK")->GetComponent<CommonSDKComponent>());
}

TEST(CommonBridge, CreatesOneSurvivingReceiverAndTakesTheActivity) {
  PlatformWorld w;
  CommonSDKComponent* bridge = GameEntry::CommonSDK.get();
  ASSERT_TRUE(bridge->m_PlatformObject);
  EXPECT_EQ(bridge->m_PlatformObject->name(), "MessageMaster");
  // The receiver sits in the persistent scene, which is what lets it survive a scene load.
  EXPECT_EQ(bridge->m_PlatformObject->scene(), &w.world.persistentScene());
  EXPECT_TRUE(bridge->m_CommonSDKHelper);
  EXPECT_FALSE(bridge->m_GameHelperJavaClass.expired());
  EXPECT_EQ(bridge->GetPlatformInfo(), w.standIn->getInfo());
}

// Every operation's message id, payload and log line.
TEST(ChannelComponents, RequestsAndCommonOperationsSendTheirIdsAndPayloads) {
  PlatformWorld w;
  struct Case {
    std::function<void()> call;
    int id;
    // Keeps a request without a payload (nullopt) apart from one with an empty text, since the two
    // are different messages to the native part.
    std::optional<std::string> payload;
    std::string log;
  };
  auto* oppo = GameEntry::OPPOSDK.get();
  auto* vivo = GameEntry::VIVOSDK.get();
  auto* hw = GameEntry::HUAWEISDK.get();
  auto* oy = GameEntry::OhayooSDK.get();
  auto* xm = GameEntry::XiaoMiSDK.get();
  auto* honor = w.world.Find("SDK")->Find("HONORSDK")->GetComponent<HONORSDKComponent>();
  // An id is the channel's hundred plus the event number: OhayooCommon(6) sends 400 + 6 = 406. The
  // native advert on VIVO goes out as event 10, so 210, where OPPO uses 104. The double spaces in
  // some log texts are part of what is matched.
  const std::vector<Case> cases = {
      {[&] { oy->OhayooCommon(6); }, 406, std::nullopt, "Ohayoo OhayooCommon =>6"},
      {[&] { honor->HONORCommon(6); }, 606, std::nullopt, "HONOR HONORCommon =>6"},
      {[&] { oppo->OPPOCommon(12, ""); }, 112, "", "OPPO OPPOCommon =>12"},
      {[&] { vivo->VIVOCommon(10, "unit-n"); }, 210, "unit-n", "VIVO VIVOCommon =>10"},
      {[&] { xm->XiaoMiCommon(95, "{\"a\":1}"); }, 595, "{\"a\":1}", "XiaoMi XiaoMiCommon =>95"},
      {[&] { hw->HUAWEIADInit(std::nullopt, {}); }, 301, std::nullopt, "HUAWEI AD init =>"},
      {[&] { hw->HUAWEIGameCenterInit(std::nullopt, {}); }, 302, std::nullopt,
       "HUAWEI GameCenter Init =>"},
      {[&] { hw->HUAWEILogin(std::nullopt, {}); }, 307, std::nullopt, "HUAWEI Login =>"},
      {[&] { hw->HUAWEIADVideoPlay("unit-v", {}); }, 305, "unit-v", "HUAWEI video play  =>unit-v"},
      {[&] { hw->HUAWEIADInsterVideoPlay("i", {}); }, 308, "i", "HUAWEI inster video play  =>i"},
      {[&] { hw->HUAWEIADNativeShow("n", {}); }, 304, "n", "HUAWEI native show =>n"},
      {[&] { oppo->OPPOADNativeShow(std::nullopt, {}); }, 104, std::nullopt, "OPPO native show =>"},
      {[&] { vivo->VIVOADNativeShow("v", {}); }, 210, "v", "VIVO native show =>v"},
      {[&] { xm->XiaoMiADNativeShow("x", {}); }, 504, "x", "XiaoMi native show =>x"},
      {[&] { oppo->OPPOADVideoPlay("o", {}); }, 105, "o", "OPPO video play  =>o"},
      {[&] { vivo->VIVOADInsterVideoPlay("", {}); }, 208, "", "VIVO inster video play  =>"},
      {[&] { oy->OhayooLogin(std::nullopt, {}); }, 407, std::nullopt, "Ohayoo Login =>"},
      {[&] { xm->XiaoMiGameCenterInit(std::nullopt, {}); }, 502, std::nullopt,
       "XiaoMi GameCenter Init =>"},
      {[&] { honor->HONORILogin("h", {}); }, 607, "h", "HONOR Login =>h"},
      {[&] { honor->HONORADInsterVideoPlay(std::nullopt, {}); }, 608, std::nullopt,
       "HONOR inster video play  =>"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a line logged by an earlier call from satisfying a later
    // check.
    eng::LogCapture log;
    const size_t before = w.standIn->received().size();
    c.call();
    // Exactly one message may be added. The assertion stops the test otherwise, because back()
    // would then not belong to this call.
    ASSERT_EQ(w.standIn->received().size(), before + 1) << c.log;
    const auto& got = w.standIn->received().back();
    EXPECT_EQ(got.id, c.id) << c.log;
    EXPECT_EQ(got.payload, c.payload) << c.log;
    EXPECT_TRUE(log.Contains(c.log, eng::LogLevel::Info)) << log.Text();
    EXPECT_TRUE(log.Contains("SendMessageToPlatform " + std::to_string(c.id))) << log.Text();
  }
  // The same event 5 on each channel shows the hundreds on their own, from 105 for OPPO to 605 for
  // HONOR.
  EXPECT_EQ(oppo->GetMessageId(5), 105);
  EXPECT_EQ(vivo->GetMessageId(5), 205);
  EXPECT_EQ(hw->GetMessageId(5), 305);
  EXPECT_EQ(oy->GetMessageId(5), 405);
  EXPECT_EQ(xm->GetMessageId(5), 505);
  EXPECT_EQ(honor->GetMessageId(5), 605);
}

TEST(ChannelComponents, WithoutANativePartRequestsLogAndStoreButSendNothing) {
  PlatformWorld w(/*withNativePart=*/false);
  Calls calls;
  eng::LogCapture log;
  GameEntry::HUAWEISDK->HUAWEIADInit(std::nullopt, calls.Callback(w.world));
  EXPECT_TRUE(log.Contains("HUAWEI AD init =>", eng::LogLevel::Info));
  EXPECT_FALSE(log.Contains("SendMessageToPlatform"));
  // The callback is stored even though nothing was sent, so the request's log line and its slot do
  // not depend on a native part.
  EXPECT_TRUE(GameEntry::HUAWEISDK->ADInitCallback);
  // Two seconds' worth of frames at sixty a second give a late reply the chance to show up; none
  // may.
  w.Frames(120);
  EXPECT_TRUE(calls.codes.empty());
  // The information is an empty text when there is no native object, and asking for it logs the
  // line checked next.
  EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), "");
  EXPECT_TRUE(log.Contains("不存在安卓对象"));
}

TEST(Routing, AVideoReplyCallsTheCallbackInTheFramesUpdateNotAtDelivery) {
  PlatformWorld w;
  Calls calls;
  GameEntry::HUAWEISDK->HUAWEIADVideoPlay("unit", calls.Callback(w.world));
  // Delivery itself only queues.
  GameEntry::CommonSDK->m_CommonSDKHelper->OnMessageFromPlatform(R"({"iMsgId":305,"iPararm1":1})");
  EXPECT_TRUE(calls.codes.empty());
  // The message waits in the queue until the next frame, so a callback does not run inside the
  // native part's call.
  EXPECT_EQ(GameEntry::CommonSDK->m_CommonSDKHelper->msgQueue.size(), 1u);
  w.Frame();
  ASSERT_EQ(calls.codes, std::vector<int>{1});
  EXPECT_EQ(calls.phases[0], eng::Phase::Update);

  // Through the native part's by-name delivery: delivered in NativeMessages, called in Update.
  w.Reply(305, 1);
  // Posting alone calls nothing; the count is still that of the first reply until a frame has run.
  EXPECT_EQ(calls.codes.size(), 1u);
  w.Frame();
  EXPECT_EQ(calls.codes, (std::vector<int>{1, 1}));  // the slot is kept: called again
  EXPECT_EQ(calls.phases[1], eng::Phase::Update);
}

TEST(Routing, UnroutedEventsAreErrorsAndForeignIdsAreDroppedSilently) {
  PlatformWorld w;
  Calls calls;
  auto* oppo = GameEntry::OPPOSDK.get();
  auto* hw = GameEntry::HUAWEISDK.get();
  auto* oy = GameEntry::OhayooSDK.get();
  auto* xm = GameEntry::XiaoMiSDK.get();
  auto* vivo = GameEntry::VIVOSDK.get();
  // One shared recorder sits in all of these slots, so an event that is routed to the wrong slot
  // shows up as a recorded code instead of passing unnoticed.
  hw->ADInitCallback = hw->GameCenterCallback = hw->ADVideoCallback = hw->HWLoginCallback =
      hw->ADInsterVideoCallback = hw->ADNativeCallback = calls.Callback(w.world);
  oppo->ADInitCallback = oppo->GameCenterCallback = oppo->ADVideoCallback =
      oppo->ADInsterVideoCallback = oppo->ADNativeCallback = calls.Callback(w.world);
  // VIVO's native advert slot is filled on purpose: event 4 (id 204) must be reported as unrouted
  // and must not reach it.
  vivo->ADNativeCallback = calls.Callback(w.world);
  oy->ADInsterVideoCallback = oy->HWLoginCallback = calls.Callback(w.world);
  xm->ADInsterVideoCallback = xm->HWLoginCallback = xm->ADNativeCallback = calls.Callback(w.world);

  struct Case {
    int id;
    const char* error;  // nullptr: no log line at all
  };
  // The first six ids belong to a known channel but carry an event it does not handle, for example
  // 303 is HUAWEI's event 3. The last four are dropped without a log line, including 601, which
  // carries HONOR's hundred.
  const Case cases[] = {
      {303, "PlatformMessage.PLATFORM_HUAWEI No EventId:3"},
      {107, "PlatformMessage.PLATFORM_OPPO No EventId:7"},
      {408, "PlatformMessage.PLATFORM_Ohayoo No EventId:8"},
      {508, "PlatformMessage.PLATFORM_XiaoMi No EventId:8"},
      // Native adverts are answered on event 10 on VIVO, and not at all on Ohayoo.
      {204, "PlatformMessage.PLATFORM_VIVO No EventId:4"},
      {404, "PlatformMessage.PLATFORM_Ohayoo No EventId:4"},
      {601, nullptr},
      {-2, nullptr},
      {0, nullptr},
      {1234, nullptr},
  };
  for (const Case& c : cases) {
    eng::LogCapture log;
    w.Reply(c.id, 1);
    w.Frame();
    EXPECT_TRUE(calls.codes.empty()) << c.id;
    if (c.error) {
      EXPECT_TRUE(log.Contains(c.error, eng::LogLevel::Error)) << log.Text();
      // A single line per reply: neither a second route nor a repeat may report the same event
      // again.
      EXPECT_EQ(log.Count("No EventId"), 1) << log.Text();
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.id << ": " << log.Text();
    }
  }
}

TEST(Routing, TwoRepliesInOneFrameCallInArrivalOrder) {
  PlatformWorld w;
  Calls calls;
  GameEntry::OPPOSDK->OPPOADInit(std::nullopt, calls.Callback(w.world));
  // Both replies wait in the queue for one frame. The different codes 0 and 1 make a reversed or
  // merged delivery visible.
  w.Reply(101, 0);
  w.Reply(101, 1);
  w.Frame();
  EXPECT_EQ(calls.codes, (std::vector<int>{0, 1}));
}

TEST(Routing, BadRepliesAreDiscardedWithAnErrorAndTheNextOnesStillRun) {
  PlatformWorld w;
  Calls calls;
  GameEntry::HUAWEISDK->HUAWEIADVideoPlay("u", calls.Callback(w.world));
  // The texts fail at different stages: parsing, the kind of value, the id, and finally the code
  // of a reply that is already routed. The code 1.0 is refused although its value is whole, and
  // 99999999999 is refused because it does not fit a 32-bit int. The last id is the largest
  // unsigned 64-bit number, so it must not wrap into some other id.
  const char* bad[] = {
      R"({"iMsgId":305,"iPa)",                     // garbled
      "",                                          // empty text
      "[305, 1]",                                  // not an object
      R"({"iPararm1":1})",                         // no id
      R"({"iMsgId":"305","iPararm1":1})",          // id as text
      R"({"iMsgId":305.5,"iPararm1":1})",          // id not whole
      R"({"iMsgId":305})",                         // routed, no code
      R"({"iMsgId":305,"iPararm1":"1"})",          // code as text
      R"({"iMsgId":305,"iPararm1":1.0})",          // code not an integer
      R"({"iMsgId":305,"iPararm1":99999999999})",  // code out of range
      R"({"iMsgId":18446744073709551615,"iPararm1":1})",
  };
  for (const char* text : bad) {
    eng::LogCapture log;
    // The bad text is posted between two good replies. Codes 1 and 0 then prove both that it
    // called nothing and that it did not stop the rest of the queue.
    w.Reply(305, 1);
    w.PostText(text);
    w.Reply(305, 0);
    w.Frame();
    EXPECT_EQ(calls.codes, (std::vector<int>{1, 0})) << text;
    EXPECT_EQ(log.Count("discarded"), 1) << text << "\n" << log.Text();
    // The recorder is shared by all texts, so it is emptied for the next one.
    calls.codes.clear();
  }
}

TEST(Routing, AChannelMissingFromTheRegistryIsAnError) {
  PlatformWorld w;
  // Clears the entry after the world has filled it, so reply 501 is routed to a channel whose
  // component is absent.
  GameEntry::XiaoMiSDK = nullptr;
  eng::LogCapture log;
  w.Reply(501, 1);
  w.Frame();
  EXPECT_TRUE(
      log.Contains("GameEntry.XiaoMiSDK is not set; reply 501 discarded", eng::LogLevel::Error));
}

TEST(Slots, ANewRequestReplacesTheSlotEvenFromInsideTheCallback) {
  PlatformWorld w;
  auto* xm = GameEntry::XiaoMiSDK.get();
  std::vector<std::string> seen;
  // The callback overwrites the slot it is being called from, so the call must not depend on the
  // slot's content staying as it was. The second reply of the same frame already goes to the new
  // callback, giving "first 1" and then "second 0".
  xm->XiaoMiADVideoPlay("a", [&](int code) {
    seen.push_back("first " + std::to_string(code));
    // Replaces the slot that is being called.
    xm->XiaoMiADVideoPlay("b", [&](int c) { seen.push_back("second " + std::to_string(c)); });
  });
  w.Reply(505, 1);
  w.Reply(505, 0);
  w.Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 0"}));
}

TEST(Slots, ACallbackBoundToADestroyedOwnerIsNotCalled) {
  PlatformWorld w;
  eng::GameObject* owner = w.world.CreateObject("Owner");
  int calls = 0;
  // The callback is tied to the owner object, which decides whether it may still be called.
  GameEntry::OhayooSDK->OhayooLogin(std::nullopt, SDKCallback(owner, [&](int) { ++calls; }));
  w.Reply(407, 1);
  w.Frame();
  EXPECT_EQ(calls, 1);
  eng::Destroy(owner);
  // The slot counts as empty right after Destroy, before another frame has run. The second reply
  // therefore leaves the count at 1.
  EXPECT_FALSE(GameEntry::OhayooSDK->HWLoginCallback);
  w.Reply(407, 1);
  w.Frame();
  EXPECT_EQ(calls, 1);
}

TEST(Receiver, AReloadedStartSceneMakesASecondReceiverButEachReplyRunsOnce) {
  PlatformWorld w;
  // The first SDK object survives while the reloaded scene brings its own, which is how two
  // receivers of the same name come about.
  w.world.DontDestroyOnLoad(w.world.Find("SDK"));
  ASSERT_TRUE(w.world.LoadScene("Start"));
  w.Frame();
  int receivers = 0;
  for (eng::GameObject* r : w.world.LoadedRoots()) receivers += r->name() == "MessageMaster";
  // Both receivers stay alive. The single recorded code below shows that a reply sent by name does
  // not run once for each of them.
  EXPECT_EQ(receivers, 2);
  Calls calls;
  GameEntry::HUAWEISDK->HUAWEIGameCenterInit(std::nullopt, calls.Callback(w.world));
  w.Reply(302, 1);
  w.Frame();
  EXPECT_EQ(calls.codes, std::vector<int>{1});
}

TEST(Receiver, RepliesWithoutATargetAreDroppedWithAWarning) {
  PlatformWorld w;
  eng::LogCapture log;
  // Delivery goes by object name and entry name. The first post fails on the object and the second
  // on the entry, and each has its own warning.
  w.native->Post("NoSuchObject", "OnMessageFromPlatform", "{}");
  w.native->Post("MessageMaster", "NoSuchEntry", "{}");
  w.Frame();
  EXPECT_TRUE(log.Contains("no active object \"NoSuchObject\"", eng::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("has no NoSuchEntry", eng::LogLevel::Warning));
}

}  // namespace

namespace {

TEST(PlatformMessageSettings, TheConfigurationAddressIsASetting) {
  eng::World world;
  world.AddService<eng::Settings>();
  // Copies the setting into the static url. This world has no values of its own, so the default
  // address is expected.
  PlatformMessage::LoadSettings(world);
  EXPECT_EQ(*PlatformMessage::url, "http://127.0.0.1:18080/qzvrplwd.txt");
  eng::World other;
  eng::SettingValues values;
  std::string error;
  // The value has to be set before the service is added, because the service is built from these
  // values.
  ASSERT_TRUE(values.Set("platform.config_url", "https://config.example/qzvrplwd.txt", error));
  other.AddService<eng::Settings>(values);
  PlatformMessage::LoadSettings(other);
  EXPECT_EQ(*PlatformMessage::url, "https://config.example/qzvrplwd.txt");
  // The url is static and outlives both worlds, so the default is put back for the tests that run
  // after this one in the process.
  PlatformMessage::url = PlatformMessage::kDefaultUrl;
}

}  // namespace

/*
 * Sends numbered messages to the Android activity and brings its JSON replies back to the channel
 * components. Init has to run before anything is sent, since it sets up the receiver object and
 * takes the activity. Replies are parsed and queued on delivery, then routed by id during Update.
 * The queue has no lock, so delivery and Update must share a thread.
 */
#include "platform/common_sdk.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/native/native.h"
#include "platform/channel_sdk.h"
#include "platform/channels.h"
#include "platform/game_entry.h"

namespace {
/// A reply text for a log line: long or broken texts are cut.
std::string Quote(std::string_view text) {
  // Counts bytes, not characters.
  constexpr size_t kMax = 200;
  std::string s(text.substr(0, kMax));
  if (text.size() > kMax) s += "...";
  return s;
}
}  // namespace

std::optional<int> ReplyInt(const eng::Json& msg, const char* key) {
  if (!msg.is_object()) return std::nullopt;
  auto it = msg.find(key);
  if (it == msg.end() || !it->is_number_integer()) return std::nullopt;
  // Large unsigned values must be checked as unsigned: read as long long, 18446744073709551615
  // would become -1 and pass the range check below.
  if (it->is_number_unsigned()) {
    const auto v = it->get<unsigned long long>();
    if (v > static_cast<unsigned long long>(INT32_MAX)) return std::nullopt;
    return static_cast<int>(v);
  }
  const auto v = it->get<long long>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// CommonSDKComponent ------------------------------------------------------------------------------

ENGINE_REGISTER(CommonSDKComponent)
void CommonSDKComponent::Reflect(eng::TypeBuilder<CommonSDKComponent>& t) {
  t.Field("m_PlatformObject", &CommonSDKComponent::m_PlatformObject);
}

void CommonSDKComponent::Init() {
  if (!m_PlatformObject) {
    eng::GameObject* receiver = world().CreateObject(kReceiverObjectName);
    // Keeps the receiver across scene changes, so replies still find it by name.
    world().DontDestroyOnLoad(receiver);
    m_PlatformObject = receiver;
    m_CommonSDKHelper = receiver->AddComponent<CommonSDKHelper>();
  } else {
    // A receiver set in the scene brings its own helper; give it one if it lacks it.
    CommonSDKHelper* helper = m_PlatformObject->GetComponent<CommonSDKHelper>();
    m_CommonSDKHelper = helper ? helper : m_PlatformObject->AddComponent<CommonSDKHelper>();
  }
  m_GameHelperJavaClass = eng::CurrentActivity(world());
  eng::log::Info("Platform Init com.vexdor.minigame.MessageMaster");
}

void CommonSDKComponent::SendMessageToPlatform(int msgId, const SDKPayload& payload) {
  // The lock keeps the activity alive for the length of this call; once it has gone, the message
  // is dropped before the log line.
  std::shared_ptr<eng::NativeActivity> activity = m_GameHelperJavaClass.lock();
  if (!activity) return;
  eng::log::Info("SendMessageToPlatform " + std::to_string(msgId));
  activity->sendMessageToPlatform(msgId, payload);
}

std::string CommonSDKComponent::GetPlatformInfo() {
  std::shared_ptr<eng::NativeActivity> activity = m_GameHelperJavaClass.lock();
  if (!activity) {
    eng::log::Warning("不存在安卓对象");
    return {};
  }
  return activity->getInfo();
}

// CommonSDKHelper ---------------------------------------------------------------------------------

ENGINE_REGISTER(CommonSDKHelper)
void CommonSDKHelper::Reflect(eng::TypeBuilder<CommonSDKHelper>& t) {
  // Delivery goes by this name, so it must stay equal to kReceiverEntry.
  t.Method("OnMessageFromPlatform", &CommonSDKHelper::OnMessageFromPlatform);
}

CommonSDKHelper::CommonSDKHelper() = default;
CommonSDKHelper::~CommonSDKHelper() = default;

void CommonSDKHelper::OnMessageFromPlatform(const std::string& message) {
  // The false turns exceptions off; a broken text comes back as a discarded value, tested next.
  eng::Json msg = eng::Json::parse(message, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) {
    eng::log::Error("CommonSDKHelper: reply is not a JSON object, discarded: " + Quote(message));
    return;
  }
  msgQueue.push_back(std::move(msg));
}

void CommonSDKHelper::Update() {
  // A callback may queue further replies (they run in this same step) or destroy the receiver
  // (the rest waits: a doomed receiver routes nothing).
  while (!msgQueue.empty() && !doomed()) {
    // Taken off the queue before routing, so a callback that appends replies cannot disturb this
    // one.
    eng::Json msg = std::move(msgQueue.front());
    msgQueue.pop_front();
    Route(msg);
  }
}

void CommonSDKHelper::Route(const eng::Json& msg) {
  const std::optional<int> id = ReplyInt(msg, "iMsgId");
  if (!id) {
    eng::log::Error("CommonSDKHelper: reply without an integer iMsgId discarded: " +
                    Quote(msg.dump()));
    return;
  }
  // Id 304 gives event 4 here and channel 3 below.
  const int event = *id % 100;
  const Channel* channel = Channel::OfMessage(*id);
  // Tested before component(), which returns nullptr both for a row without an entry and for a
  // missing component; only the second is logged as an error.
  if (!channel || !channel->entry) return;  // no channel of the registry: dropped without a word
  ChannelSDKComponent* target = channel->component();
  if (!target) {
    eng::log::Error("CommonSDKHelper: GameEntry." + channel->entryName() + " is not set; reply " +
                    std::to_string(*id) + " discarded");
    return;
  }
  // Runs inside Update, and msg lives only until this call returns to it.
  target->HandlerCallBack(event, msg);
}

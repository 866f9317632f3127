#pragma once
/// The common bridge to the native part and the receiver of its replies.
///
/// `CommonSDKComponent` (on the entry's child "CommonSDK") creates the message-receiver object
/// when it is created, takes the current activity, sends numbered messages and asks for the
/// platform information. The native part delivers each reply by name to the receiver object
/// ("MessageMaster", entry "OnMessageFromPlatform"); `CommonSDKHelper` there only queues it,
/// and routes the queue once per frame (in its Update) to the channel component of the
/// entry registry that the id's range names (the channel's property in the channel table,
/// platform/channels.h), which calls the stored callback.
///
/// | id range | channel component   |
/// |----------|---------------------|
/// | 100-199  | GameEntry::OPPOSDK   |
/// | 200-299  | GameEntry::VIVOSDK   |
/// | 300-399  | GameEntry::HUAWEISDK |
/// | 400-499  | GameEntry::OhayooSDK |
/// | 500-599  | GameEntry::XiaoMiSDK |
/// | other    | dropped without a log (HONOR's 600-699 and -2 included) |

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "platform/sdk_callback.h"

namespace eng {
class NativeActivity;
}

class CommonSDKHelper;

/// The integer member `key` of a reply when it holds one that fits an int; none otherwise.
std::optional<int> ReplyInt(const eng::Json& msg, const char* key);

class CommonSDKComponent : public eng::Component {
  ENGINE_COMPONENT(CommonSDKComponent, eng::Component)

 public:
  /// The name of the message-receiver object and of its entry, as the native part addresses
  /// them.
  static constexpr const char* kReceiverObjectName = "MessageMaster";
  static constexpr const char* kReceiverEntry = "OnMessageFromPlatform";

  /// The message-receiver object (may be set in the scene; created by `Init` when unset).
  eng::Ref<eng::GameObject> m_PlatformObject;
  /// The current activity, taken once by `Init`; reads as absent when there is no native part.
  std::weak_ptr<eng::NativeActivity> m_GameHelperJavaClass;
  /// The receiver component on the message-receiver object.
  eng::Ref<CommonSDKHelper> m_CommonSDKHelper;

  /// Runs when the component is created: the receiver object, the activity, a log line.
  void Init();
  /// Hands one message to the native part and returns at once. Without a native part: nothing.
  void SendMessageToPlatform(int msgId, const SDKPayload& payload);
  /// The activity's "getInfo" text; the empty text (and a log line) without a native part.
  std::string GetPlatformInfo();

  void Awake() override { Init(); }
};

class CommonSDKHelper : public eng::Component {
  ENGINE_COMPONENT(CommonSDKHelper, eng::Component)

 public:
  CommonSDKHelper();
  ~CommonSDKHelper() override;

  /// The entry the native part calls with one reply text. Parses and queues it; nothing else
  /// happens at delivery. A text that is not a JSON object is discarded with an error.
  void OnMessageFromPlatform(const std::string& message);
  /// Routes every queued reply, in arrival order (runs once per frame).
  void Update() override;

  /// Replies waiting for the next per-frame step (first in, first out).
  std::list<eng::Json> msgQueue;

 private:
  void Route(const eng::Json& msg);
};

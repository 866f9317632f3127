/*
 * Carries requests to the platform side and routes the replies back. Request stores the caller's
 * callback in a slot and Send passes a message number, channel base plus event id, to the common
 * bridge; later HandlerCallBack finds the slot by the same event id and Invoke calls it. Both
 * directions rely on EventOf, so a request and its reply cannot disagree on the event. Each
 * channel's constructor only states which slots it has, and a null slot pointer means that kind is
 * neither sent nor routed.
 */
#include "platform/channel_sdk.h"

#include <cassert>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"

namespace {

/// The log line of each kind of request, after the channel's word.
constexpr const char* kRequestLog[kSDKRequestKinds] = {
    " AD init =>",     " GameCenter Init =>", " Login =>",
    " video play  =>", " native show =>",     " inster video play  =>",
};

// The shared event constants stop at 6, and ids from 7 up vary by channel: 8 is
// EVENT_SwitchAccount for Ohayoo and EVENT_NATIVE for XiaoMi. Neither of those hands over an
// interstitial slot, so this meaning of 8 is not applied to them.
constexpr int kLoginEvent = 7;
constexpr int kInsterVideoEvent = 8;

}  // namespace

// Shared machinery ---------------------------------------------------------------------------

ChannelSDKComponent::ChannelSDKComponent(int number, const Slots& slots)
    : channel_(Channel::Of(number)),
      base_(100 * number),
      word_(channel_ ? channel_->word : "?"),
      slots_{slots.adInit, slots.gameCenter, slots.login,
             slots.video,  slots.native,     slots.insterVideo} {
  // Where asserts are compiled out, a number without a row leaves the word "?" and the native slot
  // removed, while the base is still 100 times the number.
  assert(channel_ && "a channel component needs its row in the channel table");
  // A native slot is routed by the row's native event: a row without one routes none.
  if (!channel_ || channel_->adverts.native == 0)
    slots_[static_cast<int>(SDKRequest::ADNativeShow)] = nullptr;
}

// The Has test also protects the native case below: the constructor clears that slot when there is
// no row, so channel_ is set whenever that case is reached.
int ChannelSDKComponent::EventOf(SDKRequest kind) const {
  if (!Has(kind)) return 0;
  switch (kind) {
    case SDKRequest::ADInit:
      return EVENT_INITAD;
    case SDKRequest::GameCenterInit:
      return EVENT_INITGAMECENTER;
    case SDKRequest::Login:
      return kLoginEvent;
    case SDKRequest::ADVideoPlay:
      return EVENT_ADVIDEO;
    case SDKRequest::ADNativeShow:
      return channel_->adverts.native;
    case SDKRequest::ADInsterVideoPlay:
      return kInsterVideoEvent;
  }
  return 0;
}

bool ChannelSDKComponent::Request(SDKRequest kind, const SDKPayload& payload,
                                  SDKCallback callback) {
  // The enumerator's value indexes both the log table and slots_, so the order of SDKRequest,
  // kRequestLog and the constructor's slot list must stay the same.
  const int k = static_cast<int>(kind);
  if (!Has(kind)) {
    eng::log::Error(std::string(word_) + "SDKComponent: the channel has no" + kRequestLog[k] +
                    " request; nothing sent");
    return false;
  }
  eng::log::Info(word_ + std::string(kRequestLog[k]) + payload.value_or(""));
  *slots_[k] = std::move(callback);
  // Sent only after the callback is stored, so a reply that arrives during the send already finds
  // it. For HUAWEI, base 300, a video request goes out as 305.
  Send(EventOf(kind), payload);
  // True means the channel has this kind, not that the message left: with no bridge, Send only
  // logs, and the callback stays in its slot.
  return true;
}

void ChannelSDKComponent::Common(int eventId, const SDKPayload& payload) {
  eng::log::Info(std::string(word_) + " " + word_ + "Common =>" + std::to_string(eventId));
  // A channel whose row has commonPayload off drops even a payload the caller passed. The event id
  // is sent as given, without a check against the routed events.
  Send(eventId, channel_ && channel_->commonPayload ? payload : std::nullopt);
}

// The bridge is looked up on every send, so it may be set after this component is created.
void ChannelSDKComponent::Send(int eventId, const SDKPayload& payload) {
  CommonSDKComponent* bridge = GameEntry::CommonSDK.get();
  if (!bridge) {
    eng::log::Error(std::string(word_) + "SDKComponent: GameEntry.CommonSDK is not set; message " +
                    std::to_string(GetMessageId(eventId)) + " not sent");
    return;
  }
  bridge->SendMessageToPlatform(GetMessageId(eventId), payload);
}

// Scans the kinds for the one whose event matches. Event 5, for example, stops at ADVideoPlay on a
// channel with a video slot.
void ChannelSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  for (int k = 0; k < kSDKRequestKinds; ++k) {
    if (!slots_[k] || EventOf(static_cast<SDKRequest>(k)) != eventId) continue;
    if (std::optional<int> code = ReadCode(msg)) Invoke(*slots_[k], *code);
    // A routed event ends here even if its code was unreadable, so such a reply logs ReadCode's
    // error and not the unknown-event one as well.
    return;
  }
  NoEventId(eventId);
}

void ChannelSDKComponent::Invoke(const SDKCallback& slot, int code) {
  // A slot can exist with no callback stored, when the reply comes before any request; it is then
  // dropped without a log line.
  if (!slot) return;
  // A copy: the callback may store a new one in the slot it came from.
  const SDKCallback call = slot;  // NOLINT(performance-unnecessary-copy-initialization)
  call(code);
}

// Returns no value instead of a default number, so a malformed reply cannot be taken for a real
// result code. The whole message goes into the log.
std::optional<int> ChannelSDKComponent::ReadCode(const eng::Json& msg) const {
  if (std::optional<int> code = ReplyInt(msg, "iPararm1")) return code;
  eng::log::Error("PlatformMessage.PLATFORM_" + std::string(word_) +
                  " reply without an integer iPararm1 discarded: " + msg.dump());
  return std::nullopt;
}

void ChannelSDKComponent::NoEventId(int eventId) const {
  eng::log::Error("PlatformMessage.PLATFORM_" + std::string(word_) +
                  " No EventId:" + std::to_string(eventId));
}

// The channels: their row and the slots their replies are routed to ---------------------------

ENGINE_REGISTER(OPPOSDKComponent)
void OPPOSDKComponent::Reflect(eng::TypeBuilder<OPPOSDKComponent>&) {}
// The base constructor runs before these callback fields are constructed, so it may only store
// their addresses, not read through them. Kinds left out of the list keep a null pointer: here a
// login request is refused and a reply for event 7 is logged as unknown.
OPPOSDKComponent::OPPOSDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_OPPO, {.adInit = &ADInitCallback,
                                                           .gameCenter = &GameCenterCallback,
                                                           .video = &ADVideoCallback,
                                                           .native = &ADNativeCallback,
                                                           .insterVideo = &ADInsterVideoCallback}) {
}

ENGINE_REGISTER(VIVOSDKComponent)
void VIVOSDKComponent::Reflect(eng::TypeBuilder<VIVOSDKComponent>&) {}
// Hands over the same kinds as OPPO; the native event may still differ, as it comes from the
// channel's row.
VIVOSDKComponent::VIVOSDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_VIVO, {.adInit = &ADInitCallback,
                                                           .gameCenter = &GameCenterCallback,
                                                           .video = &ADVideoCallback,
                                                           .native = &ADNativeCallback,
                                                           .insterVideo = &ADInsterVideoCallback}) {
}

ENGINE_REGISTER(HUAWEISDKComponent)
void HUAWEISDKComponent::Reflect(eng::TypeBuilder<HUAWEISDKComponent>&) {}
// The one channel here that hands over all six slots.
HUAWEISDKComponent::HUAWEISDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_HUAWEI,
                          {.adInit = &ADInitCallback,
                           .gameCenter = &GameCenterCallback,
                           .login = &HWLoginCallback,
                           .video = &ADVideoCallback,
                           .native = &ADNativeCallback,
                           .insterVideo = &ADInsterVideoCallback}) {}

// Ohayoo and XiaoMi route no interstitial replies: their slot is there, no request sets it.
ENGINE_REGISTER(OhayooSDKComponent)
void OhayooSDKComponent::Reflect(eng::TypeBuilder<OhayooSDKComponent>&) {}
// With no native slot given, a native request is refused whatever the row says.
OhayooSDKComponent::OhayooSDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_Ohayoo, {.adInit = &ADInitCallback,
                                                             .gameCenter = &GameCenterCallback,
                                                             .login = &HWLoginCallback,
                                                             .video = &ADVideoCallback}) {}

ENGINE_REGISTER(XiaoMiSDKComponent)
void XiaoMiSDKComponent::Reflect(eng::TypeBuilder<XiaoMiSDKComponent>&) {}
// Native replies follow the row's native event, not the class's EVENT_NATIVE constant, which
// routing does not consult.
XiaoMiSDKComponent::XiaoMiSDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_XiaoMi, {.adInit = &ADInitCallback,
                                                             .gameCenter = &GameCenterCallback,
                                                             .login = &HWLoginCallback,
                                                             .video = &ADVideoCallback,
                                                             .native = &ADNativeCallback}) {}

ENGINE_REGISTER(HONORSDKComponent)
void HONORSDKComponent::Reflect(eng::TypeBuilder<HONORSDKComponent>&) {}
// Has login and interstitial video but no native slot, so Request logs an error and returns false
// for ADNativeShow.
HONORSDKComponent::HONORSDKComponent()
    : ChannelSDKComponent(PlatformMessage::PLATFORM_HONOR,
                          {.adInit = &ADInitCallback,
                           .gameCenter = &GameCenterCallback,
                           .login = &HWLoginCallback,
                           .video = &ADVideoCallback,
                           .insterVideo = &ADInsterVideoCallback}) {}

#include "platform/channel_sdk.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"

// Shared machinery ---------------------------------------------------------------------------

void ChannelSDKComponent::Request(const char* logPrefix, const SDKPayload& payload, int eventId,
                                  SDKCallback& slot, SDKCallback callback) {
  eng::log::Info(std::string(logPrefix) + payload.value_or(""));
  slot = std::move(callback);
  Send(eventId, payload);
}

void ChannelSDKComponent::Common(const char* logPrefix, int eventId, const SDKPayload& payload) {
  eng::log::Info(std::string(logPrefix) + std::to_string(eventId));
  Send(eventId, payload);
}

void ChannelSDKComponent::Send(int eventId, const SDKPayload& payload) {
  CommonSDKComponent* bridge = GameEntry::CommonSDK.get();
  if (!bridge) {
    eng::log::Error(std::string(word_) + "SDKComponent: GameEntry.CommonSDK is not set; message " +
                    std::to_string(GetMessageId(eventId)) + " not sent");
    return;
  }
  bridge->SendMessageToPlatform(GetMessageId(eventId), payload);
}

void ChannelSDKComponent::Invoke(const SDKCallback& slot, int code) {
  if (!slot) return;
  // A copy: the callback may store a new one in the slot it came from.
  const SDKCallback call = slot;  // NOLINT(performance-unnecessary-copy-initialization)
  call(code);
}

std::optional<int> ChannelSDKComponent::ReadCode(const eng::Json& msg) const {
  if (std::optional<int> code = ReplyInt(msg, "iPararm1")) return code;
  eng::log::Error("PlatformMessage.PLATFORM_" + std::string(word_) +
                  " reply without an integer iPararm1 discarded: " + msg.dump());
  return std::nullopt;
}

void ChannelSDKComponent::NoEventId(int eventId) const {
  eng::log::Error("PlatformMessage.PLATFORM_" + std::string(word_) + " No EventId:" +
                  std::to_string(eventId));
}

// OPPO ----------------------------------------------------------------------------------------

ENGINE_REGISTER(OPPOSDKComponent)
void OPPOSDKComponent::Reflect(eng::TypeBuilder<OPPOSDKComponent>&) {}

void OPPOSDKComponent::OPPOADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("OPPO AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void OPPOSDKComponent::OPPOGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("OPPO GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void OPPOSDKComponent::OPPOADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("OPPO video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void OPPOSDKComponent::OPPOADNativeShow(const SDKPayload& str, SDKCallback callback) {
  Request("OPPO native show =>", str, EVENT_ADINSERT, ADNativeCallback, std::move(callback));
}

void OPPOSDKComponent::OPPOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("OPPO inster video play  =>", str, EVENT_ADINSERTVIDEO, ADInsterVideoCallback, std::move(callback));
}

void OPPOSDKComponent::OPPOCommon(int eventid, const SDKPayload& strJson) {
  Common("OPPO OPPOCommon =>", eventid, strJson);
}

void OPPOSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) OPPOADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) OPPOGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) OPPOADVideoCallback(*code);
      return;
    case EVENT_ADINSERT:
      if (std::optional<int> code = ReadCode(msg)) OPPOADNativeCallback(*code);
      return;
    case EVENT_ADINSERTVIDEO:
      if (std::optional<int> code = ReadCode(msg)) OPPOADInsterVideoCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

// VIVO ----------------------------------------------------------------------------------------

ENGINE_REGISTER(VIVOSDKComponent)
void VIVOSDKComponent::Reflect(eng::TypeBuilder<VIVOSDKComponent>&) {}

void VIVOSDKComponent::VIVOADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("VIVO AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void VIVOSDKComponent::VIVOGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("VIVO GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void VIVOSDKComponent::VIVOADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("VIVO video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void VIVOSDKComponent::VIVOADNativeShow(const SDKPayload& str, SDKCallback callback) {
  Request("VIVO native show =>", str, EVENT_ADMODELVIEW, ADNativeCallback, std::move(callback));
}

void VIVOSDKComponent::VIVOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("VIVO inster video play  =>", str, EVENT_ADINSERTVIDEO, ADInsterVideoCallback, std::move(callback));
}

void VIVOSDKComponent::VIVOCommon(int eventid, const SDKPayload& strJson) {
  Common("VIVO VIVOCommon =>", eventid, strJson);
}

void VIVOSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) VIVOADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) VIVOGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) VIVOADVideoCallback(*code);
      return;
    case EVENT_ADMODELVIEW:
      if (std::optional<int> code = ReadCode(msg)) VIVOADNativeCallback(*code);
      return;
    case EVENT_ADINSERTVIDEO:
      if (std::optional<int> code = ReadCode(msg)) VIVOADInsterVideoCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

// HUAWEI --------------------------------------------------------------------------------------

ENGINE_REGISTER(HUAWEISDKComponent)
void HUAWEISDKComponent::Reflect(eng::TypeBuilder<HUAWEISDKComponent>&) {}

void HUAWEISDKComponent::HUAWEIADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("HUAWEI AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEIGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("HUAWEI GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEILogin(const SDKPayload& strJson, SDKCallback callback) {
  Request("HUAWEI Login =>", strJson, EVENT_HWLOGIN, HWLoginCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEIADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("HUAWEI video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEIADNativeShow(const SDKPayload& str, SDKCallback callback) {
  Request("HUAWEI native show =>", str, EVENT_ADINSERT, ADNativeCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEIADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("HUAWEI inster video play  =>", str, EVENT_ADINSERTVIDEO, ADInsterVideoCallback, std::move(callback));
}

void HUAWEISDKComponent::HUAWEICommon(int eventid, const SDKPayload& strJson) {
  Common("HUAWEI HUAWEICommon =>", eventid, strJson);
}

void HUAWEISDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) HUAWEIADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) HUAWEIGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) HUAWEIADVideoCallback(*code);
      return;
    case EVENT_ADINSERT:
      if (std::optional<int> code = ReadCode(msg)) HUAWEIADNativeCallback(*code);
      return;
    case EVENT_HWLOGIN:
      if (std::optional<int> code = ReadCode(msg)) HUAWEILoginCallback(*code);
      return;
    case EVENT_ADINSERTVIDEO:
      if (std::optional<int> code = ReadCode(msg)) HUAWEIADInsterVideoCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

// Ohayoo --------------------------------------------------------------------------------------

ENGINE_REGISTER(OhayooSDKComponent)
void OhayooSDKComponent::Reflect(eng::TypeBuilder<OhayooSDKComponent>&) {}

void OhayooSDKComponent::OhayooADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("Ohayoo AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void OhayooSDKComponent::OhayooGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("Ohayoo GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void OhayooSDKComponent::OhayooLogin(const SDKPayload& strJson, SDKCallback callback) {
  Request("Ohayoo Login =>", strJson, EVENT_OYLOGIN, HWLoginCallback, std::move(callback));
}

void OhayooSDKComponent::OhayooADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("Ohayoo video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void OhayooSDKComponent::OhayooCommon(int eventid) {
  Common("Ohayoo OhayooCommon =>", eventid, std::nullopt);
}

void OhayooSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) OhayooADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) OhayooGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) OhayooADVideoCallback(*code);
      return;
    case EVENT_OYLOGIN:
      if (std::optional<int> code = ReadCode(msg)) OhayooLoginCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

// XiaoMi --------------------------------------------------------------------------------------

ENGINE_REGISTER(XiaoMiSDKComponent)
void XiaoMiSDKComponent::Reflect(eng::TypeBuilder<XiaoMiSDKComponent>&) {}

void XiaoMiSDKComponent::XiaoMiADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("XiaoMi AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void XiaoMiSDKComponent::XiaoMiGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("XiaoMi GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void XiaoMiSDKComponent::XiaoMiLogin(const SDKPayload& strJson, SDKCallback callback) {
  Request("XiaoMi Login =>", strJson, EVENT_OYLOGIN, HWLoginCallback, std::move(callback));
}

void XiaoMiSDKComponent::XiaoMiADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("XiaoMi video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void XiaoMiSDKComponent::XiaoMiADNativeShow(const SDKPayload& str, SDKCallback callback) {
  Request("XiaoMi native show =>", str, EVENT_ADINSERT, ADNativeCallback, std::move(callback));
}

void XiaoMiSDKComponent::XiaoMiCommon(int eventid, const SDKPayload& strJson) {
  Common("XiaoMi XiaoMiCommon =>", eventid, strJson);
}

void XiaoMiSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) XiaoMiADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) XiaoMiGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) XiaoMiADVideoCallback(*code);
      return;
    case EVENT_ADINSERT:
      if (std::optional<int> code = ReadCode(msg)) XiaoMiADNativeCallback(*code);
      return;
    case EVENT_OYLOGIN:
      if (std::optional<int> code = ReadCode(msg)) XiaoMiLoginCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

// HONOR ---------------------------------------------------------------------------------------

ENGINE_REGISTER(HONORSDKComponent)
void HONORSDKComponent::Reflect(eng::TypeBuilder<HONORSDKComponent>&) {}

void HONORSDKComponent::HONORADInit(const SDKPayload& strJson, SDKCallback callback) {
  Request("HONOR AD init =>", strJson, EVENT_INITAD, ADInitCallback, std::move(callback));
}

void HONORSDKComponent::HONORGameCenterInit(const SDKPayload& str, SDKCallback callback) {
  Request("HONOR GameCenter Init =>", str, EVENT_INITGAMECENTER, GameCenterCallback, std::move(callback));
}

void HONORSDKComponent::HONORILogin(const SDKPayload& strJson, SDKCallback callback) {
  Request("HONOR Login =>", strJson, EVENT_HWLOGIN, HWLoginCallback, std::move(callback));
}

void HONORSDKComponent::HONORADVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("HONOR video play  =>", str, EVENT_ADVIDEO, ADVideoCallback, std::move(callback));
}

void HONORSDKComponent::HONORADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
  Request("HONOR inster video play  =>", str, EVENT_ADINSERTVIDEO, ADInsterVideoCallback, std::move(callback));
}

void HONORSDKComponent::HONORCommon(int eventid) {
  Common("HONOR HONORCommon =>", eventid, std::nullopt);
}

void HONORSDKComponent::HandlerCallBack(int eventId, const eng::Json& msg) {
  switch (eventId) {
    case EVENT_INITAD:
      if (std::optional<int> code = ReadCode(msg)) HONORADInitCallback(*code);
      return;
    case EVENT_INITGAMECENTER:
      if (std::optional<int> code = ReadCode(msg)) HONORGameCenterCallback(*code);
      return;
    case EVENT_ADVIDEO:
      if (std::optional<int> code = ReadCode(msg)) HONORADVideoCallback(*code);
      return;
    case EVENT_HWLOGIN:
      if (std::optional<int> code = ReadCode(msg)) HONORLoginCallback(*code);
      return;
    case EVENT_ADINSERTVIDEO:
      if (std::optional<int> code = ReadCode(msg)) HONORADInsterVideoCallback(*code);
      return;
    default: return NoEventId(eventId);
  }
}

#pragma once
/// The six channel components: each turns an operation into a numbered message (100 × channel
/// + event id) sent through the common bridge `GameEntry::CommonSDK`, keeps the caller's result
/// callback in the slot of its kind, and calls it when the receiver routes a reply to it.
///
/// - A request operation (`HUAWEIADInit`, `OPPOADVideoPlay`, ...) logs its prefix followed by
///   the payload, stores the callback in its slot (replacing the one there) and sends the
///   payload unchanged. Without a native part the callback is stored and nothing is sent.
/// - A common operation (`HUAWEICommon`, ...) logs its prefix followed by the event id and sends
///   without touching a slot; `OhayooCommon` and `HONORCommon` send no payload.
/// - `HandlerCallBack(event, msg)` reads the integer "iPararm1" of a reply for one of the
///   component's routed events and calls that slot's invoker; a slot is not cleared by the call,
///   so every further reply of that event calls it again. Other events log
///   "PlatformMessage.PLATFORM_<word> No EventId:<event>" as an error.
/// - The four channels the ad bridge shows native adverts on also have a native request
///   (`HUAWEIADNativeShow`, ...) and its slot `ADNativeCallback`: the native part answers the
///   native message with 1 once the advert is on screen.
///
/// | component          | base | routed events     | slots                         |
/// |--------------------|------|-------------------|-------------------------------|
/// | OPPOSDKComponent   | 100  | 1, 2, 4, 5, 8     | five (no login; native 4)     |
/// | VIVOSDKComponent   | 200  | 1, 2, 5, 8, 10    | five (no login; native 10)    |
/// | HUAWEISDKComponent | 300  | 1, 2, 4, 5, 7, 8  | six (native 4)                |
/// | OhayooSDKComponent | 400  | 1, 2, 5, 7        | five                          |
/// | XiaoMiSDKComponent | 500  | 1, 2, 4, 5, 7     | six (native 4)                |
/// | HONORSDKComponent  | 600  | 1, 2, 5, 7, 8     | five (not in the entry registry, so no reply reaches it) |
///
/// The channels' operations forward to the shared `Request` and `Common`, which take the word,
/// the native event and whether the common message carries a payload from the channel's row of
/// the channel table (platform/channels.h); a component routes the replies of the slots it
/// hands to the shared part.

#include <optional>
#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "platform/sdk_callback.h"

struct Channel;

/// The kinds of request a channel component may have; each has its event id and its slot.
enum class SDKRequest {
  ADInit,          ///< event 1, slot ADInitCallback, log "<word> AD init =>"
  GameCenterInit,  ///< event 2, slot GameCenterCallback, log "<word> GameCenter Init =>"
  Login,           ///< event 7, slot HWLoginCallback, log "<word> Login =>"
  ADVideoPlay,     ///< event 5, slot ADVideoCallback, log "<word> video play  =>"
  ADNativeShow,    ///< the row's native event, slot ADNativeCallback, log "<word> native show =>"
  ADInsterVideoPlay,  ///< event 8, slot ADInsterVideoCallback, log "<word> inster video play  =>"
};
inline constexpr int kSDKRequestKinds = 6;

/// What the six channel components share: the request and common operations, and the reply
/// routing, by the component's row of the channel table (platform/channels.h). The channels'
/// own operations (`OPPOADInit`, `HUAWEICommon`, ...) forward to them.
class ChannelSDKComponent : public eng::Component {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;

  /// base + id.
  int GetMessageId(int id) const { return base_ + id; }
  /// Called by the receiver with the event id (message id mod 100) and the parsed reply: the
  /// slot of the request with that event is called with the reply's code.
  void HandlerCallBack(int eventId, const eng::Json& msg);

  /// 100 × channel number.
  int channelBase() const { return base_; }
  /// "OPPO", "VIVO", "HUAWEI", "Ohayoo", "XiaoMi" or "HONOR".
  const char* channelWord() const { return word_; }
  /// The component's row of the channel table.
  const Channel& channel() const { return *channel_; }

  /// True when this channel has requests of that kind.
  bool Has(SDKRequest kind) const { return slots_[static_cast<int>(kind)] != nullptr; }
  /// The event id of a kind of request (0 for a kind the channel lacks).
  int EventOf(SDKRequest kind) const;
  /// Logs the kind's prefix followed by the payload, puts `callback` in the kind's slot
  /// (replacing the one there) and sends base + its event with the payload. A channel without
  /// that kind logs an error and sends nothing (false).
  bool Request(SDKRequest kind, const SDKPayload& payload, SDKCallback callback);
  /// A message without a reply: logs "<word> <word>Common =>" followed by the event id and
  /// sends base + `eventId`, with the payload where this channel's common message carries one.
  void Common(int eventId, const SDKPayload& payload);

 protected:
  /// The slots of the requests the channel has, which are the events its replies are routed
  /// by; nullptr for a kind it lacks.
  struct Slots {
    SDKCallback* adInit = nullptr;
    SDKCallback* gameCenter = nullptr;
    SDKCallback* login = nullptr;
    SDKCallback* video = nullptr;
    SDKCallback* native = nullptr;
    SDKCallback* insterVideo = nullptr;
  };
  /// `number` must have a row in the channel table; the slots are fields of the component.
  ChannelSDKComponent(int number, const Slots& slots);

  /// Calls `slot` with `code` when it is set (on a copy: the call may replace the slot).
  static void Invoke(const SDKCallback& slot, int code);
  /// The reply's integer "iPararm1"; none, with an error in the log, when it has none.
  std::optional<int> ReadCode(const eng::Json& msg) const;
  /// The error of a reply for an event this component does not route.
  void NoEventId(int eventId) const;

 private:
  void Send(int eventId, const SDKPayload& payload);

  const Channel* channel_;
  int base_;
  const char* word_;
  SDKCallback* slots_[kSDKRequestKinds];
};

/// The OPPO channel (ids 100-199).
class OPPOSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(OPPOSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_OPPOLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;
  static constexpr int EVENT_ADNATIVEBANNER = 10;
  static constexpr int EVENT_ADICON = 11;
  static constexpr int EVENT_MORE = 12;
  static constexpr int EVENT_OnInit = 95;

  OPPOSDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;       ///< native advert shown

  void OPPOADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void OPPOGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void OPPOADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  /// The native advert request (event 4); the reply says whether it was shown.
  void OPPOADNativeShow(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADNativeShow, str, std::move(callback));
  }
  void OPPOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADInsterVideoPlay, str, std::move(callback));
  }
  void OPPOCommon(int eventid, const SDKPayload& strJson) { Common(eventid, strJson); }

  void OPPOADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void OPPOGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void OPPOADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void OPPOADNativeCallback(int code) { Invoke(ADNativeCallback, code); }
  void OPPOADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
};

/// The VIVO channel (ids 200-299).
class VIVOSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(VIVOSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADINSERTIMAGE = 9;
  static constexpr int EVENT_ADMODELVIEW = 10;
  static constexpr int EVENT_ADICON = 11;
  static constexpr int EVENT_OnInit = 95;

  VIVOSDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;       ///< native advert shown

  void VIVOADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void VIVOGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void VIVOADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  /// The native advert request (event 10); the reply says whether it was shown.
  void VIVOADNativeShow(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADNativeShow, str, std::move(callback));
  }
  void VIVOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADInsterVideoPlay, str, std::move(callback));
  }
  void VIVOCommon(int eventid, const SDKPayload& strJson) { Common(eventid, strJson); }

  void VIVOADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void VIVOGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void VIVOADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void VIVOADNativeCallback(int code) { Invoke(ADNativeCallback, code); }
  void VIVOADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
};

/// The HUAWEI channel (ids 300-399).
class HUAWEISDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(HUAWEISDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_HWLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_OnInit = 95;

  HUAWEISDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;       ///< native advert shown
  SDKCallback HWLoginCallback;        ///< login

  void HUAWEIADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void HUAWEIGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void HUAWEILogin(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::Login, strJson, std::move(callback));
  }
  void HUAWEIADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  /// The native advert request (event 4); the reply says whether it was shown.
  void HUAWEIADNativeShow(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADNativeShow, str, std::move(callback));
  }
  void HUAWEIADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADInsterVideoPlay, str, std::move(callback));
  }
  void HUAWEICommon(int eventid, const SDKPayload& strJson) { Common(eventid, strJson); }

  void HUAWEIADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void HUAWEIGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void HUAWEIADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void HUAWEIADNativeCallback(int code) { Invoke(ADNativeCallback, code); }
  void HUAWEIADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
  void HUAWEILoginCallback(int code) { Invoke(HWLoginCallback, code); }
};

/// The Ohayoo channel (ids 400-499).
class OhayooSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(OhayooSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_SwitchAccount = 8;
  static constexpr int EVENT_SwitchBindAccount = 9;
  static constexpr int EVENT_OPENPRIVACY = 10;

  OhayooSDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video (no request sets it)
  SDKCallback HWLoginCallback;        ///< login

  void OhayooADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void OhayooGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void OhayooLogin(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::Login, strJson, std::move(callback));
  }
  void OhayooADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  /// Sends no payload.
  void OhayooCommon(int eventid) { Common(eventid, std::nullopt); }

  void OhayooADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void OhayooGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void OhayooADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void OhayooADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
  void OhayooLoginCallback(int code) { Invoke(HWLoginCallback, code); }
};

/// The XiaoMi channel (ids 500-599).
class XiaoMiSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(XiaoMiSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_NATIVE = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;
  static constexpr int EVENT_OnInit = 95;

  XiaoMiSDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video (no request sets it)
  SDKCallback ADNativeCallback;       ///< native advert shown
  SDKCallback HWLoginCallback;        ///< login

  void XiaoMiADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void XiaoMiGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void XiaoMiLogin(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::Login, strJson, std::move(callback));
  }
  void XiaoMiADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  /// The native advert request (event 4); the reply says whether it was shown.
  void XiaoMiADNativeShow(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADNativeShow, str, std::move(callback));
  }
  void XiaoMiCommon(int eventid, const SDKPayload& strJson) { Common(eventid, strJson); }

  void XiaoMiADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void XiaoMiGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void XiaoMiADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void XiaoMiADNativeCallback(int code) { Invoke(ADNativeCallback, code); }
  void XiaoMiADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
  void XiaoMiLoginCallback(int code) { Invoke(HWLoginCallback, code); }
};

/// The HONOR channel (ids 600-699).
class HONORSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(HONORSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_HWLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;

  HONORSDKComponent();

  SDKCallback ADInitCallback;         ///< advert SDK start-up
  SDKCallback GameCenterCallback;     ///< game-centre start-up
  SDKCallback ADVideoCallback;        ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback HWLoginCallback;        ///< login

  void HONORADInit(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::ADInit, strJson, std::move(callback));
  }
  void HONORGameCenterInit(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::GameCenterInit, str, std::move(callback));
  }
  void HONORILogin(const SDKPayload& strJson, SDKCallback callback) {
    Request(SDKRequest::Login, strJson, std::move(callback));
  }
  void HONORADVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADVideoPlay, str, std::move(callback));
  }
  void HONORADInsterVideoPlay(const SDKPayload& str, SDKCallback callback) {
    Request(SDKRequest::ADInsterVideoPlay, str, std::move(callback));
  }
  /// Sends no payload.
  void HONORCommon(int eventid) { Common(eventid, std::nullopt); }

  void HONORADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void HONORGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void HONORADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void HONORADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
  void HONORLoginCallback(int code) { Invoke(HWLoginCallback, code); }
};

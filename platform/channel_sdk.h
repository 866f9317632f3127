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

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "platform/sdk_callback.h"

/// What the six channel components share.
class ChannelSDKComponent : public eng::Component {
 public:
  /// base + id.
  int GetMessageId(int id) const { return base_ + id; }
  /// Called by the receiver with the event id (message id mod 100) and the parsed reply.
  virtual void HandlerCallBack(int eventId, const eng::Json& msg) = 0;

  /// 100 × channel number.
  int channelBase() const { return base_; }
  /// "OPPO", "VIVO", "HUAWEI", "Ohayoo", "XiaoMi" or "HONOR".
  const char* channelWord() const { return word_; }

 protected:
  ChannelSDKComponent(int base, const char* word) : base_(base), word_(word) {}

  /// Logs `logPrefix` + payload, puts `callback` in `slot`, sends base + `eventId`.
  void Request(const char* logPrefix, const SDKPayload& payload, int eventId, SDKCallback& slot,
               SDKCallback callback);
  /// Logs `logPrefix` + `eventId`, sends base + `eventId`.
  void Common(const char* logPrefix, int eventId, const SDKPayload& payload);
  /// Calls `slot` with `code` when it is set (on a copy: the call may replace the slot).
  static void Invoke(const SDKCallback& slot, int code);
  /// The reply's integer "iPararm1"; none, with an error in the log, when it has none.
  std::optional<int> ReadCode(const eng::Json& msg) const;
  /// The error of a reply for an event this component does not route.
  void NoEventId(int eventId) const;

 private:
  void Send(int eventId, const SDKPayload& payload);

  int base_;
  const char* word_;
};

/// The OPPO channel (ids 100-199).
class OPPOSDKComponent final : public ChannelSDKComponent {
  ENGINE_COMPONENT(OPPOSDKComponent, ChannelSDKComponent)

 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OPPOLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;
  static constexpr int EVENT_ADNATIVEBANNER = 10;
  static constexpr int EVENT_ADICON = 11;
  static constexpr int EVENT_MORE = 12;
  static constexpr int EVENT_OnInit = 95;

  OPPOSDKComponent() : ChannelSDKComponent(100, "OPPO") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;  ///< native advert shown

  void OPPOADInit(const SDKPayload& strJson, SDKCallback callback);
  void OPPOGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void OPPOADVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// The native advert request (event 4); the reply says whether it was shown.
  void OPPOADNativeShow(const SDKPayload& str, SDKCallback callback);
  void OPPOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback);
  void OPPOCommon(int eventid, const SDKPayload& strJson);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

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
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADINSERTIMAGE = 9;
  static constexpr int EVENT_ADMODELVIEW = 10;
  static constexpr int EVENT_ADICON = 11;
  static constexpr int EVENT_OnInit = 95;

  VIVOSDKComponent() : ChannelSDKComponent(200, "VIVO") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;  ///< native advert shown

  void VIVOADInit(const SDKPayload& strJson, SDKCallback callback);
  void VIVOGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void VIVOADVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// The native advert request (event 10); the reply says whether it was shown.
  void VIVOADNativeShow(const SDKPayload& str, SDKCallback callback);
  void VIVOADInsterVideoPlay(const SDKPayload& str, SDKCallback callback);
  void VIVOCommon(int eventid, const SDKPayload& strJson);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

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
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_HWLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_OnInit = 95;

  HUAWEISDKComponent() : ChannelSDKComponent(300, "HUAWEI") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;  ///< native advert shown
  SDKCallback HWLoginCallback;  ///< login

  void HUAWEIADInit(const SDKPayload& strJson, SDKCallback callback);
  void HUAWEIGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void HUAWEILogin(const SDKPayload& strJson, SDKCallback callback);
  void HUAWEIADVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// The native advert request (event 4); the reply says whether it was shown.
  void HUAWEIADNativeShow(const SDKPayload& str, SDKCallback callback);
  void HUAWEIADInsterVideoPlay(const SDKPayload& str, SDKCallback callback);
  void HUAWEICommon(int eventid, const SDKPayload& strJson);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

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
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_SwitchAccount = 8;
  static constexpr int EVENT_SwitchBindAccount = 9;
  static constexpr int EVENT_OPENPRIVACY = 10;

  OhayooSDKComponent() : ChannelSDKComponent(400, "Ohayoo") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback HWLoginCallback;  ///< login

  void OhayooADInit(const SDKPayload& strJson, SDKCallback callback);
  void OhayooGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void OhayooLogin(const SDKPayload& strJson, SDKCallback callback);
  void OhayooADVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// Sends no payload.
  void OhayooCommon(int eventid);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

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
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_NATIVE = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;
  static constexpr int EVENT_OnInit = 95;

  XiaoMiSDKComponent() : ChannelSDKComponent(500, "XiaoMi") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback ADNativeCallback;  ///< native advert shown
  SDKCallback HWLoginCallback;  ///< login

  void XiaoMiADInit(const SDKPayload& strJson, SDKCallback callback);
  void XiaoMiGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void XiaoMiLogin(const SDKPayload& strJson, SDKCallback callback);
  void XiaoMiADVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// The native advert request (event 4); the reply says whether it was shown.
  void XiaoMiADNativeShow(const SDKPayload& str, SDKCallback callback);
  void XiaoMiCommon(int eventid, const SDKPayload& strJson);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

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
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_HWLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;

  HONORSDKComponent() : ChannelSDKComponent(600, "HONOR") {}

  SDKCallback ADInitCallback;  ///< advert SDK start-up
  SDKCallback GameCenterCallback;  ///< game-centre start-up
  SDKCallback ADVideoCallback;  ///< rewarded video
  SDKCallback ADInsterVideoCallback;  ///< interstitial video
  SDKCallback HWLoginCallback;  ///< login

  void HONORADInit(const SDKPayload& strJson, SDKCallback callback);
  void HONORGameCenterInit(const SDKPayload& str, SDKCallback callback);
  void HONORILogin(const SDKPayload& strJson, SDKCallback callback);
  void HONORADVideoPlay(const SDKPayload& str, SDKCallback callback);
  void HONORADInsterVideoPlay(const SDKPayload& str, SDKCallback callback);
  /// Sends no payload.
  void HONORCommon(int eventid);

  void HandlerCallBack(int eventId, const eng::Json& msg) override;

  void HONORADInitCallback(int code) { Invoke(ADInitCallback, code); }
  void HONORGameCenterCallback(int code) { Invoke(GameCenterCallback, code); }
  void HONORADVideoCallback(int code) { Invoke(ADVideoCallback, code); }
  void HONORADInsterVideoCallback(int code) { Invoke(ADInsterVideoCallback, code); }
  void HONORLoginCallback(int code) { Invoke(HWLoginCallback, code); }
};

#pragma once
/// The channel table: one row per app-store channel with what the game side knows of it. The
/// entry registry and the receiver take the channel's property from it, the launch screen its
/// start chain and pages, the ad bridge its adverts, the channel component its word and its
/// native event, and both desktop stand-ins the channels and the native adverts they answer.
///
/// | row      | property  | start chain (then the menu)            | advice page    | adverts   |
/// |----------|-----------|----------------------------------------|----------------|-----------|
/// | 1 OPPO   | OPPOSDK   | advert SDK, splash, game centre        | general        | OppoApk   |
/// | 2 VIVO   | VIVOSDK   | advert SDK, splash, game centre        | variant 1      | VivoApk   |
/// | 3 HUAWEI | HUAWEISDK | advert SDK, game centre, login, splash | variant 2, login page | HuaweiApk |
/// | 4 Ohayoo | OhayooSDK | advert SDK, game centre                | general        | none      |
/// | 5 XiaoMi | XiaoMiSDK | advert SDK, game centre                | general        | XiaomiApk |
/// | 6 HONOR  | none      | none: the screen stays                 | general        | none      |
///
/// Each channel with a chain has its picture and agreement text ("oppoImage", "oppopro", ...);
/// each with adverts takes the parameters (event 95), banners (3), native adverts (4; VIVO 10)
/// and rewarded videos (5).
///
/// A channel is added with one row in channels.cpp and its component (channel_sdk.h); a channel
/// whose replies are routed also needs its property in the registry (game_entry.h), on the
/// child named after its word ("<word>SDK").

#include <cstddef>
#include <span>
#include <string>

class EntryRefBase;
class ChannelSDKComponent;

/// A step of the launch screen's start chain. A request waits for its native reply with code 1
/// before the chain goes on; the splash request takes no reply and the chain goes straight on.
/// Past the last step the menu follows.
enum class StartStep : unsigned char {
  End,         ///< no further step
  ADInit,      ///< advert SDK start-up, answered to PlatformADinitCallBack
  Splash,      ///< the splash advert (event 6, the empty text)
  GameCenter,  ///< game-centre start-up, answered to PlatformGameCenterinitCallBack
  Login,       ///< login, answered to PlatformHWloginCallBack
};

/// The launch screen's pages of a channel.
struct ChannelPages {
  /// Child of pag_Advise shown in place of child 0, the general variant; 0 keeps that one.
  int adviceVariant = 0;
  /// The login page pag_hwlogin is wired: "BtnEnter" logs in again, "BtnExit" quits.
  bool loginPage = false;
  /// The channel's picture, a child of pag_Advise, and its agreement text, a child of
  /// rt_content's object; nullptr: the channel has none, and the general ones stay.
  const char* picture = nullptr;
  const char* agreement = nullptr;
};

/// The ad bridge's messages on a channel, as event ids of its component; 0 (false): the bridge
/// sends none of that kind there.
struct ChannelAdverts {
  /// The name of the ad parameters' platform whose record is handed to this channel.
  const char* package = nullptr;
  /// The parameter record, a common message.
  int parameters = 0;
  /// A banner, a common message with the unit.
  int banner = 0;
  /// The native advert request, answered 1 once the advert is on screen; also the event of the
  /// component's native request and of its native slot.
  int native = 0;
  /// Rewarded videos through the component's video request.
  bool video = false;
};

struct Channel {
  /// PlatformMessage::PLATFORM_*; message ids are 100 × number + event id.
  int number = 0;
  /// "OPPO", "VIVO", "HUAWEI", "Ohayoo", "XiaoMi", "HONOR": in the component's names and log
  /// lines, its registry property and child ("<word>SDK") and its type ("<word>SDKComponent").
  const char* word = nullptr;
  /// The channel's property in this World's entry registry; nullptr: none, and its replies are
  /// dropped.
  EntryRefBase& (*entry)() = nullptr;
  /// The launch screen's start chain, in order, up to the first End; none at all: the screen
  /// starts nothing and stays.
  static constexpr size_t kChainSteps = 5;
  StartStep chain[kChainSteps] = {};
  ChannelPages pages;
  ChannelAdverts adverts;
  /// The component's common message carries the caller's payload (false: never a payload).
  bool commonPayload = true;

  int MessageId(int event) const { return 100 * number + event; }
  /// "<word>SDK": the registry property and the entry's child.
  std::string entryName() const { return std::string(word) + "SDK"; }
  /// The channel's component in the entry registry; nullptr when it has none or it has gone.
  ChannelSDKComponent* component() const;
  /// True when the chain has any step.
  bool hasChain() const { return chain[0] != StartStep::End; }
  /// True when `id` is this channel's native advert request (the one answered once shown).
  bool isNativeRequest(int id) const {
    return adverts.native != 0 && id == MessageId(adverts.native);
  }

  /// Every row, by number.
  static std::span<const Channel> All();
  /// The row of channel `number`; nullptr when there is none (0, the editor, among them).
  static const Channel* Of(int number);
  /// The row of the reported channel (PlatformMessage::mChannel), or nullptr.
  static const Channel* Current();
  /// The row whose channel `id` is a message of (100 × number + event, event 0-99), or nullptr.
  static const Channel* OfMessage(int id);
  /// True when `id` is the native advert request of some channel.
  static bool IsNativeRequest(int id);
};

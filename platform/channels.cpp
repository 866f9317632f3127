/*
 * Holds the constant table of app-store channels and the lookups that find a row by channel
 * number, by the reported channel or by message id. The lookups all end in one linear scan and
 * return pointers into the static table, so callers never own a row. A row reaches its live
 * component through its entry function, which reads the registry at the time of the call.
 */
#include "platform/channels.h"

#include "platform/channel_sdk.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"

namespace {

using S = StartStep;

// Designated initializers must follow the field order of Channel, and fields left out keep their
// header defaults. Unfilled chain slots are End, which stops the chain. Each entry is a
// captureless lambda, so GameEntry is dereferenced only when it is called.
const Channel kChannels[] = {
    {.number = PlatformMessage::PLATFORM_OPPO,
     .word = "OPPO",
     .entry = []() -> EntryRefBase& { return *GameEntry::OPPOSDK; },
     .chain = {S::ADInit, S::Splash, S::GameCenter},
     .pages = {.picture = "oppoImage", .agreement = "oppopro"},
     .adverts = {.package = "OppoApk",
                 .parameters = OPPOSDKComponent::EVENT_OnInit,
                 .banner = OPPOSDKComponent::EVENT_ADBANNER,
                 .native = OPPOSDKComponent::EVENT_ADINSERT,
                 .video = true}},
    {.number = PlatformMessage::PLATFORM_VIVO,
     .word = "VIVO",
     .entry = []() -> EntryRefBase& { return *GameEntry::VIVOSDK; },
     .chain = {S::ADInit, S::Splash, S::GameCenter},
     .pages = {.adviceVariant = 1, .picture = "vivoImage", .agreement = "vivopro"},
     .adverts = {.package = "VivoApk",
                 .parameters = VIVOSDKComponent::EVENT_OnInit,
                 .banner = VIVOSDKComponent::EVENT_ADBANNER,
                 .native = VIVOSDKComponent::EVENT_ADMODELVIEW,
                 .video = true}},
    {.number = PlatformMessage::PLATFORM_HUAWEI,
     .word = "HUAWEI",
     .entry = []() -> EntryRefBase& { return *GameEntry::HUAWEISDK; },
     .chain = {S::ADInit, S::GameCenter, S::Login, S::Splash},
     .pages =
         {.adviceVariant = 2, .loginPage = true, .picture = "hwImage", .agreement = "huaweipro"},
     .adverts = {.package = "HuaweiApk",
                 .parameters = HUAWEISDKComponent::EVENT_OnInit,
                 .banner = HUAWEISDKComponent::EVENT_ADBANNER,
                 .native = HUAWEISDKComponent::EVENT_ADINSERT,
                 .video = true}},
    {.number = PlatformMessage::PLATFORM_Ohayoo,
     .word = "Ohayoo",
     .entry = []() -> EntryRefBase& { return *GameEntry::OhayooSDK; },
     .chain = {S::ADInit, S::GameCenter},
     .pages = {.picture = "ohayooImage", .agreement = "ohayoopro"},
     .commonPayload = false},
    {.number = PlatformMessage::PLATFORM_XiaoMi,
     .word = "XiaoMi",
     .entry = []() -> EntryRefBase& { return *GameEntry::XiaoMiSDK; },
     .chain = {S::ADInit, S::GameCenter},
     .pages = {.picture = "xiaomiImage", .agreement = "xiaomipro"},
     .adverts = {.package = "XiaomiApk",
                 .parameters = XiaoMiSDKComponent::EVENT_OnInit,
                 .banner = XiaoMiSDKComponent::EVENT_ADBANNER,
                 .native = XiaoMiSDKComponent::EVENT_ADINSERT,
                 .video = true}},
    // Complete as a component, but outside the registry: its replies are not routed, and the
    // launch screen and the ad bridge leave it alone.
    {.number = PlatformMessage::PLATFORM_HONOR, .word = "HONOR", .commonPayload = false},
};

}  // namespace

// Gives nullptr for a row without an entry, for an empty entry and for a component of another
// type, so callers must check.
ChannelSDKComponent* Channel::component() const {
  return entry ? dynamic_cast<ChannelSDKComponent*>(entry().component()) : nullptr;
}

std::span<const Channel> Channel::All() {
  return kChannels;
}

const Channel* Channel::Of(int number) {
  for (const Channel& c : kChannels)
    if (c.number == number) return &c;
  return nullptr;
}

const Channel* Channel::Current() {
  return Of(PlatformMessage::mChannel);
}

// Integer division drops the event part: 304 / 100 = 3, HUAWEI. Ids below 100, negative ones
// included, name no channel.
const Channel* Channel::OfMessage(int id) {
  return id >= 100 ? Of(id / 100) : nullptr;
}

// With VIVO's native event 10, id 210 finds row 2 and matches 200 + 10, while 204 does not.
bool Channel::IsNativeRequest(int id) {
  const Channel* c = OfMessage(id);
  return c && c->isNativeRequest(id);
}

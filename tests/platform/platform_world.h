#pragma once
// A World with the start-up scene of the fixtures (the entry with its children), the Native
// service and, unless asked otherwise, the desktop stand-in as the native part.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/native/native.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"

namespace platformtest {

/// The platform state as a fresh run has it.
inline void ResetPlatformMessage() {
  PlatformMessage::mServertype.reset();
  PlatformMessage::mChannel = 0;
  PlatformMessage::mCompany.reset();
  PlatformMessage::mQQ.reset();
  PlatformMessage::mNetSwitch = false;
  PlatformMessage::url = PlatformMessage::kDefaultUrl;
}

struct PlatformWorld {
  explicit PlatformWorld(bool withNativePart = true, desktop::NativeStandInConfig config = Quiet())
      : world({SCOPESHOT_FIXTURES, 1}) {
    native = &world.AddService<eng::Native>(world);
    if (withNativePart) standIn = desktop::InstallNativeStandIn(world, std::move(config));
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    EXPECT_TRUE(world.LoadSceneNow(0));
  }

  /// A stand-in that answers nothing, so that tests post the replies themselves.
  static desktop::NativeStandInConfig Quiet() {
    desktop::NativeStandInConfig c;
    c.anyFault = desktop::ReplyFault::Silent;
    return c;
  }

  /// Posts a reply text as the native part does.
  void PostText(const std::string& text) {
    native->Post(CommonSDKComponent::kReceiverObjectName, CommonSDKComponent::kReceiverEntry, text);
  }
  void Reply(int id, int code) {
    PostText(nlohmann::json{{"iMsgId", id}, {"iPararm1", code}}.dump());
  }
  void Frame() { world.Frame(1.0 / 60.0); }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }

  /// The ids the native part received, in order.
  std::vector<int> SentIds() const {
    std::vector<int> ids;
    for (const auto& r : standIn->received()) ids.push_back(r.id);
    return ids;
  }

  eng::World world;
  eng::Native* native = nullptr;
  std::shared_ptr<desktop::NativeStandIn> standIn;
};

/// Result codes a callback was called with, and the frame phase of each call.
struct Calls {
  std::vector<int> codes;
  std::vector<std::optional<eng::Phase>> phases;
  SDKCallback Callback(eng::World& world) {
    return [this, &world](int code) {
      codes.push_back(code);
      phases.push_back(world.currentPhase());
    };
  }
};

}  // namespace platformtest

// The native part's texts: the same input is the platform info ("getInfo") the game entry reads
// and a reply delivered to the message receiver, routed in the next frame. One World with the
// start-up scene serves every input.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/native/native.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

/// A native part whose platform info is the current input; it sends no replies of its own.
class InputActivity final : public eng::NativeActivity {
 public:
  std::string info;
  std::string getInfo() override { return info; }
  void sendMessageToPlatform(int, const std::optional<std::string>&) override {}
};

struct Session {
  Session() : world({SCOPESHOT_PLATFORM_FIXTURES, 1}) {
    native = &world.AddService<eng::Native>(world);
    native->SetActivity(activity);
    if (!world.LoadSceneList("scenes") || !world.LoadSceneNow(0)) std::abort();
    world.Frame(1.0 / 60.0);
  }
  std::shared_ptr<InputActivity> activity = std::make_shared<InputActivity>();
  eng::World world;
  eng::Native* native = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static Session session;
  const std::string text(reinterpret_cast<const char*>(data), size);
  session.activity->info = text;
  if (GameEntry* entry = session.world.FindObjectOfType<GameEntry>(true))
    entry->GetPlatformInfoSave();
  session.native->Post(CommonSDKComponent::kReceiverObjectName, CommonSDKComponent::kReceiverEntry,
                       text);
  session.world.Frame(1.0 / 60.0);
  PlatformMessage::mServertype.reset();
  PlatformMessage::mChannel = 0;
  PlatformMessage::mCompany.reset();
  PlatformMessage::mQQ.reset();
  return 0;
}

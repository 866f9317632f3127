#include "platform/game_entry.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/routines/routines.h"
#include "engine/settings/settings.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/launch_screen.h"
#include "platform/platform_message.h"

ENGINE_REGISTER(GameEntry)
void GameEntry::Reflect(eng::TypeBuilder<GameEntry>& t) {
  t.Method("InitCustomComponents", &GameEntry::InitCustomComponents)
      .Method("GetPlatformInfoSave", &GameEntry::GetPlatformInfoSave);
  // Registered under the name that Start passes to StartRoutine; the two strings must stay equal.
  eng::RoutineOperation(t, "GetRequest", &GameEntry::GetRequest);
}

namespace {
/// The text member `key` of the platform info, or none (error logged).
std::optional<std::string> InfoText(const eng::Json& info, const char* key) {
  auto it = info.find(key);
  // A member of another type, such as a number or null, counts as missing, so get is not run on a
  // type it would throw for.
  if (it != info.end() && it->is_string()) return it->get<std::string>();
  eng::log::Error(std::string("GameEntry: the platform info has no text \"") + key + "\"");
  return std::nullopt;
}
}  // namespace

void GameEntry::Awake() {
  InitCustomComponents();
  world().DontDestroyOnLoad(gameObject());
}

void GameEntry::SkipLaunchScreen() {
  if (skipLaunchScreen_) return;
  skipLaunchScreen_ = true;
  GetPlatformInfoSave();
  if (UIComponent* ui = UI.get()) {
    for (eng::GameObject* page :
         {ui->pag_Advise.get(), ui->pag_Protocol.get(), ui->pag_hwlogin.get()})
      if (page) page->SetActive(false);
  }
  eng::log::Info(
      "GameEntry: started past the start-up scene; the launch screen and its start chain are "
      "skipped");
}

void GameEntry::Start() {
  if (skipLaunchScreen_) {
    eng::StartRoutine(this, "GetRequest");
    return;
  }
  GetPlatformInfoSave();
  eng::StartRoutine(this, "GetRequest");
  // The launch screen lives in another layer: reached through its registered operation.
  if (eng::Component* ui = (*UI).component()) {
    if (!ui->Call("OnShow")) eng::log::Error("GameEntry: the launch screen has no OnShow");
  } else {
    eng::log::Warning("GameEntry: no launch screen on \"Canvas\"; start-up goes on without it");
  }
}

void GameEntry::GetPlatformInfoSave() {
  CommonSDKComponent* bridge = CommonSDK.get();
  if (!bridge) {
    eng::log::Error("GameEntry: no common bridge; the platform info is not read");
    return;
  }
  const std::string text = bridge->GetPlatformInfo();
  // With exceptions switched off, bad text gives a discarded value instead of a throw. The empty
  // text is discarded too, so its own test has to come before the error branch, or the developer
  // platform would not be taken.
  const eng::Json info = eng::Json::parse(text, nullptr, false);
  if (text.empty()) {
    UseDeveloperPlatform();
    return;
  }
  if (info.is_discarded() || !info.is_object()) {
    eng::log::Error("GameEntry: the platform info is not a JSON object: " + text.substr(0, 200));
    return;
  }
  // Members are stored one at a time: with a bad mChannel but a good mCompany, the company is
  // still taken and the channel keeps its earlier value.
  if (auto v = InfoText(info, "mServertype")) PlatformMessage::mServertype = std::move(*v);
  if (std::optional<int> channel = ReplyInt(info, "mChannel"))
    PlatformMessage::mChannel = *channel;
  else
    eng::log::Error("GameEntry: the platform info has no integer \"mChannel\"");
  if (auto v = InfoText(info, "mCompany")) PlatformMessage::mCompany = std::move(*v);
  if (auto v = InfoText(info, "mQQ")) PlatformMessage::mQQ = std::move(*v);
}

void GameEntry::UseDeveloperPlatform() {
  // Without a native part nothing would answer the start chain: take the channel, company and
  // QQ of the settings (the stand-in's, with its defaults) and the developer server kind, whose
  // start-up goes to the menu without any message.
  desktop::NativeStandInConfig config;
  std::string error;
  if (!desktop::NativeStandInConfig::FromSettings(world().service<eng::Settings>(), config, error))
    eng::log::Warning("GameEntry: " + error);
  PlatformMessage::mChannel = config.channel;
  PlatformMessage::mCompany = config.company;
  PlatformMessage::mQQ = config.qq;
  PlatformMessage::mServertype = std::string(PlatformMessage::SERVER_DEV);
  eng::log::Warning("GameEntry: no platform info (no native part); channel " +
                    std::to_string(config.channel) +
                    ", company and QQ from the settings, server kind \"" +
                    PlatformMessage::SERVER_DEV + "\" (the start chain is skipped)");
}

const char* GameEntry::SwitchMember(int channel) {
  switch (channel) {
    case PlatformMessage::PLATFORM_OPPO:
      return "oppo";
    case PlatformMessage::PLATFORM_VIVO:
      return "vivo";
    // Huawei, Ohayoo and XiaoMi all end here and so share one flag.
    default:
      return "hw";
  }
}

// The result tells whether a flag was read, not its value: the body {"oppo": true, "vivo": false}
// with channel 2 selects "vivo", sets the switch to false and returns true.
bool GameEntry::SaveNetSwitch(const std::string& body, int channel) {
  const char* member = SwitchMember(channel);
  const eng::Json config = eng::Json::parse(body, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    eng::log::Error("GameEntry: the start-up configuration is not a JSON object");
    return false;
  }
  auto it = config.find(member);
  if (it == config.end() || !it->is_boolean()) {
    eng::log::Error(std::string("GameEntry: the start-up configuration has no flag \"") + member +
                    "\"");
    return false;
  }
  PlatformMessage::mNetSwitch = it->get<bool>();
  eng::log::Info(std::string("GameEntry: start-up configuration ") + member + " = " +
                 (PlatformMessage::mNetSwitch ? "true" : "false"));
  return true;
}

eng::Routine GameEntry::GetRequest() {
  eng::Http* http = world().service<eng::Http>();
  if (!http) {
    eng::log::Error("GameEntry: no HTTP service; the start-up configuration is not fetched");
    co_return;
  }
  // The request is held by this routine only: it goes (and is cancelled if unfinished) when
  // the routine ends, whichever way.
  std::shared_ptr<eng::HttpRequest> request = http->Get(PlatformMessage::url);
  co_await request;
  if (request->result() != eng::HttpResult::Success) {
    eng::log::Error("Error While Sending: " + eng::log::Excerpt(request->error()));
    co_return;
  }
  // The channel is read after the wait, so it is the one in force when the reply arrives. The
  // result can be dropped because SaveNetSwitch logs its own errors.
  SaveNetSwitch(request->body(), PlatformMessage::mChannel);
}

eng::Component* GameEntry::FindChildComponent(std::string_view childName,
                                              std::string_view typeName) const {
  // A direct child only: Find would also take a path.
  eng::GameObject* child = nullptr;
  // Stops at the first live child of that name; if it lacks the component, a later child of the
  // same name is not tried. Doomed children are passed over so that the registry does not take a
  // component about to go.
  for (int i = 0; i < gameObject()->childCount() && !child; ++i) {
    eng::GameObject* c = gameObject()->GetChild(i);
    if (!c->doomed() && c->name() == childName) child = c;
  }
  eng::Component* found = child ? child->GetComponent(typeName) : nullptr;
  if (!found)
    eng::log::Error("GameEntry: no child \"" + std::string(childName) + "\" with a " +
                    std::string(typeName));
  return found;
}

void GameEntry::InitCustomComponents() {
  // By registered type name, so that the entry does not depend on the launch screen's headers;
  // GetComponent by name matches derived types as well.
  (*UI).SetComponent(FindChildComponent("Canvas", "UIComponent"));
  (*CommonSDK).SetComponent(FindChildComponent("CommonSDK", "CommonSDKComponent"));
  // The channels of the registry, from the channel table: "<word>SDK" with a "<word>SDKComponent".
  for (const Channel& channel : Channel::All())
    if (channel.entry)
      channel.entry().SetComponent(
          FindChildComponent(channel.entryName(), channel.entryName() + "Component"));
  (*Scene).SetComponent(FindChildComponent("SceneMgr", "SceneComponent"));
}

/*
 * Fills the class-wide `url` from the World's settings service; without that service the setting's
 * own default is used, so `url` is assigned either way.
 */
#include "platform/platform_message.h"

#include "engine/core/world.h"
#include "engine/settings/settings.h"

namespace {
const eng::Setting<std::string> kConfigUrl{
    "platform.config_url", PlatformMessage::kDefaultUrl,
    "address of the remote start-up configuration file qzvrplwd.txt"};
}  // namespace

void PlatformMessage::LoadSettings(eng::World& world) {
  const eng::Settings* s = world.service<eng::Settings>();
  url = s ? s->Get(kConfigUrl) : kConfigUrl.defaultValue();
}

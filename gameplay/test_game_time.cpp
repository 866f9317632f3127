/*
 * Writes the game clock to a text label each frame while a developer setting is on. Awake decides
 * once whether the component stays enabled, so a later change of the setting is not noticed here.
 */
#include "gameplay/test_game_time.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"

namespace gameplay {

namespace {
const eng::Setting<bool> kShowGameTime{"dev.game_time", false,
                                       "show the game-time label of the levels (a developer aid)"};
}  // namespace

ENGINE_REGISTER(Test_GameTime)

void Test_GameTime::Reflect(eng::TypeBuilder<Test_GameTime>& t) {
  t.Field("timeText", &Test_GameTime::timeText);
}

void Test_GameTime::Awake() {
  timeText = GetComponent<eng::ui::Text>();
  if (!timeText) eng::log::Error("timeText is not assigned.");
  if (!Shown(world())) {
    // Off: neither the label nor the clock costs anything.
    if (timeText) timeText->SetEnabled(false);
    SetEnabled(false);
  }
}

bool Test_GameTime::Shown(const eng::World& world) {
  // Without a settings service the label counts as not wanted.
  const eng::Settings* settings = world.service<eng::Settings>();
  return settings && settings->Get(kShowGameTime);
}

void Test_GameTime::Update() {
  if (!timeText) return;
  char text[48];
  // snprintf cuts text that is too long for the buffer and still ends it with a null. A time of
  // 75.5 gives "Time: 75.50".
  std::snprintf(text, sizeof text, "Time: %.2f", static_cast<double>(world().time().time()));
  timeText->SetText(text);
}

}  // namespace gameplay

#include "gameplay/test_game_time.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace gameplay {

ENGINE_REGISTER(Test_GameTime)

void Test_GameTime::Reflect(eng::TypeBuilder<Test_GameTime>& t) {
  t.Field("timeText", &Test_GameTime::timeText);
}

void Test_GameTime::Awake() {
  timeText = GetComponent<eng::ui::Text>();
  if (!timeText) eng::log::Error("timeText is not assigned.");
}

void Test_GameTime::Update() {
  if (!timeText) return;
  char text[48];
  std::snprintf(text, sizeof text, "Time: %.2f", static_cast<double>(world().time().time()));
  timeText->SetText(text);
}

}  // namespace gameplay

/*
 * Turns two key presses into numbered screenshot files. Update maps each key to a name infix and a
 * scale factor, and Capture builds the file name, asks the renderer for the image if the setting
 * allows it, and advances the counter in the preferences.
 */
#include "gameplay/take_screenshot.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"

namespace gameplay {

namespace {
const eng::Setting<bool> kScreenshots{
    kScreenshotsKey, true,
    "write the screenshot files that G and H ask for (a --replay writes "
    "none unless this is given as true; off, a press still takes its "
    "number under \"number\")"};
}  // namespace

ENGINE_REGISTER(takeScreenShot)

void takeScreenShot::Reflect(eng::TypeBuilder<takeScreenShot>& t) {
  t.Field("resolution", &takeScreenShot::resolution).Field("key", &takeScreenShot::key);
}

void takeScreenShot::Update() {
  const eng::Input* input = world().service<eng::Input>();
  if (!input) return;
  if (input->GetKeyDown(eng::KeyOf('g'))) Capture("_ScreenShot-", 1);
  if (input->GetKeyDown(eng::KeyOf('h'))) Capture("_HIGH_ScreenShot-", kHighFactor);
}

void takeScreenShot::Capture(const char* infix, int factor) {
  eng::Renderer* renderer = world().service<eng::Renderer>();
  eng::Prefs* prefs = world().service<eng::Prefs>();
  // Returning here leaves the counter alone, so a failed press uses up no number.
  if (!renderer || !prefs) {
    eng::log::Warning("takeScreenShot: no renderer or preferences store; no screenshot taken");
    return;
  }
  // The window's size, which a screen-size capture shows whole (the game view and its bars).
  const glm::ivec2 window = renderer->windowSize();
  // The window's size is used for both kinds: at 800 by 600 the H file is named 800X600 although
  // its factor is 5.
  resolution = std::to_string(window.x) + "X" + std::to_string(window.y);
  const int number = prefs->GetInt("number", 0);
  const std::string file =
      std::string(eng::kProductName) + infix + resolution + "-" + std::to_string(number) + ".png";
  // With no settings service the file is written, in line with the setting's default of true.
  if (const eng::Settings* settings = world().service<eng::Settings>();
      !settings || settings->Get(kScreenshots))
    renderer->CaptureScreenshot(file, factor);
  else
    eng::log::Info("takeScreenShot: " + file + " not written (" + kScreenshots.key() + " is off)");
  prefs->SetInt("number", number + 1);
}

}  // namespace gameplay

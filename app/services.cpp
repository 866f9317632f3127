#include "app/services.h"

#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/http/http.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/settings/settings.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_system.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/platform_message.h"

namespace app {

namespace {
const eng::Setting<int> kWindowWidth{"window.width", 540, "window width in pixels", {.min = 64, .max = 16384}};
const eng::Setting<int> kWindowHeight{"window.height", 960, "window height in pixels", {.min = 64, .max = 16384}};
const eng::Setting<bool> kFullscreen{"window.fullscreen", false, "start full screen (F11 switches)"};
const eng::Setting<bool> kVsync{"window.vsync", true, "wait for the display between frames"};
const eng::Setting<int> kHeadlessWidth{"headless.width", 1080, "screen width of a headless run, pixels",
                                       {.min = 1, .max = 16384}};
const eng::Setting<int> kHeadlessHeight{"headless.height", 1920, "screen height of a headless run, pixels",
                                        {.min = 1, .max = 16384}};
const eng::Setting<std::string> kFont{"text.font", "", "font file for text (empty: a CJK font of the system)"};
const eng::Setting<int> kFontIndex{"text.font_index", 0, "face index in a font collection", {.min = 0, .max = 255}};
const eng::Setting<std::string> kInputScript{"input.script", "",
                                             "file of scripted input (keys, taps, drags by frame) to play"};
}  // namespace

bool InstallServices(eng::World& world, const Options& options) {
  // Services are called in the order they are added; keep input first and rendering last.
  auto& settings = world.AddService<eng::Settings>(options.settings);
  // HTTP before the routines: a request that completes in the Polling phase resumes the routine
  // waiting on it in that same phase.
  world.AddService<eng::Http>(world);
  world.AddService<eng::Routines>(world);
  world.AddService<eng::DelayedCalls>(world);
  world.AddService<eng::Tweens>(world);
  world.AddService<eng::Prefs>(options.memoryPrefs ? std::string()
                                                   : eng::Prefs::PathFromSettings(&settings));

  // Input first in the frame (the services above do nothing in the Input phase).
  auto& input = world.AddService<eng::Input>(world);
  if (!options.headless) input.AddSdlSource();
  if (const std::string script = settings.Get(kInputScript); !script.empty()) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    auto source = std::make_unique<eng::ScriptedInput>();
    std::string error;
    if (!in || !source->Parse(text.str(), error)) {
      eng::log::Error("input.script " + script + ": " + (in ? error : "cannot read the file"));
      return false;
    }
    input.AddSource(std::move(source));
  }
  // Physics before the first scene (colliders join the service that exists when they are made)
  // and after input: the rifle's buttons raise their events in the Input phase and the physics
  // steps follow in the same frame.
  world.AddService<eng::PhysicsWorld>();
  world.AddService<eng::Audio>(world, eng::AudioOptions{.silent = options.headless});

  // The native part: the desktop stand-in unless the settings ask for none.
  world.AddService<eng::Native>(world);
  PlatformMessage::LoadSettings(world);
  if (desktop::NativeStandInConfig::Enabled(&settings)) {
    desktop::NativeStandInConfig native;
    std::string error;
    if (!desktop::NativeStandInConfig::FromSettings(&settings, native, error)) {
      eng::log::Error(error);
      return false;
    }
    desktop::InstallNativeStandIn(world, std::move(native));
  }

  // Rendering last: the renderer draws and presents in the Render phase; panels are its pass.
  eng::RendererOptions render;
  render.headless = options.headless;
  render.width = settings.Get(options.headless ? kHeadlessWidth : kWindowWidth);
  render.height = settings.Get(options.headless ? kHeadlessHeight : kWindowHeight);
  render.fullscreen = settings.Get(kFullscreen);
  render.vsync = settings.Get(kVsync);
  render.fontPath = settings.Get(kFont);
  render.fontIndex = settings.Get(kFontIndex);
  world.AddService<eng::Renderer>(world, render);
  // The game's interface: canvases, pointer events, window animators.
  world.AddService<eng::ui::UiSystem>(world);
  world.AddService<eng::Gui>(world);
  return true;
}

}  // namespace app

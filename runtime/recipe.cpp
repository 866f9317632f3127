#include "runtime/recipe.h"

#include "ads/advert_port.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/input/input.h"
#include "engine/mobile_ads/mobile_ads.h"
#include "engine/native/native.h"
#include "engine/panels/panels.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "platform/platform_message.h"
#include "runtime/script_file.h"
#include "ui/scenario_mgr.h"

namespace runtime {

namespace {
const eng::Setting<int> kWindowWidth{
    "window.width", 540, "window width in pixels", {.min = 64, .max = 16384}};
const eng::Setting<int> kWindowHeight{
    "window.height", 960, "window height in pixels", {.min = 64, .max = 16384}};
const eng::Setting<bool> kFullscreen{"window.fullscreen", false,
                                     "start full screen (F11 switches)"};
const eng::Setting<bool> kVsync{"window.vsync", true, "wait for the display between frames"};
// The choices come from GlApiName, so that a value that passes the settings check is also one
// ParseGlApi can read in Install.
const eng::Setting<std::string> kRenderApi{
    "render.api",
    eng::GlApiName(eng::GlApi::Gl33Core),
    "GL context of the window: gl33 (OpenGL 3.3 core) or gles3 (OpenGL ES 3.0)",
    {.choices = {eng::GlApiName(eng::GlApi::Gl33Core), eng::GlApiName(eng::GlApi::Gles3)}}};
// The default, 540 / 960 = 0.5625, is the shape of the default window, which therefore shows no
// bars. The default headless screen, 1080 by 1920, has the same shape.
const eng::Setting<float> kViewAspect{
    "view.aspect",
    540.0f / 960.0f,
    "width over height of the game view, kept inside any window or "
    "screen with black bars (0: the whole window)",
    {.min = 0, .max = 16}};
const eng::Setting<int> kHeadlessWidth{
    "headless.width", 1080, "screen width of a headless run, pixels", {.min = 1, .max = 16384}};
const eng::Setting<int> kHeadlessHeight{
    "headless.height", 1920, "screen height of a headless run, pixels", {.min = 1, .max = 16384}};
const eng::Setting<std::string> kFont{"text.font", "",
                                      "font file for text (empty: a CJK font of the system)"};
const eng::Setting<int> kFontIndex{
    "text.font_index", 0, "face index in a font collection", {.min = 0, .max = 255}};
const eng::Setting<std::string> kInputScript{
    "input.script", "", "file of scripted input (keys, taps, drags by frame) to play"};

// A local static is made on the first call, so the maker can be set at any time without depending
// on the order in which globals are initialised.
NativePartMaker& TheNativePartMaker() {
  static NativePartMaker maker;
  return maker;
}

// Takes the result by value and returns it, so handles to parts already made stay with the caller.
// The error must not be empty, since an empty one makes Installed read as a success. It is logged
// before the move that empties it.
Installed Fail(Installed done, Exit exit, std::string error) {
  eng::log::Error(error);
  done.exit = exit;
  done.error = std::move(error);
  return done;
}
}  // namespace

ServiceSet ServiceSet::Gameplay() {
  ServiceSet s;
  s.http = false;
  s.native = false;
  s.mobileAds = false;
  s.panels = false;
  s.adverts = false;
  return s;
}

// The flags of ServiceSet start as true, so a newly added one has to be cleared here as well, or
// worlds that ask for nothing would get that service.
ServiceSet ServiceSet::None() {
  ServiceSet s;
  s.http = s.routines = s.delayedCalls = s.tweens = s.prefs = s.input = s.physics = s.audio = false;
  s.native = s.mobileAds = s.renderer = s.ui = s.panels = s.adverts = false;
  return s;
}

Recipe RecipeFor(const Options& options) {
  Recipe r;
  r.headless = options.headless;
  r.memoryPrefs = options.memoryPrefs;
  r.settings = options.settings;
  return r;
}

void SetNativePartMaker(NativePartMaker maker) {
  TheNativePartMaker() = std::move(maker);
}

// The order of the blocks is the service order set out in the header, so moving one changes the
// order of calls within a frame.
Installed Install(eng::World& world, const Recipe& recipe) {
  Installed done;
  const ServiceSet& want = recipe.services;
  auto& settings = world.AddService<eng::Settings>(recipe.settings);
  if (want.http) world.AddService<eng::Http>(world);
  if (want.routines) world.AddService<eng::Routines>(world);
  if (want.delayedCalls) world.AddService<eng::DelayedCalls>(world);
  if (want.tweens) world.AddService<eng::Tweens>(world);
  if (want.prefs)
    world.AddService<eng::Prefs>(recipe.memoryPrefs ? std::string()
                                                    : eng::Prefs::PathFromSettings(&settings));

  // A replay shuts out the script file of the settings, while the source for scriptedInput is
  // added beside either of them. Window events are only listened to when there is a window.
  if (want.input) {
    auto& input = world.AddService<eng::Input>(world);
    if (!recipe.headless) input.AddSdlSource();
    if (recipe.replay) {
      // The recording is copied, since the recipe shares it as const: this World plays its own
      // copy and the recipe can be used again.
      input.AddSource(std::make_unique<eng::ScriptedInput>(*recipe.replay));
    } else if (const std::string script = settings.Get(kInputScript); !script.empty()) {
      // A recording's stored values are the replay's business: a script plays on this run's
      // store.
      auto source = std::make_unique<eng::ScriptedInput>();
      std::string error;
      if (!ReadScriptFile(script, /*exact=*/false, *source, nullptr, error))
        return Fail(std::move(done), Exit::BadFiles, "input.script " + script + ": " + error);
      input.AddSource(std::move(source));
    }
    if (recipe.scriptedInput)
      done.script = static_cast<eng::ScriptedInput*>(
          &input.AddSource(std::make_unique<eng::ScriptedInput>()));
  }
  if (want.physics) world.AddService<eng::PhysicsWorld>();
  if (want.audio) world.AddService<eng::Audio>(world, eng::AudioOptions{.silent = recipe.headless});

  if (want.native) {
    world.AddService<eng::Native>(world);
    PlatformMessage::LoadSettings(world);
    desktop::NativeStandInConfig native = recipe.standInConfig;
    // StandIn::Given starts with true and the recipe's own configuration. FromSettings turns it on
    // below if the settings enable it, and None leaves it false, so the Native service gets no
    // activity here.
    bool withStandIn = recipe.standIn == StandIn::Given;
    if (recipe.standIn == StandIn::FromSettings &&
        desktop::NativeStandInConfig::Enabled(&settings)) {
      std::string error;
      // A value the stand-in cannot use is a bad setting, like an unknown key.
      if (!desktop::NativeStandInConfig::FromSettings(&settings, native, error))
        return Fail(std::move(done), Exit::BadArguments, error);
      withStandIn = true;
    }
    if (withStandIn) {
      if (const NativePartMaker& make = TheNativePartMaker())
        done.nativePart = make(world, native);
      else
        done.standIn = desktop::InstallNativeStandIn(world, std::move(native));
    }
  }

  if (want.mobileAds) {
    world.AddService<eng::MobileAds>(world);
    if (desktop::MobileAdsStandInConfig::Enabled(&settings)) {
      desktop::MobileAdsStandInConfig ads;
      std::string error;
      if (!desktop::MobileAdsStandInConfig::FromSettings(&settings, ads, error))
        return Fail(std::move(done), Exit::BadArguments, error);
      done.mobileAds = desktop::InstallMobileAdsStandIn(world, std::move(ads));
    }
  }

  if (want.renderer) {
    eng::RendererOptions render;
    render.headless = recipe.headless;
    // A headless run reads its own pair of size settings, so changing the window size does not
    // alter its screen.
    render.width = settings.Get(recipe.headless ? kHeadlessWidth : kWindowWidth);
    render.height = settings.Get(recipe.headless ? kHeadlessHeight : kWindowHeight);
    // The override needs both sides: a recipe with 800 by 0 keeps the width and height of the
    // settings.
    if (recipe.screenWidth > 0 && recipe.screenHeight > 0) {
      render.width = recipe.screenWidth;
      render.height = recipe.screenHeight;
    }
    render.fullscreen = settings.Get(kFullscreen);
    // An unset vsync in the recipe falls back to the setting, while an explicit false still counts
    // as a choice.
    render.vsync = recipe.vsync.value_or(settings.Get(kVsync));
    render.viewAspect = settings.Get(kViewAspect);
    eng::ParseGlApi(settings.Get(kRenderApi), render.api);  // the setting's choices are the names
    render.fontPath = settings.Get(kFont);
    render.fontIndex = settings.Get(kFontIndex);
    world.AddService<eng::Renderer>(world, render);
  }
  if (want.ui) {
    world.AddService<eng::ui::UiSystem>(world);
    world.AddService<ui::ScenarioGroups>(world);
  }
  if (want.panels) world.AddService<eng::Panels>(world);
  if (want.adverts) QVN::ADFrame::InstallAdvertPort(world);
  return done;
}

}  // namespace runtime

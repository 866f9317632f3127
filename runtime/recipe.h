#pragma once
/// The one recipe for a game World: which engine services it gets, in which order, and how each
/// is set up from the settings. The game executable, the level check, the tests and the
/// benchmarks all build their worlds here; a test picks a subset of services and a few
/// overrides instead of adding services by hand.
///
/// SERVICE ORDER. The World calls services in the order they were added, in every phase of the
/// frame, and destroys them in reverse. The recipe adds them in this order (each one only when
/// the recipe's `ServiceSet` asks for it):
/// | #  | service                 | why it stands here                                             |
/// |----|-------------------------|----------------------------------------------------------------|
/// |  1 | Settings                | always; read by everything below                              |
/// |  2 | Http                    | before Routines: a request that completes in the Polling phase |
/// |    |                         | resumes the routine waiting on it in that same phase          |
/// |  3 | Routines, DelayedCalls  |                                                                |
/// |  4 | Tweens                  |                                                                |
/// |  5 | Prefs                   | the file of the settings, or in memory                         |
/// |  6 | Input                   | the window's events, scripted input (a script file of the      |
/// |    |                         | settings, or one for a test)                                   |
/// |  7 | PhysicsWorld            | before the first scene (colliders join the service that exists |
/// |    |                         | when they are made); after Input, so that the buttons' events  |
/// |    |                         | of the Input phase are followed by the steps of the same frame |
/// |  8 | Audio                   | silent when headless                                           |
/// |  9 | Native + the stand-in   | the desktop stand-in plays the phone's native part (inside a   |
/// |    |                         | JVM the Java side does, see SetNativePartMaker)                |
/// | 10 | MobileAds + the stand-in| the mobile ads SDK (the desktop stand-in); its notices reach   |
/// |    |                         | the game in the NativeMessages phase, after the native part's  |
/// |    |                         | replies; before the Renderer, like the native part, because    |
/// |    |                         | the stand-in draws in the Render phase                         |
/// | 11 | Renderer                | draws and presents in the Render phase                         |
/// | 12 | UiSystem, Panels        | canvases, pointer events, window animators; panels; with the   |
/// |    | (ScenarioGroups)        | interface, the game's groups that follow each scene switch     |
/// | 13 | advert port             | the ad manager behind what gameplay asks of adverts            |
///
/// A World gets its services once, before its first scene loads.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/settings/settings.h"
#include "platform/desktop/mobile_ads_stand_in.h"
#include "platform/desktop/native_stand_in.h"
#include "runtime/options.h"

namespace eng {
class NativeActivity;
class World;
class ScriptedInput;
}  // namespace eng

namespace runtime {

/// Exit codes of the game and its tools.
enum class Exit : int {
  Ok = 0,
  /// The autoplay left a level uncleared.
  NotCleared = 1,
  /// Bad arguments or settings (an unknown key, a bad value).
  BadArguments = 2,
  /// Unreadable or broken files.
  BadFiles = 3,
};

/// The services a World gets. All of them by default.
struct ServiceSet {
  bool http = true;
  bool routines = true;
  bool delayedCalls = true;
  bool tweens = true;
  bool prefs = true;
  bool input = true;
  bool physics = true;
  bool audio = true;
  bool native = true;
  bool mobileAds = true;
  bool renderer = true;
  bool ui = true;
  bool panels = true;
  bool adverts = true;

  /// What a level needs with no outside world: no HTTP, native part, mobile ads SDK, panels or
  /// adverts.
  static ServiceSet Gameplay();
  /// Nothing but the settings (a test then asks for the few services it needs).
  static ServiceSet None();
};

/// Where the native part comes from.
enum class StandIn {
  /// The desktop stand-in as the settings ("native.*") describe it, unless they switch it off.
  FromSettings,
  /// The stand-in of `Recipe::standInConfig`, whatever the settings say.
  Given,
  /// No native part (the Native service stays, without an activity).
  None,
};

struct Recipe {
  ServiceSet services;
  /// No window and no sound; the renderer draws nothing.
  bool headless = true;
  /// Keep the preferences store in memory, whatever the settings name.
  bool memoryPrefs = false;
  /// The settings of the run (checked against the declared settings).
  eng::SettingValues settings;
  /// Adds a scripted input source for the caller to drive (`Installed::script`).
  bool scriptedInput = false;
  /// A recording (`InputRecorder`), already read, to play in place of the settings' input script.
  std::shared_ptr<const eng::ScriptedInput> replay;
  /// Waits for the display between window frames (the setting "window.vsync" when unset).
  std::optional<bool> vsync;
  /// Screen size in pixels (the window's, or a headless screen's); 0: the settings'
  /// "window.width" and "window.height", or "headless.width" and "headless.height".
  int screenWidth = 0;
  int screenHeight = 0;
  StandIn standIn = StandIn::FromSettings;
  desktop::NativeStandInConfig standInConfig;
};

/// The recipe of the game executable for its command line.
Recipe RecipeFor(const Options& options);

/// What `Install` made.
struct Installed {
  /// Empty when every service started; else why the run cannot go on.
  std::string error;
  /// How the run ends when it cannot go on.
  Exit exit = Exit::Ok;
  /// The scripted input source the recipe asked for; owned by the Input service.
  eng::ScriptedInput* script = nullptr;
  /// The native stand-in, when there is one.
  std::shared_ptr<desktop::NativeStandIn> standIn;
  /// The native part a `SetNativePartMaker` maker made in its place, when there is one.
  std::shared_ptr<eng::NativeActivity> nativePart;
  /// The mobile ads SDK's stand-in, when there is one ("mobile_ads.stand_in").
  std::shared_ptr<desktop::MobileAdsStandIn> mobileAds;

  explicit operator bool() const { return error.empty(); }
};

/// Makes the native part in place of the desktop stand-in, from the configuration the stand-in
/// would have had, and makes it the current activity of the World's Native service. Empty when
/// it cannot (it logs why); the World then runs without a native part.
using NativePartMaker = std::function<std::shared_ptr<eng::NativeActivity>(
    eng::World&, const desktop::NativeStandInConfig&)>;
/// From now on `Install` calls `maker` wherever it would install the desktop stand-in: the game
/// inside a JVM sets the Java side here before its World is made. Empty: the desktop stand-in
/// again. Process-wide, set on the game thread.
void SetNativePartMaker(NativePartMaker maker);

/// Adds the recipe's services to `world`, in the order above. On failure the error names the
/// setting or file at fault and the World is left with the services made so far (destroy it).
Installed Install(eng::World& world, const Recipe& recipe);

}  // namespace runtime

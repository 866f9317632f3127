// The recipe of a game World: the services each set gives and their order, the overrides tests
// use, a world on a fixture asset root, the settings and files that stop a run with their own
// exit codes, and where the game finds its assets.

#include "runtime/recipe.h"

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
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
#include "runtime/assets_lookup.h"
#include "tests/runtime/runtime_fixture.h"
#include "ui/advert_port.h"
#include "ui/scenario_mgr.h"

namespace {

namespace fs = std::filesystem;

/// Counts the clicks of the fixture's button.
class ClickCounter : public eng::Component {
  ENGINE_COMPONENT(ClickCounter, eng::Component)
 public:
  void Count() { ++clicks; }
  int clicks = 0;
};
// Registration makes the class known by name, so that the fixture's scene file can attach it to an
// object.
ENGINE_REGISTER(ClickCounter)
void ClickCounter::Reflect(eng::TypeBuilder<ClickCounter>& t) {
  // The fixture's button calls its target by method name, so this string has to match the one in
  // the scene file.
  t.Method("Count", &ClickCounter::Count);
}

/// A scratch folder of this suite's own.
struct TempFolder : runtime_test::TempFolder {
  // The first argument is the name of the suite and the second the name of the single test's
  // folder.
  explicit TempFolder(const std::string& name) : runtime_test::TempFolder("runtime", name) {}
};
using runtime_test::QuietLog;

TEST(Recipe, EachServiceSetGivesItsServices) {
  // The defaulted comparison covers all ten flags. The rows of the table and the value built from
  // the world are filled by position, so a new flag needs the same place in all of them.
  struct Present {
    bool http, prefs, input, physics, audio, native, renderer, ui, panels, adverts;
    bool operator==(const Present&) const = default;
  };
  struct Case {
    const char* what;
    runtime::ServiceSet set;
    Present present;
  };
  // A default ServiceSet is the full game. Gameplay leaves out http, native, panels and adverts;
  // None turns off all ten.
  const Case cases[] = {
      {"the game", {}, {true, true, true, true, true, true, true, true, true, true}},
      {"gameplay",
       runtime::ServiceSet::Gameplay(),
       {false, true, true, true, true, false, true, true, false, false}},
      {"none",
       runtime::ServiceSet::None(),
       {false, false, false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuietLog quiet;
    eng::World world({SCOPESHOT_FIXTURES, 1});
    runtime::Recipe recipe;
    recipe.services = c.set;
    // Keeps the preferences in memory, so the full set does not touch a store on disk.
    recipe.memoryPrefs = true;
    const runtime::Installed installed = runtime::Install(world, recipe);
    ASSERT_TRUE(installed) << installed.error;
    // The settings are no part of a ServiceSet, so they must be there even for None.
    EXPECT_NE(world.service<eng::Settings>(), nullptr) << "always";
    const Present present{
        world.service<eng::Http>() != nullptr,     world.service<eng::Prefs>() != nullptr,
        world.service<eng::Input>() != nullptr,    world.service<eng::PhysicsWorld>() != nullptr,
        world.service<eng::Audio>() != nullptr,    world.service<eng::Native>() != nullptr,
        world.service<eng::Renderer>() != nullptr, world.service<eng::ui::UiSystem>() != nullptr,
        world.service<eng::Panels>() != nullptr,   world.service<ui::AdvertPort>() != nullptr};
    EXPECT_TRUE(present == c.present);
    // The game's native part is the desktop stand-in of the default settings.
    EXPECT_EQ(installed.standIn != nullptr, c.present.native);
    EXPECT_EQ(installed.script, nullptr) << "no scripted input unless asked";
  }
}

template <class T>
bool Is(const eng::Service* s) {
  // The cast also accepts classes derived from T, so a service is recognised by its interface even
  // when the recipe installs an implementation of it. As a plain function per type, it can be
  // stored in the table of places.
  return dynamic_cast<const T*>(s) != nullptr;
}

// typeid of the dereferenced pointer gives the class of the actual object, so s must not be null.
// __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if it fails,
// the mangled name is returned.
std::string ClassName(const eng::Service* s) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : typeid(*s).name();
}

// The World calls its services in the order they were added, in every phase, and destroys them
// in reverse. The game's order by class name, and the pairs in it whose order the game relies on.
TEST(Recipe, TheGameGetsItsServicesInTheirOrder) {
  // Pairs a readable name with the test that recognises the service.
  struct Place {
    const char* name;
    bool (*is)(const eng::Service*);
  };
  // The complete expected order. A service added to the recipe needs its line here at the matching
  // position.
  const Place places[] = {
      {"eng::Settings", Is<eng::Settings>},
      {"eng::Http", Is<eng::Http>},
      {"eng::Routines", Is<eng::Routines>},
      {"eng::DelayedCalls", Is<eng::DelayedCalls>},
      {"eng::Tweens", Is<eng::Tweens>},
      {"eng::Prefs", Is<eng::Prefs>},
      {"eng::Input", Is<eng::Input>},
      {"eng::PhysicsWorld", Is<eng::PhysicsWorld>},
      {"eng::Audio", Is<eng::Audio>},
      {"eng::Native", Is<eng::Native>},
      {"eng::MobileAds", Is<eng::MobileAds>},
      {"eng::Renderer", Is<eng::Renderer>},
      {"eng::ui::UiSystem", Is<eng::ui::UiSystem>},
      {"ui::ScenarioGroups", Is<ui::ScenarioGroups>},
      {"eng::Panels", Is<eng::Panels>},
      {"ui::AdvertPort", Is<ui::AdvertPort>},
  };
  // A pair whose order matters, with the reason that is printed when it breaks.
  struct Rule {
    const char* first;
    const char* then;
    const char* why;
  };
  // The full comparison at the end catches any change of order; these pairs tell whoever changes
  // it which moves break behaviour and why.
  const Rule rules[] = {
      {"eng::Settings", "eng::Http",
       "Http reads its limits from the settings whenever a request is made, so the settings must "
       "outlive it (the last added goes first)"},
      {"eng::Http", "eng::Routines",
       "a request completes in Http's Polling phase, and the routine waiting on it resumes in that "
       "same phase only when Routines is called after Http"},
      {"eng::Routines", "eng::DelayedCalls",
       "in the Routines phase, the routines that are due resume before the delayed calls that are "
       "due run"},
      {"eng::Native", "eng::MobileAds",
       "in the NativeMessages phase the native part's replies are delivered before the mobile ads "
       "SDK's notices"},
      {"eng::Native", "eng::Renderer",
       "the native part may queue its views in the Render phase, before the renderer draws the "
       "frame"},
      {"eng::MobileAds", "eng::Renderer",
       "the mobile ads SDK may queue its views in the Render phase, before the renderer draws the "
       "frame"},
      {"eng::Renderer", "eng::Panels",
       "Panels adds its pass to the renderer when it is made; made before it, no panel ever runs"},
  };

  QuietLog quiet;
  eng::World world({SCOPESHOT_FIXTURES, 1});
  runtime::Recipe recipe;
  recipe.memoryPrefs = true;
  const runtime::Installed installed = runtime::Install(world, recipe);
  ASSERT_TRUE(installed) << installed.error;
  std::vector<std::string> order;
  for (const eng::Service* s : world.services()) {
    const auto place =
        std::find_if(std::begin(places), std::end(places), [s](const Place& p) { return p.is(s); });
    // A service without a line in places is still listed, under its class name, so it shows up as
    // a difference in the final comparison.
    order.push_back(place == std::end(places) ? ClassName(s) : place->name);
  }
  std::string listed;
  for (const std::string& name : order) listed += (listed.empty() ? "" : ", ") + name;
  // A missing name gives order.size(). A rule whose first service is missing therefore fails,
  // since no index is greater; if only the second is missing the rule holds, and the final
  // comparison reports the gap.
  auto at = [&](const char* name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  for (const Rule& r : rules)
    EXPECT_LT(at(r.first), at(r.then))
        << r.first << " must come before " << r.then << ": " << r.why << "\nthe order: " << listed;
  std::vector<std::string> expected;
  for (const Place& p : places) expected.push_back(p.name);
  // Compares length as well as order, so an extra, missing or repeated service fails too.
  EXPECT_EQ(order, expected) << "the order of runtime/recipe.h";
}

// A test world from the recipe on its own asset root: the scripted finger presses the fixture's
// button through input, the interface and its click list, as in the game.
TEST(Recipe, ATestWorldOnAFixtureAssetRootPlaysItsScene) {
  QuietLog quiet;
  eng::World world({SCOPESHOT_FIXTURES, 1});
  runtime::Recipe recipe;
  recipe.services = runtime::ServiceSet::Gameplay();
  recipe.memoryPrefs = true;
  recipe.scriptedInput = true;
  // The tap positions below are in this screen's pixels: {100, 200} is the exact centre of 200 by
  // 400.
  recipe.screenWidth = 200;
  recipe.screenHeight = 400;
  const runtime::Installed installed = runtime::Install(world, recipe);
  ASSERT_TRUE(installed) << installed.error;
  // The script exists only because scriptedInput was set, and the taps below go through it.
  ASSERT_NE(installed.script, nullptr);
  // The list gives the build indices their meaning, so it has to be loaded before scene 0 can be
  // asked for.
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(0));
  EXPECT_EQ(world.service<eng::Renderer>()->screenWidth(), 200);
  auto* counter = world.Find("Counter")->GetComponent<ClickCounter>();
  world.RunFrames(1);
  // The tap is booked for a frame that has not run yet, counted from the current one, and the
  // frames after it carry it through to the click.
  installed.script->Tap(world.time().frameCount() + 1, {100, 200});
  world.RunFrames(3);
  EXPECT_EQ(counter->clicks, 1);
  // Near the corner and outside the button: the count staying at 1 shows that the click depends on
  // the position and not just on the press.
  installed.script->Tap(world.time().frameCount() + 1, {10, 10});
  world.RunFrames(3);
  EXPECT_EQ(counter->clicks, 1) << "a tap beside the button";
  EXPECT_FALSE(quiet.log.Contains("", eng::LogLevel::Error)) << quiet.log.Text();
}

TEST(Recipe, InMemoryPreferencesWriteNoFileWhateverTheSettingsName) {
  TempFolder folder("prefs");
  const fs::path file = folder.path / "prefs.db";
  {
    eng::World world({SCOPESHOT_FIXTURES, 1});
    runtime::Recipe recipe;
    // Starts from nothing and adds only the store, so no other service can be involved.
    recipe.services = runtime::ServiceSet::None();
    recipe.services.prefs = true;
    std::string error;
    // Names a real file on purpose, to show that memoryPrefs wins over the setting.
    ASSERT_TRUE(recipe.settings.Set(eng::kPrefsPathKey, file.string(), error)) << error;
    recipe.memoryPrefs = true;
    ASSERT_TRUE(runtime::Install(world, recipe));
    world.service<eng::Prefs>()->SetInt("level", 5);
    // An explicit save and two more frames give the store its chances to write, and the value must
    // still be readable after them.
    world.service<eng::Prefs>()->Save();
    world.RunFrames(2);
    EXPECT_EQ(world.service<eng::Prefs>()->GetInt("level", 0), 5);
  }
  // Checked after the World is destroyed, so a write made during teardown would be noticed as
  // well.
  EXPECT_FALSE(fs::exists(file));
}

TEST(Recipe, ABadSettingAndAnUnreadableFileStopTheRunWithTheirOwnExitCodes) {
  // The last field is a text that both the returned error and the log must contain, so that the
  // user learns which setting is at fault.
  struct Case {
    const char* assignment;
    runtime::Exit exit;
    const char* names;
  };
  // A value that cannot be understood counts as a bad argument; a well-formed path that cannot be
  // read counts as a bad file.
  const Case cases[] = {
      {"native.faults=nonsense", runtime::Exit::BadArguments, "native.faults"},
      {"native.faults=abc:fail", runtime::Exit::BadArguments, "native.faults"},
      {"input.script=/no/such/script.txt", runtime::Exit::BadFiles,
       "input.script /no/such/script.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    QuietLog quiet;
    eng::World world({SCOPESHOT_FIXTURES, 1});
    runtime::Recipe recipe;
    std::string error;
    // The assignment itself is accepted: the key is declared and the value is text. The fault is
    // found only when Install uses it.
    ASSERT_TRUE(recipe.settings.SetAssignment(c.assignment, error)) << error;
    const runtime::Installed installed = runtime::Install(world, recipe);
    // A failed Install converts to false and carries the exit code and the message for the caller.
    EXPECT_FALSE(installed);
    EXPECT_EQ(installed.exit, c.exit);
    EXPECT_NE(installed.error.find(c.names), std::string::npos) << installed.error;
    EXPECT_TRUE(quiet.log.Contains(c.names, eng::LogLevel::Error));
  }
}

// Installed, inside the source tree, in a build folder anywhere: the game finds its assets.
TEST(AssetsLookup, TheGivenFolderThenTheInstalledLayoutThenTheTreeAboveThenTheSourceTree) {
  const char* env = std::getenv("SCOPESHOT_ASSETS");
  // Copied because the text getenv returns may change or vanish once the variable is set or unset.
  // After this, env is used only to tell whether the variable existed.
  const std::string saved = env ? env : "";
  ::unsetenv("SCOPESHOT_ASSETS");
  TempFolder root("lookup");
  // A folder holding nothing but scenes.json is enough for the lookup to accept it as an asset
  // folder.
  auto sceneList = [](const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "scenes.json") << "{\"scenes\": []}\n";
    return dir;
  };
  const fs::path installed = sceneList(root.path / "usr/share/scopeshot");
  const fs::path inTree = sceneList(root.path / "checkout/assets");
  // Has no scenes.json in it or in the folders made above it, so the lookup finds nothing there
  // and goes on to its last choice.
  fs::create_directories(root.path / "elsewhere/build/app");

  // A given folder is returned as it is, without a check that it exists, even though the installed
  // layout would match. The program paths are only names too: no file is created at any of them.
  EXPECT_EQ(runtime::FindAssets("/given", root.path / "usr/bin/scopeshot"), "/given");
  // From usr/bin the lookup goes to the neighbouring usr/share/scopeshot.
  EXPECT_EQ(runtime::FindAssets("", root.path / "usr/bin/scopeshot"), installed);
  // Here it climbs from checkout/build/app to checkout, two levels up, and takes the assets folder
  // there.
  EXPECT_EQ(runtime::FindAssets("", root.path / "checkout/build/app/scopeshot"), inTree);
  // Neither beside nor above it: the assets of the source tree this was built from.
  EXPECT_EQ(runtime::FindAssets("", root.path / "elsewhere/build/app/scopeshot"),
            fs::path(SCOPESHOT_ASSETS));

  ::setenv("SCOPESHOT_ASSETS", "/from/the/environment", 1);
  // The installed folder still exists, so this shows that the variable goes before it; the next
  // line shows that a given folder goes before the variable.
  EXPECT_EQ(runtime::FindAssets("", root.path / "usr/bin/scopeshot"), "/from/the/environment");
  EXPECT_EQ(runtime::FindAssets("/given", root.path / "usr/bin/scopeshot"), "/given");
  // Puts the variable back as it was, including not being set at all, for the tests that run later
  // in this process.
  if (env)
    ::setenv("SCOPESHOT_ASSETS", saved.c_str(), 1);
  else
    ::unsetenv("SCOPESHOT_ASSETS");
}

}  // namespace

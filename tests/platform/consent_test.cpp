// The consent pages: the advice page that leads to the privacy window or to the menu, the
// privacy window itself, the combined panel, declining, the log-off with its confirmation, the
// buttons that only some builds show and their places in the shipped settings window, missing
// assets, and captures of the privacy window on an upright and a sideways phone screen and of the
// settings window, drawn by the software rasterizer.

#include "platform/consent.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/game_behavior.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "platform/start_up_data.h"
#include "runtime/recipe.h"
#include "tests/support/merged_assets.h"
#include "tests/support/screen_boxes.h"
#include "ui/hud_mgr.h"

namespace consenttest {

using QVN::ADFrame::Age;
using QVN::ADFrame::StartAllData;

/// A start-up data source for the tests: one record with a platform name and start-up data.
class ConsentParams final : public QVN::ADFrame::StartUpDataSource {
  ENGINE_DATA_ASSET(ConsentParams, QVN::ADFrame::StartUpDataSource)

 public:
  std::string platform;
  StartAllData startAllData;

  // Points into this asset, so the result is valid only as long as the asset lives. The pointer is
  // never null, even when the data was left at its defaults.
  const StartAllData* FirstStartAllData() const override { return &startAllData; }
  std::string FirstPlatformName() const override { return platform; }
};

void ConsentParams::Reflect(eng::TypeBuilder<ConsentParams>& t) {
  t.Field("platform", &ConsentParams::platform).Field("startAllData", &ConsentParams::startAllData);
}
ENGINE_REGISTER(ConsentParams)

}  // namespace consenttest

namespace {

using consenttest::ConsentParams;
using QVN::ADFrame::StartAllData;

// The values are the build indices of the fixtures' scene list. They are passed to LoadSceneNow
// and compared with the active scene's index, so they must follow the order of that list.
enum SceneIndex { kAdvice = 0, kMenu = 1, kStartAllAdvice = 2, kStartAllPanel = 3 };

std::string MergedRoot() {
  return testsupport::MergedAssetsRoot("platform", SCOPESHOT_FIXTURES);
}

struct ConsentOptions {
  /// Empty: the shipped assets with the fixtures.
  std::string root;
  /// Empty: an in-memory store.
  std::string prefsPath;
  int width = 540;
  int height = 960;
};

/// A headless World from the game's recipe (interface, dialogs, delayed calls, preferences)
/// with the desktop stand-in as the native part (answering nothing), the common bridge and the
/// OPPO component in the entry registry, and the consent scenes of the fixtures.
struct ConsentWorld {
  eng::World world;
  eng::Prefs* prefs = nullptr;
  eng::ScriptedInput* script = nullptr;
  eng::Renderer* renderer = nullptr;
  std::shared_ptr<desktop::NativeStandIn> standIn;

  // Puts the recipe together first and installs it into the World afterwards. The scene list and
  // the SDK objects come last, as they need the installed services and types.
  explicit ConsentWorld(const ConsentOptions& o = {})
      : world({o.root.empty() ? MergedRoot() : o.root, 1}) {
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::Gameplay();
    recipe.services.native = true;
    recipe.standIn = runtime::StandIn::Given;
    recipe.standInConfig.anyFault = desktop::ReplyFault::Silent;
    recipe.memoryPrefs = o.prefsPath.empty();
    if (!o.prefsPath.empty()) {
      std::string error;
      // The path must be in the settings before Install, which creates the preferences from them.
      // A refused setting fails the test here.
      EXPECT_TRUE(recipe.settings.Set(eng::kPrefsPathKey, o.prefsPath, error)) << error;
    }
    recipe.scriptedInput = true;
    recipe.vsync = false;
    recipe.screenWidth = o.width;
    recipe.screenHeight = o.height;
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    script = installed.script;
    standIn = installed.standIn;
    prefs = world.service<eng::Prefs>();
    renderer = world.service<eng::Renderer>();
    // The list belongs to the merged assets. A test with a root of its own gets no scenes and
    // builds its objects by hand.
    if (o.root.empty()) {
      EXPECT_TRUE(world.LoadSceneList("Fixtures/consent/scenes"));
    }
    eng::GameObject* sdk = world.CreateObject("SDK");
    GameEntry::CommonSDK = world.CreateObject("CommonSDK", sdk)->AddComponent<CommonSDKComponent>();
    GameEntry::OPPOSDK = world.CreateObject("OPPOSDK", sdk)->AddComponent<OPPOSDKComponent>();
    // Without this the first scene load would destroy the two components that the static registry
    // refers to.
    world.DontDestroyOnLoad(sdk);
  }
  // The registry and the channel are static and outlive the World. They are reset here so that the
  // channel one test chose does not decide which buttons the next test sees.
  ~ConsentWorld() {
    GameEntry::CommonSDK = nullptr;
    GameEntry::OPPOSDK = nullptr;
    PlatformMessage::mChannel = 0;
  }

  // Each frame is a fixed sixtieth of a second, so 30 frames are half a second of game time
  // however fast the machine is.
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
  /// Runs frames until `seconds` of game time have passed since the World began.
  void RunTo(double seconds) {
    while (world.time().time() < seconds) Frames(1);
  }
  int scene() { return world.activeScene().buildIndex(); }
  eng::GameObject* Find(const std::string& path) const { return world.Find(path); }
  // The flag includes inactive objects, so a window that has been hidden is still found. A null
  // result therefore means that no window was ever made.
  PrivacyWnd* Window() const { return world.FindObjectOfType<PrivacyWnd>(true); }
  /// The start-up data source made in memory.
  ConsentParams* Params(std::string platform, StartAllData data = {}) {
    auto p = std::make_unique<ConsentParams>();
    p->platform = std::move(platform);
    p->startAllData = std::move(data);
    // The World's assets take over ownership. The raw pointer may be used as long as the World
    // lives.
    return static_cast<ConsentParams*>(world.assets().Adopt(std::move(p)));
  }
  // The number of the frame about to run. A tap scripted for it is seen by the next call of
  // Frames.
  int64_t next() const { return world.time().frameCount() + 1; }
};

// Null counts as not active. A false result therefore does not tell a hidden object from one that
// was not found.
bool Active(const eng::GameObject* o) {
  return o && o->activeInHierarchy();
}
bool Active(const eng::Ref<eng::ui::Button>& b) {
  return b && b->gameObject()->activeInHierarchy();
}
/// Shown and not on its way out.
bool Shown(const PrivacyWnd* w) {
  // A window that is closing is still active for a while, so being active alone would report it as
  // shown after it was dismissed.
  return w && w->gameObject()->activeInHierarchy() && !w->closing();
}

/// The dialog shown under `title`, or nullptr when it is not showing.
ui::HUDWnd* Dialog(const std::string& title) {
  auto it = ui::HUDMgr::PromptWndDict->find(title);
  ui::HUDWnd* w = it == ui::HUDMgr::PromptWndDict->end() ? nullptr : it->second.get();
  // A dialog stays in the dictionary under its title after it has closed, so finding it is not
  // enough. One that is fading out counts as gone.
  return w && w->gameObject()->activeInHierarchy() && !w->isFading ? w : nullptr;
}

/// The ints of the keys the tests write (absent keys left out).
std::map<std::string, int> Stored(const eng::Prefs& prefs) {
  // Leaving absent keys out makes a wiped store compare equal to an empty map. GetInt alone could
  // not tell a missing key from a stored 0.
  std::map<std::string, int> out;
  for (const char* key :
       {"level", "CurrentCoinNum", "numberofcoinscollected", "PrivacyWnd", "tavo", "IsAgree"})
    if (prefs.HasKey(key)) out[key] = prefs.GetInt(key);
  return out;
}

/// A preferences file in a folder of this test, removed with it.
struct TempPrefsFile {
  std::filesystem::path dir;
  std::string path;
  explicit TempPrefsFile(const std::string& tag) {
    // The tag separates the tests and the process id separates runs at the same time. An old
    // folder is removed so that the store begins without a file.
    dir = std::filesystem::temp_directory_path() /
          ("scopeshot-consent-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "prefs.db").string();
  }
  ~TempPrefsFile() {
    std::error_code ec;
    // An error while cleaning up is ignored instead of thrown, since throwing from a destructor
    // would end the whole test program.
    std::filesystem::remove_all(dir, ec);
  }
};

// Advice page and privacy window ----------------------------------------------------------------

TEST(ConsentAdvice,
     FirstStartWipesTheStoreAsksForConsentAndAgreeingEntersTheMenuWhichTheNextStartDoesAtOnce) {
  // Declared outside the block so that the file outlives the first World and the second one can
  // open it as the next start of the game.
  TempPrefsFile file("advice");
  {
    ConsentWorld c({.prefsPath = file.path});
    c.prefs->SetInt("level", 5);
    c.prefs->SetInt("IsAgree", 1);
    c.prefs->SetString("behavior_data", "[1,2]");
    // The values are written to the file first, so the wipe is tested on a store that was really
    // saved.
    ASSERT_TRUE(c.prefs->Save());
    ASSERT_TRUE(c.world.LoadSceneNow(kAdvice));
    c.Frames(1);
    // The store is emptied although IsAgree was 1: that key alone does not count as consent here.
    // The text entry is checked by itself because Stored reads only ints.
    EXPECT_TRUE(Stored(*c.prefs).empty());
    EXPECT_FALSE(c.prefs->HasKey("behavior_data"));
    // The page shows the build's lines and its one age icon.
    EXPECT_EQ(c.Find("Advice/company")->GetComponent<eng::ui::Text>()->text,
              "著作权人：测试网络有限公司");
    EXPECT_EQ(c.Find("Advice/accession")->GetComponent<eng::ui::Text>()->text,
              "软著登记号：2024SR1234567");
    const eng::GameObject* advice = c.Find("Advice");
    EXPECT_FALSE(advice->Find("8")->activeSelf());
    EXPECT_FALSE(advice->Find("12")->activeSelf());
    EXPECT_TRUE(advice->Find("16")->activeSelf());

    // The two times bracket the page's wait of 3 seconds: nothing may show at 2.9, and the window
    // must be there by 3.1.
    c.RunTo(2.9);
    EXPECT_EQ(c.Window(), nullptr);
    c.RunTo(3.1);
    PrivacyWnd* w = c.Window();
    ASSERT_TRUE(Shown(w));
    EXPECT_TRUE(Active(w->ysok));
    EXPECT_TRUE(Active(w->ysno));
    EXPECT_FALSE(Active(w->ysknow));
    c.Frames(20);
    EXPECT_NE(w->ysText->text.find("苏州瞄准镜网络科技有限公司"), std::string::npos)
        << w->ysText->text;
    // The template's placeholder must be gone, as the company's name has taken its place in the
    // text.
    EXPECT_EQ(w->ysText->text.find("COMPANY"), std::string::npos);
    EXPECT_EQ(c.scene(), kAdvice);

    // A double tap on agree loads the menu once.
    w->ysok->Press();
    c.Frames(1);
    w->ysok->Press();
    // The load does not happen inside the press, so a few frames are allowed for it. The loop ends
    // as soon as the menu is active, and the assertion after it catches a load that never came.
    for (int i = 0; i < 10 && c.scene() != kMenu; ++i) c.Frames(1);
    ASSERT_EQ(c.scene(), kMenu);
    // The reference becomes empty when its object is destroyed. Had the second tap loaded the menu
    // again, this first menu object would be gone 30 frames later.
    const eng::Ref<eng::GameObject> menu(c.Find("Menu"));
    c.Frames(30);
    EXPECT_TRUE(menu);
    // The value 2 is the stored consent. The next start finds it and skips both the wipe and the
    // window.
    EXPECT_EQ(c.prefs->GetInt("PrivacyWnd"), 2);
    // The window has gone away but is kept for the rest of the run.
    EXPECT_EQ(c.Window(), w);
    EXPECT_FALSE(Active(w->gameObject()));
  }
  // The next start keeps the store and goes to the menu 3 s in, without the window.
  ConsentWorld c({.prefsPath = file.path});
  // Set in the second run to show that the store is kept. The consent beside it comes from the
  // file, written by the first run.
  c.prefs->SetInt("level", 4);
  ASSERT_TRUE(c.world.LoadSceneNow(kAdvice));
  c.RunTo(2.9);
  EXPECT_EQ(c.scene(), kAdvice);
  EXPECT_EQ(Stored(*c.prefs), (std::map<std::string, int>{{"level", 4}, {"PrivacyWnd", 2}}));
  c.RunTo(3.2);
  EXPECT_EQ(c.scene(), kMenu);
  EXPECT_EQ(c.Window(), nullptr);
}

TEST(ConsentPrivacyWnd, ReadingAgainShowsOnlyAcknowledgeWhichOnlyHides) {
  ConsentWorld c;
  ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
  c.prefs->SetInt("PrivacyWnd", 2);
  c.prefs->SetInt("level", 6);
  const eng::Ref<eng::GameObject> menu(c.Find("Menu"));
  PrivacyWnd* w = PrivacyWnd::Instance(c.world);
  ASSERT_NE(w, nullptr);
  // Asking again gives the same window, not a second one.
  EXPECT_EQ(PrivacyWnd::Instance(c.world), w);
  w->ShowPrivacyAgain();
  c.Frames(20);
  ASSERT_TRUE(Shown(w));
  EXPECT_FALSE(Active(w->ysok));
  EXPECT_FALSE(Active(w->ysno));
  EXPECT_TRUE(Active(w->ysknow));
  w->ysknow->Press();
  c.Frames(30);
  EXPECT_FALSE(Active(w->gameObject()));
  EXPECT_TRUE(menu) << "no scene was loaded";
  // Acknowledging writes nothing: the level and the earlier consent are exactly as before.
  EXPECT_EQ(Stored(*c.prefs), (std::map<std::string, int>{{"level", 6}, {"PrivacyWnd", 2}}));
  // Shown for a first consent again, it has agree and decline.
  w->ShowPrivacy();
  c.Frames(20);
  // The same window object switches its buttons each time it is shown, so the acknowledge button
  // of the last showing must not linger.
  EXPECT_TRUE(Active(w->ysok));
  EXPECT_TRUE(Active(w->ysno));
  EXPECT_FALSE(Active(w->ysknow));
}

TEST(ConsentPrivacyWnd, ABuildsOwnWholeTextIsShownAndFittedIntoItsBox) {
  ConsentWorld c;
  ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
  StartAllData data;
  // This flag makes the window show the data's own text in place of the template's.
  data.usingTextArea = true;
  for (int i = 0; i < 9; ++i)
    data.YSCompanyTextArea +=
        "本游戏会在您同意后收集必要的设备信息，用于保障游戏运行安全与广告投放。\n";
  PrivacyWnd* w = PrivacyWnd::Instance(c.world);
  ASSERT_NE(w, nullptr);
  // The data has to be assigned before ShowPrivacy, which is what puts the text into the window.
  w->startAllData = c.Params("VivoApk", data);
  w->ShowPrivacy();
  c.Frames(2);
  const eng::ui::Text* text = w->ysText.get();
  EXPECT_EQ(text->text, data.YSCompanyTextArea);
  // The size the shipped text keeps is 30. Nine long lines do not fit at that size, so the type
  // must get smaller until the text's preferred height is within the box.
  EXPECT_LT(text->fontSize, 30.0f);
  EXPECT_LE(text->preferredSize().y, text->rectTransform()->height());
}

// Declining -------------------------------------------------------------------------------------

/// A notice with agree and decline, as a first start shows it.
struct Notice {
  const char* name;
  SceneIndex scene;
  std::function<bool(ConsentWorld&)> shown;
  std::function<eng::ui::Button*(ConsentWorld&)> decline;
};

TEST(ConsentDecline, DecliningStoresNothingAndOffersTheNoticeAgainOrQuitting) {
  // Each notice brings its own way to tell whether it is showing and to reach its decline button,
  // so both run through the same steps below.
  const Notice notices[] = {
      {"privacy window", kAdvice, [](ConsentWorld& c) { return Shown(c.Window()); },
       [](ConsentWorld& c) { return c.Window()->ysno.get(); }},
      {"combined panel", kStartAllAdvice,
       [](ConsentWorld& c) { return Active(c.Find("StartAllCanvas/Panel/YS/ysno")); },
       [](ConsentWorld& c) {
         return c.Find("StartAllCanvas/Panel/YS/ysno")->GetComponent<eng::ui::Button>();
       }},
  };
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.name);
    ConsentWorld c;
    ASSERT_TRUE(c.world.LoadSceneNow(n.scene));
    c.RunTo(3.5);
    ASSERT_TRUE(n.shown(c));
    // Written only now, since the first start wiped the store when the page opened. It gives the
    // later comparisons something that could be lost.
    c.prefs->SetInt("level", 3);
    const std::map<std::string, int> before = Stored(*c.prefs);

    n.decline(c)->Press();
    c.Frames(30);
    ui::HUDWnd* dialog = Dialog("温馨提示");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmText->text, "返回查看");
    EXPECT_EQ(dialog->cancelText->text, "退出游戏");
    EXPECT_FALSE(n.shown(c)) << "the notice makes way for the dialog";
    // Well past the page's wait of 3 seconds, so a timer that still ran after declining would have
    // changed the scene by now.
    c.RunTo(8);
    EXPECT_EQ(c.scene(), n.scene);
    EXPECT_EQ(Stored(*c.prefs), before);

    // Confirm and close lead back to the notice, which can be declined again; quitting ends
    // the run.
    for (eng::ui::Button* back : {dialog->confirmBtn.get(), dialog->closeBtn.get()}) {
      // Both buttons were read once, from the first dialog, before the loop began. The second
      // round therefore relies on the same window being shown again under its title.
      back->Press();
      c.Frames(30);
      ASSERT_TRUE(n.shown(c));
      EXPECT_FALSE(c.world.quitRequested());
      n.decline(c)->Press();
      c.Frames(30);
      dialog = Dialog("温馨提示");
      ASSERT_NE(dialog, nullptr);
    }
    // The third showing of the dialog is the one that quits, through its cancel button.
    dialog->cancleBtn->Press();
    EXPECT_TRUE(c.world.quitRequested());
    c.Frames(30);
    // Unlike the other two buttons, quitting does not bring the notice back while the last frames
    // run.
    EXPECT_FALSE(n.shown(c));
    EXPECT_EQ(Stored(*c.prefs), before);
    EXPECT_EQ(c.scene(), n.scene);
  }
}

// Combined panel --------------------------------------------------------------------------------

TEST(ConsentStartAll, AsTheAdvicePageItWipesAFirstStartShowsTheNoticeAndAgreeingEntersTheMenu) {
  ConsentWorld c;
  c.prefs->SetInt("level", 5);
  ASSERT_TRUE(c.world.LoadSceneNow(kStartAllAdvice));
  eng::LogCapture log;
  // One frame is enough for the first start to wipe the store and fill in the texts, before any
  // waiting begins.
  c.Frames(1);
  EXPECT_TRUE(Stored(*c.prefs).empty());
  const eng::GameObject* panel = c.Find("StartAllCanvas/Panel");
  EXPECT_TRUE(Active(panel->Find("advise")));
  EXPECT_FALSE(Active(panel->Find("YS")));
  EXPECT_EQ(panel->Find("advise/company")->GetComponent<eng::ui::Text>()->text,
            "著作权人：测试网络有限公司");
  EXPECT_EQ(panel->Find("advise/accession")->GetComponent<eng::ui::Text>()->text,
            "软著登记号：2024SR1234567");
  // The company's name appears twice, which shows that every placeholder in this text is replaced
  // and not just the first.
  EXPECT_EQ(
      panel->Find("YS/Scroll View/Viewport/Content/Text")->GetComponent<eng::ui::Text>()->text,
      "测试网络有限公司尊重并保护您的隐私。联系：测试网络有限公司");
  EXPECT_FALSE(panel->Find("age/8")->activeSelf());
  EXPECT_FALSE(panel->Find("age/12")->activeSelf());
  EXPECT_TRUE(panel->Find("age/16")->activeSelf());

  c.RunTo(2.9);
  EXPECT_FALSE(Active(panel->Find("YS")));
  c.RunTo(3.1);
  EXPECT_FALSE(Active(panel->Find("advise")));
  EXPECT_TRUE(Active(panel->Find("YS/ysok")));
  EXPECT_TRUE(Active(panel->Find("YS/ysno")));
  EXPECT_FALSE(Active(panel->Find("YS/ysknow")));
  panel->Find("YS/ysok")->GetComponent<eng::ui::Button>()->Press();
  // The panel is hidden and the key stored within the press itself. Only the scene change needs
  // the frames that follow.
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(c.prefs->GetInt("tavo"), 1);
  EXPECT_TRUE(log.Contains("页面跳转", eng::LogLevel::Info));
  c.Frames(3);
  EXPECT_EQ(c.scene(), kMenu);
}

TEST(ConsentStartAll, AsTheAdvicePageWithConsentStoredItEntersTheMenuAfter3SecondsKeepingTheStore) {
  ConsentWorld c;
  c.prefs->SetInt("tavo", 1);
  c.prefs->SetInt("level", 5);
  ASSERT_TRUE(c.world.LoadSceneNow(kStartAllAdvice));
  c.RunTo(2.9);
  EXPECT_EQ(c.scene(), kStartAllAdvice);
  // Consent is kept under "tavo" here, not under the privacy window's key. With it present the
  // level survives the start.
  EXPECT_EQ(Stored(*c.prefs), (std::map<std::string, int>{{"level", 5}, {"tavo", 1}}));
  c.RunTo(3.2);
  EXPECT_EQ(c.scene(), kMenu);
}

TEST(ConsentStartAll,
     OnItsOwnThePanelStartsHiddenAndAgreeingOrAcknowledgingStoresTheKeyAndLoadsNothing) {
  ConsentWorld c;
  c.prefs->SetInt("level", 5);
  ASSERT_TRUE(c.world.LoadSceneNow(kStartAllPanel));
  const eng::Ref<eng::GameObject> marker(c.Find("PanelScene"));
  eng::LogCapture log;
  c.Frames(1);
  eng::GameObject* panel = c.world.Find("StartAllCanvas")->Find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  // Longer than the advice page's 3 seconds: the panel on its own neither wipes the store nor
  // loads the menu when time passes.
  c.RunTo(5);
  EXPECT_EQ(Stored(*c.prefs), (std::map<std::string, int>{{"level", 5}}));

  for (const char* button : {"YS/ysok", "YS/ysknow"}) {
    SCOPED_TRACE(button);
    // Removed in each round, so that the value 1 found afterwards was written by this round's
    // button and not by the one before.
    c.prefs->DeleteKey("tavo");
    panel->SetActive(true);
    panel->Find(button)->GetComponent<eng::ui::Button>()->Press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(c.prefs->GetInt("tavo"), 1);
    c.Frames(10);
    EXPECT_TRUE(marker) << "no scene was loaded";
  }
  // The log line belongs to the jump to the menu, which a panel used on its own never makes.
  EXPECT_FALSE(log.Contains("页面跳转"));
  EXPECT_EQ(c.prefs->GetInt("level"), 5);
}

// Log-off ---------------------------------------------------------------------------------------

/// A 200 x 100 button named `name` on a screen canvas of one pixel per unit, `position` pixels
/// from the screen's middle.
eng::GameObject* MakeButton(ConsentWorld& c, const std::string& name, eng::Vec2 position = {0, 0}) {
  // The canvas is made by the first call and found by name in later ones, so all buttons of a test
  // share it.
  eng::GameObject* canvas = c.world.Find("Buttons");
  if (!canvas) {
    canvas = c.world.CreateObject("Buttons");
    canvas->AddComponent<eng::ui::RectTransform>();
    canvas->AddComponent<eng::ui::Canvas>();
  }
  eng::GameObject* b = c.world.CreateObject(name, canvas);
  auto* rect = b->AddComponent<eng::ui::RectTransform>();
  rect->sizeDelta = {200, 100};
  // The offset counts from the middle with y upwards. On the 540 x 960 screen the middle is (270,
  // 480), so an offset of {0, 200} is tapped at (270, 680).
  rect->SetAnchoredPosition(position);
  b->AddComponent<eng::ui::Image>();
  b->AddComponent<eng::ui::Button>();
  return b;
}

/// Fills the store as a player's would be.
void FillStore(eng::Prefs& prefs) {
  // Six entries of three types. Stored sees only the four ints; the text and the float need checks
  // of their own, so that a wipe of ints alone would be noticed.
  prefs.SetInt("level", 7);
  prefs.SetInt("CurrentCoinNum", 120);
  prefs.SetInt("PrivacyWnd", 2);
  prefs.SetInt("tavo", 1);
  prefs.SetString("behavior_data", "[{\"a\":1}]");
  prefs.SetFloat("AimSensitivity", 1.5f);
}

TEST(ConsentLogOff, ATapOnlyAsksAndConfirmingDeletesEveryEntryFromTheFileBeforeQuitting) {
  TempPrefsFile file("logoff");
  ConsentWorld c({.prefsPath = file.path});
  ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
  // Set before the button exists, because the channel decides whether the log-off button stays
  // visible and can be tapped at all.
  PlatformMessage::mChannel = PlatformMessage::PLATFORM_HUAWEI;
  MakeButton(c, "LogOff")->AddComponent<LogOffBtn>();
  FillStore(*c.prefs);
  c.Frames(2);
  const std::map<std::string, int> before = Stored(*c.prefs);

  // One tap on the button opens the dialog and changes nothing.
  c.script->Tap(c.next(), {270, 480});
  c.Frames(3);
  ui::HUDWnd* dialog = Dialog("是否注销");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->contentText->text, "注销后将退出游戏并清除游戏内的所有数据\n是否注销?");
  EXPECT_EQ(dialog->confirmText->text, "注销");
  EXPECT_EQ(dialog->cancelText->text, "取消");
  EXPECT_TRUE(Active(dialog->confirmBtn->gameObject()));
  EXPECT_EQ(Stored(*c.prefs), before);
  // Cancelled, nothing happens.
  dialog->cancleBtn->Press();
  // Gives the dialog time to fade away, so the next tap reaches the button behind it and not the
  // dialog.
  c.Frames(40);
  EXPECT_EQ(Dialog("是否注销"), nullptr);
  EXPECT_EQ(Stored(*c.prefs), before);
  EXPECT_FALSE(c.world.quitRequested());

  c.script->Tap(c.next(), {270, 480});
  c.Frames(3);
  dialog = Dialog("是否注销");
  ASSERT_NE(dialog, nullptr);
  dialog->confirmBtn->Press();
  EXPECT_TRUE(c.world.quitRequested());
  // Checked without running a frame: the entries are deleted by the press itself, together with
  // the request to quit.
  EXPECT_TRUE(Stored(*c.prefs).empty());
  EXPECT_FALSE(c.prefs->HasKey("behavior_data"));
  EXPECT_FALSE(c.prefs->HasKey("AimSensitivity"));
  // Already in the file, before the frame ends.
  eng::Prefs reopened(file.path);
  // Must hold for the checks below to mean anything. A store that had not opened the file would be
  // empty too.
  ASSERT_TRUE(reopened.persistent());
  EXPECT_TRUE(Stored(reopened).empty());
  EXPECT_FALSE(reopened.HasKey("behavior_data"));
  EXPECT_FALSE(reopened.HasKey("AimSensitivity"));
}

/// Every key of the store with its value as text, to compare whole stores.
std::map<std::string, std::string> Everything(const eng::Prefs& prefs) {
  std::map<std::string, std::string> out;
  for (const std::string& key : prefs.Keys()) {
    // The type is written into the text, so an entry that changed its type does not compare equal:
    // the int 1 gives 1, the float 1.5 gives 1.500000f and a text is put in quotes.
    switch (prefs.TypeOf(key)) {
      case eng::Prefs::Type::Int:
        out[key] = std::to_string(prefs.GetInt(key));
        break;
      case eng::Prefs::Type::Float:
        out[key] = std::to_string(prefs.GetFloat(key)) + "f";
        break;
      default:
        out[key] = "\"" + prefs.GetString(key) + "\"";
        break;
    }
  }
  return out;
}

TEST(ConsentLogOff, WhenTheFileIsLockedTheLogOffFailsKeepingEveryValueAndTheGameGoesOn) {
  TempPrefsFile file("logoff-locked");
  ConsentWorld c({.prefsPath = file.path});
  ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
  PlatformMessage::mChannel = PlatformMessage::PLATFORM_HUAWEI;
  LogOffBtn* button = MakeButton(c, "LogOff")->AddComponent<LogOffBtn>();
  FillStore(*c.prefs);
  c.Frames(2);
  const std::map<std::string, std::string> before = Everything(*c.prefs);
  // Exactly what FillStore wrote. Nothing else has added an entry that would blur the comparisons
  // below.
  ASSERT_EQ(before.size(), 6u);

  // Another connection holds the file's write lock.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.path.c_str(), &db), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write and leave
  // the file open to the game.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  // Calls the button's handler directly, as the tap itself is covered by the test above.
  button->BtnOnClick();
  c.Frames(3);
  ui::HUDWnd* dialog = Dialog("是否注销");
  ASSERT_NE(dialog, nullptr);
  {
    eng::LogCapture log;
    dialog->confirmBtn->Press();
    EXPECT_TRUE(log.Contains("cannot write", eng::LogLevel::Error)) << log.Text();
  }
  // A wipe that did not reach the file must not end the game, or the player would leave believing
  // the data is gone.
  EXPECT_FALSE(c.world.quitRequested());
  ui::HUDWnd* failed = Dialog("注销失败");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->contentText->text, "未能清除游戏数据\n请稍后再试");
  EXPECT_EQ(Everything(*c.prefs), before) << "every value is still there in memory";

  // The lock goes; a later commit leaves every value stored.
  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  c.Frames(2);
  // This commit reaches the file now that the lock is gone. It would also carry out a deletion
  // left waiting by the failed attempt, which the comparisons below rule out.
  c.prefs->Save();
  EXPECT_EQ(Everything(*c.prefs), before);
  {
    // Opened in a block of its own, so that this second connection is closed before the log-off is
    // tried again.
    eng::Prefs reopened(file.path);
    EXPECT_EQ(Everything(reopened), before) << "every value is still there in the file";
  }

  // A second try goes through.
  button->BtnOnClick();
  c.Frames(40);
  dialog = Dialog("是否注销");
  ASSERT_NE(dialog, nullptr);
  dialog->confirmBtn->Press();
  EXPECT_TRUE(c.world.quitRequested());
  EXPECT_TRUE(c.prefs->Keys().empty());
  eng::Prefs reopened(file.path);
  EXPECT_TRUE(reopened.Keys().empty());
}

TEST(ConsentLogOff, NothingWrittenBetweenTheConfirmationAndTheQuitReachesTheStore) {
  // The play-time counter of a paid player writes "game_time" once a second. With frames of a
  // quarter second, four runs confirm in each frame of the counter's second: one of them
  // confirms in the very frame in which the counter writes, after the confirmation.
  int dropped = 0;
  for (int offset = 0; offset < 4; ++offset) {
    SCOPED_TRACE(offset);
    TempPrefsFile file("logoff-counter");
    eng::LogCapture log;
    {
      ConsentWorld c({.prefsPath = file.path});
      ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
      PlatformMessage::mChannel = PlatformMessage::PLATFORM_HUAWEI;
      LogOffBtn* button = MakeButton(c, "LogOff")->AddComponent<LogOffBtn>();
      FillStore(*c.prefs);
      // These three entries make the counter run: they are read by the component, so they are
      // stored before it is added.
      c.prefs->SetInt(GameBehaviorMgr::IS_MAILAING_KEY, 1);
      c.prefs->SetInt(GameBehaviorMgr::ACTIVE_KEY, 1);
      c.prefs->SetInt(GameBehaviorMgr::GAME_TIME_KEY, 100);
      c.world.CreateObject("GameBehaviorMgr")->AddComponent<GameBehaviorMgr>();
      c.Frames(2);
      // The counter writes as soon as it starts, 100 + 1 = 101, which fixes the moment from which
      // its seconds are counted.
      ASSERT_EQ(c.prefs->GetInt(GameBehaviorMgr::GAME_TIME_KEY), 101) << "the counter runs";
      button->BtnOnClick();
      // These 40 short frames take about two thirds of a second, so the counter's next write is
      // about a third of a second away when the quarter-second frames begin.
      c.Frames(40);
      ui::HUDWnd* dialog = Dialog("是否注销");
      ASSERT_NE(dialog, nullptr);
      const testsupport::Box b = testsupport::ScreenBox(dialog->confirmBtn->gameObject());
      for (int i = 0; i < offset; ++i) c.world.Frame(0.25);
      // A scripted tap is handled inside a frame, so the confirmation and the counter's write can
      // fall into the same one. Calling Press between two frames could not produce that.
      c.script->Tap(c.next(), {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
      // Stops at the frame that quits, so no later frame can hide or add a write. The limit keeps
      // a tap that missed from looping for ever.
      for (int i = 0; i < 3 && !c.world.quitRequested(); ++i) c.world.Frame(0.25);
      ASSERT_TRUE(c.world.quitRequested());
      EXPECT_EQ(Everything(*c.prefs), (std::map<std::string, std::string>{}));
    }  // the store ends with the run and commits whatever waits
    // Opened only after the block has ended the run, since the closing store could still write an
    // entry that was waiting.
    eng::Prefs reopened(file.path);
    EXPECT_EQ(Everything(reopened), (std::map<std::string, std::string>{}));
    // Counts the runs in which a write after the confirmation was refused, which the store reports
    // with this line.
    dropped += log.Contains("\"game_time\" is dropped") ? 1 : 0;
  }
  // Guards the test itself: if no run met the counter's write, the empty stores above would prove
  // nothing.
  EXPECT_GE(dropped, 1) << "a run confirmed in the frame of the counter's write";
}

// Buttons of some builds ------------------------------------------------------------------------

TEST(ConsentButtons, MoreGamesShowsOnOppoBuildsAndLogOffOnHuaweiBuilds) {
  // Either the channel or the platform's name is enough for a button: "OppoApk" shows more games
  // in the editor, and "HuaweiRpk" shows log-off on the VIVO channel. "OppoRpk" shows neither.
  const struct {
    int channel;
    const char* platform;
    bool more, logOff;
  } cases[] = {
      {PlatformMessage::PLATFORM_OPPO, "VivoApk", true, false},
      {PlatformMessage::PLATFORM_EDITOR, "OppoApk", true, false},
      {PlatformMessage::PLATFORM_HUAWEI, "VivoApk", false, true},
      {PlatformMessage::PLATFORM_EDITOR, "HuaweiApk", false, true},
      {PlatformMessage::PLATFORM_VIVO, "HuaweiRpk", false, true},
      {PlatformMessage::PLATFORM_VIVO, "VivoApk", false, false},
      {PlatformMessage::PLATFORM_VIVO, "OppoRpk", false, false},
      {PlatformMessage::PLATFORM_XiaoMi, "", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.channel) + " " + k.platform);
    ConsentWorld c;
    ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
    PlatformMessage::mChannel = k.channel;
    ConsentParams* params = c.Params(k.platform);
    auto* more = MakeButton(c, "More")->AddComponent<MoreBtn>();
    auto* logOff = MakeButton(c, "LogOff")->AddComponent<LogOffBtn>();
    // Assigned before the first frame, in which each button decides from this data and the channel
    // whether it stays.
    more->startAllData = params;
    logOff->startAllData = params;
    c.Frames(1);
    EXPECT_EQ(more->gameObject()->activeSelf(), k.more);
    EXPECT_EQ(logOff->gameObject()->activeSelf(), k.logOff);
  }
}

// The comparisons are strict, so boxes that only share an edge do not overlap, for example 0 to 10
// beside 10 to 20.
bool Overlap(const testsupport::Box& a, const testsupport::Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(ConsentButtons, OnEveryChannelTheShippedSettingsWindowGivesEachVisibleButtonAPlaceOfItsOwn) {
  // The shipped advert parameters name the platform "HuaweiApk": the log-off button shows on
  // every channel, and OPPO shows the more-games button beside it.
  for (int channel = PlatformMessage::PLATFORM_OPPO; channel <= PlatformMessage::PLATFORM_HONOR;
       ++channel) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    ConsentWorld c;
    // Menu is second in the list, so kMenu now loads the shipped menu scene instead of the
    // fixtures' one.
    c.world.SetSceneList({{"Advice", "Fixtures/consent/Scenes/Advice"}, {"Menu", "Scenes/Menu"}});
    PlatformMessage::mChannel = channel;
    ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
    c.Frames(3);
    eng::GameObject* settings = c.Find("MenuGroup")->Find("SettingsWnd");
    ASSERT_NE(settings, nullptr);
    // Taps the middle of the object as it is placed on the screen, so the test follows the shipped
    // layout instead of fixed positions.
    const auto tap = [&c](const eng::GameObject* o) {
      const testsupport::Box b = testsupport::ScreenBox(o);
      c.script->Tap(c.next(), {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
      c.Frames(3);
    };
    tap(c.Find("MenuGroup")->Find("MenuWnd/SettingsButton"));
    // Lets the window finish opening before positions are measured.
    c.Frames(30);
    ASSERT_TRUE(Active(settings));

    eng::GameObject* account = settings->Find("Panel/Account");
    EXPECT_TRUE(Active(account->Find("PrivacyButton")));
    EXPECT_EQ(Active(account->Find("MoreButton")), channel == PlatformMessage::PLATFORM_OPPO);
    EXPECT_TRUE(Active(account->Find("LogOffButton")));

    const testsupport::Box panel = testsupport::ScreenBox(settings->Find("Panel"));
    std::vector<const eng::GameObject*> shown;
    for (const eng::ui::Selectable* b : settings->GetComponentsInChildren<eng::ui::Selectable>())
      if (Active(b->gameObject())) shown.push_back(b->gameObject());
    // Keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GE(shown.size(), 8u);
    auto* ui = c.world.service<eng::ui::UiSystem>();
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(shown[i]->Path());
      const testsupport::Box box = testsupport::ScreenBox(shown[i]);
      EXPECT_TRUE(box.x0 >= panel.x0 && box.x1 <= panel.x1 && box.y0 >= panel.y0 &&
                  box.y1 <= panel.y1)
          << "inside the panel";
      // Comparing only with earlier entries checks each pair once and never a button with itself.
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(Overlap(box, testsupport::ScreenBox(shown[j]))) << shown[j]->Path();
      // Its middle reaches it and nothing else.
      const eng::GameObject* hit = ui->Raycast({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
      while (hit && hit != shown[i]) hit = hit->parent();
      // A ray may hit a child such as a label, so the loop above climbs to the button it belongs
      // to. If something else covers the button, the climb ends at null and this fails.
      EXPECT_EQ(hit, shown[i]);
    }

    if (channel == PlatformMessage::PLATFORM_OPPO) {
      c.renderer->CaptureScreenshot(std::string(SCOPESHOT_CAPTURE_DIR) + "/settings_wnd_oppo.png",
                                    1);
      // The picture is taken while a frame is drawn, so one has to run before the tap changes what
      // is on the screen.
      c.Frames(1);
      // A tap on more games opens OPPO's page and no log-off dialog.
      tap(account->Find("MoreButton"));
      c.Frames(20);
      const auto& sent = c.standIn->received();
      // Exactly one message 112 shows that the tap was handled once and by this button, although
      // log-off sits beside it.
      EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& m) { return m.id == 112; }),
                1);
      EXPECT_EQ(Dialog("是否注销"), nullptr);
    }
  }
}

TEST(ConsentButtons, MoreGamesSends112WithTheEmptyTextAndThePrivacyButtonsSendMinus2WithNothing) {
  ConsentWorld c;
  ASSERT_TRUE(c.world.LoadSceneNow(kStartAllPanel));
  PlatformMessage::mChannel = PlatformMessage::PLATFORM_OPPO;
  eng::GameObject* more = MakeButton(c, "More", {0, 200});
  more->AddComponent<MoreBtn>();
  eng::GameObject* privacy = MakeButton(c, "Privacy", {0, -200});
  privacy->AddComponent<PrivacyBtn>();
  c.Frames(2);
  // The button has to have survived its own check for the build, or the tap below would hit
  // nothing.
  ASSERT_TRUE(more->activeSelf());
  c.script->Tap(c.next(), {270, 680});
  c.Frames(3);
  c.script->Tap(c.next(), {270, 280});
  c.Frames(3);
  // The third way to the privacy page is called directly. The search includes inactive objects, as
  // this scene starts with its panel hidden.
  c.world.FindObjectOfType<StartAll>(true)->YSAgain();
  const auto& sent = c.standIn->received();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].id, 112);
  // More games sends a payload that is present but empty, while the two privacy requests after it
  // carry none at all. The optional keeps the two apart.
  EXPECT_EQ(sent[0].payload, std::optional<std::string>(""));
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(sent[i].id, -2);
    EXPECT_EQ(sent[i].payload, std::nullopt);
  }
}

// Missing assets --------------------------------------------------------------------------------

TEST(ConsentMissing, WithoutTheDataTheDefaultsStayAndWithoutTheTemplateNoWindowIsShown) {
  // Only the consent fixtures are mounted, without the shipped assets, so both the advert data and
  // the window's template are absent.
  ConsentWorld c({.root = std::string(SCOPESHOT_FIXTURES) + "/consent"});
  eng::LogCapture log;
  eng::GameObject* page = c.world.CreateObject("Advice");
  Advise* advise = page->AddComponent<Advise>();
  // No frame has run yet, so the missing data is reported while the component is being added.
  EXPECT_TRUE(log.Contains("广告参数SO没找到", eng::LogLevel::Error)) << log.Text();
  EXPECT_EQ(advise->company, StartAllData{}.company);
  EXPECT_EQ(advise->accession, StartAllData{}.accession);
  // With no data to read, the page keeps the age it was built with.
  EXPECT_EQ(advise->age, QVN::ADFrame::Age::Age_12);

  c.RunTo(3.2);  // the first start asks for consent
  EXPECT_TRUE(log.Contains("UI/Wnd/PrivacyWnd", eng::LogLevel::Error)) << log.Text();
  // The template cannot be loaded, so asking for the window gives null. Callers have to allow for
  // that.
  EXPECT_EQ(PrivacyWnd::Instance(c.world), nullptr);
  EXPECT_EQ(c.Window(), nullptr);
}

// Capture ---------------------------------------------------------------------------------------

using testsupport::Box;
using testsupport::ScreenBox;
int PixelsNear(const eng::Image& img, const Box& b, eng::Color c, float tolerance = 0.1f) {
  return testsupport::CountPixelsNear(img, b, c, tolerance);
}
// Counts pixels close to the light colour of the labels. The wider tolerance also takes in part of
// the softened edges of the letters.
int BrightPixels(const eng::Image& img, const Box& b) {
  return PixelsNear(img, b, {0.93f, 0.94f, 0.96f, 1}, 0.15f);
}

TEST(ConsentCapture, ThePrivacyWindowIsReadableOnUprightAndSidewaysScreens) {
  const struct {
    int width, height;
    const char* file;
  } screens[] = {{540, 960, "privacy_wnd_portrait.png"}, {1920, 1080, "privacy_wnd_landscape.png"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.file);
    // The same checks and pixel counts are used for both screens, so the window has to stay
    // readable at either size.
    ConsentWorld c({.width = s.width, .height = s.height});
    ASSERT_TRUE(c.world.LoadSceneNow(kMenu));
    // A bright scene behind, which the backdrop dims.
    const eng::Color skyColor{0.42f, 0.6f, 0.74f, 1};
    testsupport::MakeBackdrop(c.world, "Behind", skyColor);

    PrivacyWnd* w = PrivacyWnd::Instance(c.world);
    ASSERT_NE(w, nullptr);
    w->ShowPrivacy();
    c.Frames(30);
    const std::string path = std::string(SCOPESHOT_CAPTURE_DIR) + "/" + s.file;
    c.renderer->CaptureScreenshot(path, 1);
    // The request only takes effect when a frame is drawn, and the file is read right after it.
    c.Frames(1);
    const eng::Image screen = eng::Image::ReadPng(path);
    ASSERT_EQ(screen.width, s.width);
    ASSERT_EQ(screen.height, s.height);
    // A sideways screen shows the upright game view between bars.
    const eng::Image img = testsupport::ViewPart(screen, c.renderer->viewRect());
    // Guards the pixel reads below against an empty picture.
    ASSERT_FALSE(img.empty());

    // Inactive texts are included, so a character the font lacks is also found in the parts that
    // are hidden now.
    for (const eng::ui::Text* t : w->gameObject()->GetComponentsInChildren<eng::ui::Text>(true))
      EXPECT_EQ(t->missingGlyphs(), 0) << t->text;
    const eng::ui::Text* text = w->ysText.get();
    EXPECT_LE(text->preferredSize().y, text->rectTransform()->height()) << "the text fits its box";
    // The counterpart of the fitting test above: the shipped text keeps size 30 and does not
    // shrink.
    EXPECT_EQ(text->fontSize, 30.0f) << "the shipped text needs no smaller type";

    const eng::GameObject* wnd = w->gameObject();
    const Box panel = ScreenBox(wnd->Find("Panel"));
    EXPECT_GE(panel.x0, 0);
    EXPECT_GE(panel.y0, 0);
    EXPECT_LE(panel.x1, static_cast<float>(s.width));
    EXPECT_LE(panel.y1, static_cast<float>(s.height));
    // Outside the panel the scene is dimmed, not hidden.
    const eng::Color dimmed = img.PixelAt(2, 2);
    // Sampled in a corner, outside the panel. Blue must lie between 0.1 and half of the backdrop's
    // 0.74, so 0.37: darker than the scene, yet not black.
    EXPECT_LT(dimmed.b, skyColor.b * 0.5f);
    EXPECT_GT(dimmed.b, 0.1f);

    // The counts are lower limits for areas that hold mostly background. Zero or a handful would
    // mean that the text was not drawn or was covered.
    EXPECT_GT(BrightPixels(img, ScreenBox(wnd->Find("Panel/TitleBar/Title"))), 300) << "title";
    EXPECT_GT(
        PixelsNear(img, ScreenBox(wnd->Find("Panel/Body/Text")), {0.86f, 0.89f, 0.94f, 1}, 0.12f),
        1500)
        << "privacy text";
    // Asks for far more pixels than the texts do, because a button's face is a filled area.
    EXPECT_GT(PixelsNear(img, ScreenBox(wnd->Find("Panel/ysok")), {0.95f, 0.6f, 0.1f, 1}), 5000)
        << "agree";
    EXPECT_GT(PixelsNear(img, ScreenBox(wnd->Find("Panel/ysno")), {0.32f, 0.36f, 0.43f, 1}), 5000)
        << "decline";
    EXPECT_GT(BrightPixels(img, ScreenBox(wnd->Find("Panel/ysok/Label"))), 100) << "agree label";
    EXPECT_GT(BrightPixels(img, ScreenBox(wnd->Find("Panel/ysno/Label"))), 100) << "decline label";
    const Box badge = ScreenBox(wnd->Find("Panel/ageP/12/Badge"));
    EXPECT_GT(PixelsNear(img, badge, {0.16f, 0.48f, 0.85f, 1}), 1000) << "12+ badge";
    EXPECT_GT(BrightPixels(img, badge), 60) << "12+ label";
  }
}

}  // namespace

// The launch screen of the start-up scene on the game's own SDK root: the advice page's values,
// the start chain of each channel through the stand-in's messages, the Huawei login page, the
// scene loader behind the advice page, the stand-in's faults at every step, and captures of
// the pages drawn by the software rasterizer.

#include "platform/launch_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/native/native.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "platform_world.h"
#include "runtime/recipe.h"
#include "tests/support/merged_assets.h"
#include "tests/support/screen_boxes.h"

using desktop::NativeStandInConfig;
using desktop::ReplyFault;
using QVN::ADFrame::Age;

namespace {

// One step of game time, 1/60 s. Seconds() and RunUntil() turn seconds into frames with it, and
// the timing tests allow one such step of lateness, because a delay can only end on a frame
// boundary.
constexpr double kFrame = 1.0 / 60.0;

/// The game's assets with the fixtures as "Fixtures/"; `withoutAdParams` leaves out the
/// ad-parameter asset "广告参数SO".
std::string AssetsRoot(bool withoutAdParams = false) {
  if (!withoutAdParams) return testsupport::MergedAssetsRoot("launch", SCOPESHOT_FIXTURES);
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path =
        fs::temp_directory_path() / ("scopeshot-launch-noparams-" + std::to_string(::getpid()));
    Folder() {
      fs::remove_all(path);
      fs::create_directories(path);
      for (const auto& entry : fs::directory_iterator(SCOPESHOT_ASSETS))
        if (entry.path().filename() != "广告参数SO.json")
          fs::create_symlink(entry.path(), path / entry.path().filename());
      fs::create_directory_symlink(SCOPESHOT_FIXTURES, path / "Fixtures");
    }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path.string();
}

// Turns off log echo and captures log lines for the lifetime of the object. Declare it before the
// LaunchWorld: messages logged while the world is being created are then captured too, and the
// echo comes back only after the world is gone. Nested ones restore in reverse order.
struct Quiet {
  Quiet() : previous(eng::log::SetEchoToStderr(false)) {}
  ~Quiet() { eng::log::SetEchoToStderr(previous); }
  bool previous;
  eng::LogCapture log;
};

// Settings of one LaunchWorld. The tests fill it with designated initializers, which must follow
// the order of declaration, so moving a field breaks those calls.
struct Options {
  int channel = 3;
  std::string server = "public_server";
  /// The stand-in answers on its own (else it answers nothing and the test replies).
  bool answering = false;
  // Message id to the fault in its reply; {{307, ReplyFault::Fail}} spoils just the login answer
  // of channel 3.
  std::map<int, ReplyFault> faults;
  /// Draws on a headless screen of this size (0: no renderer).
  int width = 0, height = 0;
  bool withoutAdParams = false;
  /// Scene of the fixtures' list to start in.
  int scene = 0;
};

/// A World with routines, delayed calls, an in-memory preferences store and the stand-in as
/// the native part, in the fixtures' start-up scene with the game's SDK root. The entry's first
/// frame (and with it OnShow) is the first Frame().
struct LaunchWorld {
  // Installs the services first, then loads the scene, and last picks up the screen and the
  // loader, which exist only once the scene is loaded.
  explicit LaunchWorld(Options o = {}) : world({AssetsRoot(o.withoutAdParams), 1}) {
    // Done here and again in the destructor, so platform messages of one world do not carry over
    // into the next, whichever test ran before.
    platformtest::ResetPlatformMessage();
    runtime::Recipe recipe;
    // Starts from nothing and switches on what the launch screen needs, so a service that is not
    // named here stays off in these tests.
    recipe.services = runtime::ServiceSet::None();
    recipe.services.routines = recipe.services.delayedCalls = recipe.services.prefs = true;
    recipe.services.native = true;
    recipe.memoryPrefs = true;
    // The width alone decides whether there is a screen; a caller that sets it must set the height
    // as well.
    if (o.width > 0) {
      recipe.services.renderer = recipe.services.ui = true;
      recipe.screenWidth = o.width;
      recipe.screenHeight = o.height;
    }
    recipe.standIn = runtime::StandIn::Given;
    NativeStandInConfig& c = recipe.standInConfig;
    c.channel = o.channel;
    c.serverType = o.server;
    // TheAgreementCarriesTheReportedCompanyAndQQ looks for this name and number in the agreement
    // text, so change them in both places.
    c.company = "某某网络科技有限公司";
    c.qq = "12345";
    // Short against the waits in the tests: the three replies of the Huawei chain take about 0.3
    // s, which together with the 3 s menu delay stays far below the 8 s and 10 s limits.
    c.replyDelaySeconds = 0.1;
    c.splashSeconds = 0.2;
    c.faults = o.faults;
    if (!o.answering) c.anyFault = ReplyFault::Silent;
    const runtime::Installed installed = runtime::Install(world, recipe);
    // EXPECT and not ASSERT, since the fatal GoogleTest macros return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(installed) << installed.error;
    standIn = installed.standIn;
    renderer = world.service<eng::Renderer>();
    EXPECT_TRUE(world.LoadSceneList("Fixtures/launch_scenes"));
    // The components exist from here on, but OnShow has not run yet. Tests use that gap to change
    // `ageIndex`, `comp` or `delay` before the first Frame().
    EXPECT_TRUE(world.LoadSceneNow(o.scene));
    // Plain pointers that stay usable after the switch to the menu, because the SDK root moves to
    // the persistent scene.
    ui = GameEntry::UI.get();
    loader = GameEntry::Scene.get();
  }
  ~LaunchWorld() { platformtest::ResetPlatformMessage(); }

  void Frame() { world.Frame(kFrame); }
  void Seconds(double s) { world.RunFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
  /// Runs frames until `done` holds; false after `seconds` of game time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
    for (int n = 0; !done(); ++n) {
      if (n * kFrame > seconds) return false;
      Frame();
    }
    return true;
  }
  /// Posts a reply as the native part does; it reaches the screen in the next frame.
  void Reply(int id, int code) {
    world.service<eng::Native>()->Post(CommonSDKComponent::kReceiverObjectName,
                                       CommonSDKComponent::kReceiverEntry,
                                       nlohmann::json{{"iMsgId", id}, {"iPararm1", code}}.dump());
    Frame();
  }
  std::vector<int> Sent() const {
    std::vector<int> ids;
    for (const auto& r : standIn->received()) ids.push_back(r.id);
    return ids;
  }
  std::optional<std::string> PayloadOf(int id) const {
    for (const auto& r : standIn->received())
      if (r.id == id) return r.payload;
    ADD_FAILURE() << "no message " << id;
    return std::nullopt;
  }
  int scene() { return world.activeScene().buildIndex(); }
  /// An object of the launch screen by its path below "Canvas".
  eng::GameObject* Page(const std::string& path) const {
    eng::GameObject* o = ui ? ui->gameObject()->Find(path) : nullptr;
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  /// The same, or nullptr when there is none.
  eng::GameObject* Find(const std::string& path) const {
    return ui ? ui->gameObject()->Find(path) : nullptr;
  }
  bool Shown(const std::string& path) const {
    eng::GameObject* o = Page(path);
    return o && o->activeInHierarchy();
  }
  eng::ui::Button* ButtonAt(const std::string& path) const {
    eng::GameObject* o = Page(path);
    return o ? o->GetComponent<eng::ui::Button>() : nullptr;
  }

  eng::World world;
  std::shared_ptr<desktop::NativeStandIn> standIn;
  eng::Renderer* renderer = nullptr;
  UIComponent* ui = nullptr;
  SceneComponent* loader = nullptr;
};

constexpr const char* kVariants[] = {"pag_Advise/Advise_General", "pag_Advise/Advise_VIVO",
                                     "pag_Advise/Advise_Huawei"};
constexpr const char* kPictures[] = {"oppoImage", "vivoImage", "hwImage", "ohayooImage",
                                     "xiaomiImage"};
constexpr const char* kAgreements[] = {"oppopro", "vivopro", "huaweipro", "ohayoopro", "xiaomipro"};
const std::string kContent = "pag_Protocol/Panel/Body/rt_mask/rt_content/";

// Creation and the advice page's values ---------------------------------------------------------

TEST(LaunchScreen, TakesTheAdviceValuesFromTheShippedDataAndShowsThemAtOnShow) {
  Quiet quiet;
  LaunchWorld w;
  ASSERT_NE(w.ui, nullptr);
  ASSERT_NE(w.loader, nullptr);
  // Read before the first frame, which shows that the values are taken over at creation and merely
  // displayed at OnShow.
  EXPECT_EQ(w.ui->comp, "著作权人：苏州瞄准镜网络科技有限公司");
  EXPECT_EQ(w.ui->versionNum, "软著登记号：2024SR0000000");
  EXPECT_EQ(w.ui->ageIndex, Age::Age_12);
  EXPECT_EQ(w.ui->delay, 3.0f);
  w.Frame();
  ASSERT_NE(w.ui->adviseComp, nullptr);
  EXPECT_EQ(w.ui->adviseComp->text, w.ui->comp);
  ASSERT_NE(w.ui->adviseNUM, nullptr);
  // The number line is the first child of the rights line; an object placed before it in the scene
  // would break this.
  EXPECT_EQ(w.ui->adviseNUM->gameObject(), w.ui->adviseComp->gameObject()->GetChild(0));
  EXPECT_EQ(w.ui->adviseNUM->text, w.ui->versionNum);
  EXPECT_TRUE(w.Shown("pag_Advise/Footer/adviseComp/adviseNUM"));
  EXPECT_FALSE(quiet.log.Contains("UIComponent", eng::LogLevel::Error)) << quiet.log.Text();
}

TEST(LaunchScreen, WithoutTheAdParameterAssetItSaysSoAndShowsNoRightsLineAndTheFirstAgeIcon) {
  Quiet quiet;
  LaunchWorld w({.withoutAdParams = true});
  // Logged while the world is being created, before any frame has run.
  EXPECT_EQ(quiet.log.Count("广告参数SO没找到"), 1) << quiet.log.Text();
  EXPECT_TRUE(w.ui->comp.empty());
  w.Frame();
  EXPECT_FALSE(w.Shown("pag_Advise/Footer/adviseComp"));
  // Without the asset the rating stays at value 0, which is the 8+ icon.
  EXPECT_TRUE(w.Shown("pag_Advise/age/8+"));
  EXPECT_FALSE(w.Shown("pag_Advise/age/12+"));
  // The chain goes on regardless.
  EXPECT_EQ(w.Sent(), std::vector<int>{301});
}

TEST(LaunchScreen, ShowsOnlyTheAgeIconOfItsRatingAndHidesAnEmptyRightsLine) {
  const char* const icons[] = {"8+", "12+", "16+"};
  for (int rating = 0; rating < 3; ++rating) {
    SCOPED_TRACE(rating);
    Quiet quiet;
    LaunchWorld w;
    w.ui->ageIndex = static_cast<Age>(rating);
    w.Frame();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(w.Shown(std::string("pag_Advise/age/") + icons[i]), i == rating) << icons[i];
  }
  Quiet quiet;
  LaunchWorld w;
  w.ui->comp.clear();
  w.Frame();
  EXPECT_FALSE(w.Shown("pag_Advise/Footer/adviseComp"));
  EXPECT_EQ(w.ui->adviseNUM, nullptr);
  EXPECT_TRUE(w.Shown("pag_Advise/age/12+"));
}

// dev_server -------------------------------------------------------------------------------------

TEST(LaunchScreen, OnADevServerItSendsNothingAndLoadsTheMenuDelaySecondsAfterOnShow) {
  // The second value shows that the wait follows the field and is not fixed at 3 s.
  for (const float delay : {3.0f, 1.5f}) {
    SCOPED_TRACE(delay);
    Quiet quiet;
    LaunchWorld w({.channel = 1, .server = "dev_server", .answering = true});
    w.ui->delay = delay;
    w.Frame();
    const double shownAt = w.world.time().timeAsDouble();
    EXPECT_EQ(w.world.service<eng::Prefs>()->GetInt("IsAgree", 0), 1);
    EXPECT_FALSE(w.Shown("pag_Protocol"));
    EXPECT_TRUE(w.Shown("pag_Advise/Advise_General"));
    ASSERT_TRUE(w.RunUntil([&] { return w.ui->entered(); }));
    const double waited = w.world.time().timeAsDouble() - shownAt;
    // For a delay of 1.5 the menu must be due between 1.5 s and one frame later; 1e-6 absorbs
    // rounding in the summed frame times.
    EXPECT_GE(waited, delay - 1e-6);
    EXPECT_LT(waited, delay + kFrame + 1e-6);
    ASSERT_TRUE(w.RunUntil([&] { return w.scene() == 1; }, 0.1));
    EXPECT_TRUE(w.Sent().empty());
    EXPECT_FALSE(w.standIn->splashShowing());
    EXPECT_EQ(w.loader->loadsStarted(), 1);
  }
}

// The chains ------------------------------------------------------------------------------------

TEST(LaunchScreen, EachChannelRunsItsChainThroughTheNativeRepliesToTheMenu) {
  struct Step {
    int reply;               // answered with 1; 0: the opening of the screen
    std::vector<int> sends;  // what goes out right after it
  };
  struct Case {
    const char* name;
    int channel;
    int variant;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"OPPO", 1, 0, {{0, {101}}, {101, {106, 102}}, {102, {}}}},
      {"VIVO", 2, 1, {{0, {201}}, {201, {206, 202}}, {202, {}}}},
      {"Huawei", 3, 2, {{0, {301}}, {301, {302}}, {302, {307}}, {307, {306}}}},
      {"Ohayoo", 4, 0, {{0, {401}}, {401, {402}}, {402, {}}}},
      {"XiaoMi", 5, 0, {{0, {501}}, {501, {502}}, {502, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quiet quiet;
    LaunchWorld w({.channel = c.channel});
    std::vector<int> expected;
    for (const Step& s : c.steps) {
      if (s.reply == 0)
        w.Frame();
      else
        w.Reply(s.reply, 1);
      expected.insert(expected.end(), s.sends.begin(), s.sends.end());
      ASSERT_EQ(w.Sent(), expected) << "after " << s.reply;
    }
    EXPECT_EQ(w.world.service<eng::Prefs>()->GetInt("IsAgree", 0), 1);
    // Requests carry no payload; the splash request carries the empty text.
    for (int id : expected)
      EXPECT_EQ(w.PayloadOf(id), id % 100 == 6 ? std::optional<std::string>("") : std::nullopt)
          << id;
    // The channel's look: its variant of the page, its picture and its agreement text.
    for (int v = 0; v < 3; ++v) EXPECT_EQ(w.Shown(kVariants[v]), v == c.variant) << v;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(w.Shown(std::string("pag_Advise/") + kPictures[i]), i + 1 == c.channel)
          << kPictures[i];
      EXPECT_EQ(w.Page(kContent + kAgreements[i])->activeSelf(), i + 1 == c.channel)
          << kAgreements[i];
    }
    EXPECT_FALSE(w.Page(kContent + "text_protocol")->activeSelf());
    // The menu follows `delay` seconds after the last reply, once; the advice page covers it
    // until it is in.
    const double lastReply = w.world.time().timeAsDouble();
    ASSERT_TRUE(w.RunUntil([&] { return w.ui->entered(); }));
    EXPECT_NEAR(w.world.time().timeAsDouble() - lastReply, 3.0, kFrame + 1e-6);
    ASSERT_TRUE(w.RunUntil([&] { return w.scene() == 1; }, 0.1));
    EXPECT_TRUE(w.Shown("pag_Advise"));
    w.Seconds(5);
    EXPECT_FALSE(w.Shown("pag_Advise"));
    EXPECT_EQ(w.loader->loadsStarted(), 1);
    EXPECT_EQ(w.Sent(), expected);
    EXPECT_EQ(quiet.log.Count("安卓传来信息 广告 : 1"), 1);
    EXPECT_EQ(quiet.log.Count("安卓传来信息 游戏中心 : 1"), 1);
    EXPECT_FALSE(quiet.log.Contains("UIComponent", eng::LogLevel::Error)) << quiet.log.Text();
  }
}

// Every row of the channel table on the launch screen: its chain's messages go out in order
// through its registry property, each request's reply reaches the screen through the receiver
// and moves the chain on, its pages are the ones shown, and only a row with the login page
// wires it. A row added to the table is checked here without a case of its own.
TEST(ChannelTable, EveryRowsChainAndPagesReachTheLaunchScreen) {
  const auto eventOf = [](StartStep step) {
    switch (step) {
      case StartStep::ADInit:
        return 1;
      case StartStep::GameCenter:
        return 2;
      case StartStep::Splash:
        return 6;
      case StartStep::Login:
        return 7;
      case StartStep::End:
        break;
    }
    return 0;
  };
  for (const Channel& row : Channel::All()) {
    SCOPED_TRACE(row.word);
    Quiet quiet;
    LaunchWorld w({.channel = row.number});
    w.Frame();
    std::vector<int> expected;
    for (const StartStep step : row.chain) {
      if (step == StartStep::End) break;
      const int id = row.MessageId(eventOf(step));
      expected.push_back(id);
      const std::vector<int> sent = w.Sent();
      ASSERT_GE(sent.size(), expected.size()) << "step " << id;
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), sent.begin())) << "step " << id;
      EXPECT_EQ(w.PayloadOf(id),
                step == StartStep::Splash ? std::optional<std::string>("") : std::nullopt)
          << id;
      if (step != StartStep::Splash) w.Reply(id, 1);
    }
    EXPECT_EQ(w.Sent(), expected);

    for (int v = 0; v < 3; ++v) EXPECT_EQ(w.Shown(kVariants[v]), v == row.pages.adviceVariant) << v;
    const auto named = [](const char* name, const char* of) {
      return of && std::string_view(name) == of;
    };
    for (const char* picture : kPictures)
      EXPECT_EQ(w.Shown(std::string("pag_Advise/") + picture), named(picture, row.pages.picture))
          << picture;
    for (const char* agreement : kAgreements)
      EXPECT_EQ(w.Page(kContent + agreement)->activeSelf(), named(agreement, row.pages.agreement))
          << agreement;
    EXPECT_EQ(w.Page(kContent + "text_protocol")->activeSelf(), row.pages.picture == nullptr);

    // "BtnEnter" logs in again on a row with the login page, and does nothing elsewhere.
    w.Page("pag_hwlogin")->SetActive(true);
    w.ButtonAt("pag_hwlogin/Panel/BtnEnter")->Press();
    if (row.pages.loginPage) expected.push_back(row.MessageId(7));
    EXPECT_EQ(w.Sent(), expected);

    if (row.hasChain()) {
      EXPECT_TRUE(w.RunUntil([&] { return w.scene() == 1; }));
    } else {
      w.Seconds(5);
      EXPECT_EQ(w.scene(), 0);
      EXPECT_TRUE(quiet.log.Contains("has no start chain", eng::LogLevel::Warning));
    }
    // No page, component or reply the row names is missing.
    for (const char* from : {"UIComponent", "SDKComponent", "CommonSDKHelper", "No EventId"})
      EXPECT_FALSE(quiet.log.Contains(from, eng::LogLevel::Error)) << quiet.log.Text();
  }
}

TEST(LaunchScreen, AFailedHuaweiLoginShowsTheLoginPageWhoseButtonsRetryOrQuit) {
  Quiet quiet;
  LaunchWorld w({.channel = 3});
  w.Frame();
  w.Reply(301, 1);
  w.Reply(302, 1);
  EXPECT_FALSE(w.Shown("pag_hwlogin"));
  w.Reply(307, 0);
  EXPECT_TRUE(w.Shown("pag_hwlogin"));
  EXPECT_EQ(w.Sent(), (std::vector<int>{301, 302, 307}));
  // Waits past the 3 s menu delay to show that a failed login does not lead into the game.
  w.Seconds(5);
  EXPECT_FALSE(w.ui->entered());

  ASSERT_NE(w.ButtonAt("pag_hwlogin/Panel/BtnEnter"), nullptr);
  // Press() acts at once: the page is hidden and 307 is sent again without a frame in between.
  w.ButtonAt("pag_hwlogin/Panel/BtnEnter")->Press();
  EXPECT_FALSE(w.Shown("pag_hwlogin"));
  EXPECT_EQ(w.Sent(), (std::vector<int>{301, 302, 307, 307}));
  EXPECT_EQ(w.PayloadOf(307), std::nullopt);
  w.Reply(307, 0);
  EXPECT_TRUE(w.Shown("pag_hwlogin"));
  w.ButtonAt("pag_hwlogin/Panel/BtnEnter")->Press();
  w.Reply(307, 1);
  EXPECT_FALSE(w.Shown("pag_hwlogin"));
  EXPECT_EQ(w.Sent(), (std::vector<int>{301, 302, 307, 307, 307, 306}));
  ASSERT_TRUE(w.RunUntil([&] { return w.scene() == 1; }));

  // Quitting from the login page.
  Quiet quiet2;
  // A second world for the quit button. The first one is still alive but is not used again, as
  // creating this one resets the platform messages.
  LaunchWorld q({.channel = 3});
  q.Frame();
  q.Reply(301, 1);
  q.Reply(302, 1);
  // A code that is neither 0 nor 1 this time. The reply alone must not quit; that is left to the
  // button.
  q.Reply(307, 2);
  EXPECT_FALSE(q.world.quitRequested());
  q.ButtonAt("pag_hwlogin/Panel/BtnExit")->Press();
  EXPECT_TRUE(q.world.quitRequested());
}

TEST(LaunchScreen, ChannelsWithoutAChainStartNothingAndSayOnceThatTheScreenStays) {
  for (const int channel : {6, 0}) {
    SCOPED_TRACE(channel);
    Quiet quiet;
    LaunchWorld w({.channel = channel, .answering = true});
    w.Frame();
    w.Seconds(10);
    EXPECT_TRUE(w.Sent().empty());
    EXPECT_EQ(w.scene(), 0);
    EXPECT_FALSE(w.ui->entered());
    EXPECT_TRUE(w.Shown("pag_Advise/Advise_General"));
    for (const char* picture : kPictures)
      EXPECT_FALSE(w.Shown(std::string("pag_Advise/") + picture)) << picture;
    EXPECT_EQ(quiet.log.Count("has no start chain"), 1) << quiet.log.Text();
    EXPECT_TRUE(quiet.log.Contains("channel " + std::to_string(channel) + " has no start chain",
                                   eng::LogLevel::Warning));
    EXPECT_EQ(w.world.service<eng::Prefs>()->GetInt("IsAgree", 0), 1);
  }
}

// The agreement page ----------------------------------------------------------------------------

TEST(LaunchScreen, TheAgreementCarriesTheReportedCompanyAndQQAndItsCloseButtonResetsIt) {
  Quiet quiet;
  // Channel 6 has no chain, so the screen stays put, and it uses the general text `text_protocol`
  // instead of a channel's own.
  LaunchWorld w({.channel = 6});
  w.Frame();
  const std::string text = w.ui->text_protocol->text;
  EXPECT_NE(text.find("某某网络科技有限公司"), std::string::npos) << text;
  EXPECT_NE(text.find("12345"), std::string::npos) << text;
  // No placeholder may be left in the text once the company and the number have been filled in.
  EXPECT_EQ(text.find("@Pararm"), std::string::npos) << text;
  EXPECT_TRUE(w.Page(kContent + "text_protocol")->activeSelf());
  EXPECT_FALSE(w.Shown("pag_Protocol"));
  EXPECT_FALSE(w.Shown("pag_Advise/Footer/pag_btn"));
  EXPECT_TRUE(w.Page("pag_Protocol/Panel/btn_close")->activeSelf());
  EXPECT_EQ(w.ui->rt_mask->offsetMin(), eng::Vec2(20, 10));

  // Opened by hand, since the screen keeps this page hidden. The content is then scrolled by 240
  // so that the reset to 0 on closing can be seen.
  w.Page("pag_Protocol")->SetActive(true);
  w.ui->rt_content->SetAnchoredPosition({0, 240});
  w.ui->btn_close->Press();
  EXPECT_FALSE(w.Shown("pag_Protocol"));
  EXPECT_EQ(w.ui->rt_content->anchoredPosition(), eng::Vec2(0, 0));
}

// Scene loading ---------------------------------------------------------------------------------

TEST(LaunchScreen,
     TheLoaderShowsTheAdvicePageAtOnceKeepsTheSDKRootAndHidesThePageOnceTheLoadIsDone) {
  for (const bool byName : {false, true}) {
    SCOPED_TRACE(byName ? "by name" : "by number");
    Quiet quiet;
    LaunchWorld w({.channel = 6});
    w.Frame();
    w.Page("pag_Advise")->SetActive(false);
    if (byName)
      w.loader->LoadSceneAsync(std::string("Menu"));
    else
      w.loader->LoadSceneAsync(1);
    EXPECT_EQ(w.loader->IsID, !byName);
    EXPECT_TRUE(w.Shown("pag_Advise"));
    int frames = 0;
    while (w.scene() != 1 && frames < 10) {
      w.Frame();
      ++frames;
      EXPECT_TRUE(w.Shown("pag_Advise")) << "frame " << frames;
    }
    ASSERT_EQ(w.scene(), 1);
    // The switch came at the end of a frame; the next frame finds the load done.
    EXPECT_TRUE(w.Shown("pag_Advise"));
    w.Frame();
    EXPECT_FALSE(w.Shown("pag_Advise"));
    eng::GameObject* sdk = w.world.Find("SDK");
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->scene(), &w.world.persistentScene());
    EXPECT_EQ(GameEntry::UI.get(), w.ui);
    EXPECT_TRUE(GameEntry::CommonSDK);
    EXPECT_FALSE(w.ui->closed());
  }
}

TEST(LaunchScreen, LeftForAnotherSceneBeforeItEnteredTheGameTheScreenClosesAndLoadsNothing) {
  Quiet quiet;
  LaunchWorld w({.channel = 5});
  w.Frame();
  w.Reply(501, 1);
  // Goes around the loader while the answer to 502 is still open, so the screen sees a scene
  // change it did not ask for.
  ASSERT_TRUE(w.world.LoadSceneNow(1));
  w.Frame();
  EXPECT_TRUE(w.ui->closed());
  EXPECT_FALSE(w.Shown("pag_Advise"));
  // The chain still talks to the native part, but the menu does not follow.
  w.Reply(502, 1);
  w.Seconds(5);
  EXPECT_EQ(w.Sent(), (std::vector<int>{501, 502}));
  EXPECT_FALSE(w.ui->entered());
  EXPECT_EQ(w.loader->loadsStarted(), 0);

  // A menu already due is dropped too.
  Quiet quiet2;
  LaunchWorld d({.channel = 1, .server = "dev_server"});
  d.Frame();
  // One second into the 3 s delay: the menu is already scheduled but not yet due when the scene
  // changes.
  d.Seconds(1);
  ASSERT_TRUE(d.world.LoadSceneNow(1));
  d.Seconds(5);
  EXPECT_FALSE(d.ui->entered());
  EXPECT_EQ(d.loader->loadsStarted(), 0);
}

// Failures --------------------------------------------------------------------------------------

TEST(LaunchScreen, TheStandInsFaultsAtEachStepLeaveTheScreenWhereItIsWithItsLogLine) {
  struct Case {
    int channel;
    int faultAt;
    std::vector<int> sent;  // what has gone out when the fault has hit
    bool loginPage;         // a failed Huawei login shows its page
  };
  // The id answered wrongly, and the messages sent up to it.
  const Case steps[] = {
      {1, 101, {101}, false},          {1, 102, {101, 106, 102}, false},
      {2, 201, {201}, false},          {2, 202, {201, 206, 202}, false},
      {3, 301, {301}, false},          {3, 302, {301, 302}, false},
      {3, 307, {301, 302, 307}, true}, {4, 401, {401}, false},
      {4, 402, {401, 402}, false},     {5, 501, {501}, false},
      {5, 502, {501, 502}, false},
  };
  for (const Case& c : steps) {
    for (const ReplyFault fault : {ReplyFault::Fail, ReplyFault::Silent, ReplyFault::Garble}) {
      SCOPED_TRACE("channel " + std::to_string(c.channel) + ", fault at " +
                   std::to_string(c.faultAt) + ", fault " +
                   std::to_string(static_cast<int>(fault)));
      Quiet quiet;
      LaunchWorld w({.channel = c.channel, .answering = true, .faults = {{c.faultAt, fault}}});
      w.Frame();
      w.Seconds(8);
      EXPECT_EQ(w.Sent(), c.sent);
      EXPECT_EQ(w.scene(), 0);
      EXPECT_FALSE(w.ui->entered());
      EXPECT_TRUE(w.Shown("pag_Advise"));
      EXPECT_EQ(w.Shown("pag_hwlogin"), c.loginPage && fault == ReplyFault::Fail);
      const int event = c.faultAt % 100;
      const std::string line = event == 1   ? "安卓传来信息 广告 : "
                               : event == 2 ? "安卓传来信息 游戏中心 : "
                                            : "安卓传来信息 登录 : ";
      switch (fault) {
        case ReplyFault::Fail:
          EXPECT_EQ(quiet.log.Count(line + "0"), 1) << quiet.log.Text();
          break;
        case ReplyFault::Silent:
          EXPECT_EQ(quiet.log.Count(line), 0) << quiet.log.Text();
          break;
        default:
          EXPECT_EQ(quiet.log.Count(line), 0) << quiet.log.Text();
          EXPECT_TRUE(quiet.log.Contains("reply is not a JSON object", eng::LogLevel::Error))
              << quiet.log.Text();
          break;
      }
    }
  }
}

TEST(LaunchScreen, RepliesThatArriveTwiceLoadTheMenuOnce) {
  // The ids whose replies come twice: a first step, a last step, and whole chains.
  const struct {
    int channel;
    std::vector<int> twice;
  } cases[] = {{1, {101}}, {1, {102}}, {3, {301, 302, 307}}, {5, {501, 502}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    Quiet quiet;
    std::map<int, ReplyFault> faults;
    for (int id : c.twice) faults[id] = ReplyFault::Twice;
    LaunchWorld w({.channel = c.channel, .answering = true, .faults = faults});
    w.Frame();
    ASSERT_TRUE(w.RunUntil([&] { return w.scene() == 1; }));
    // Keeps running past another full 3 s delay, so a second menu load set off by a repeated reply
    // would be counted below.
    w.Seconds(8);
    EXPECT_EQ(w.scene(), 1);
    EXPECT_EQ(w.loader->loadsStarted(), 1);
    EXPECT_FALSE(w.Shown("pag_Advise"));
  }
}

TEST(LaunchScreen, WithNoPagesOrReferencesSetItLogsWhatIsMissingAndStillRunsTheChain) {
  Quiet quiet;
  LaunchWorld w({.channel = 3, .scene = 2});
  ASSERT_NE(w.ui, nullptr);
  w.Frame();
  w.Reply(301, 1);
  w.Reply(302, 1);
  w.Reply(307, 0);  // no login page to show
  EXPECT_EQ(w.Sent(), (std::vector<int>{301, 302, 307}));
  for (const char* field :
       {"adviseComp", "age", "pag_hwlogin", "text_protocol", "btn_close", "rt_mask", "pag_Advise"})
    EXPECT_TRUE(quiet.log.Contains(std::string("UIComponent: no ") + field, eng::LogLevel::Error))
        << field;
  w.ui->PlatformHWloginCallBack(1);
  ASSERT_TRUE(w.RunUntil([&] { return w.scene() == 1; }));
  EXPECT_TRUE(quiet.log.Contains("SceneComponent: no advice page", eng::LogLevel::Error));
  EXPECT_TRUE(quiet.log.Contains("SceneComponent: no SDK root", eng::LogLevel::Error));
}

// Captures --------------------------------------------------------------------------------------

/// Texts of the active objects below `o` whose characters the font lacks.
void ExpectEveryGlyph(const eng::GameObject* o) {
  // Stops at an inactive object and so skips everything below it, since those texts are not drawn.
  if (!o->activeInHierarchy()) return;
  if (const auto* t = o->GetComponent<eng::ui::Text>()) {
    EXPECT_EQ(t->missingGlyphs(), 0) << o->Path() << ": " << t->text;
  }
  for (int i = 0; i < o->childCount(); ++i) ExpectEveryGlyph(o->GetChild(i));
}

using testsupport::Box;
using testsupport::ScreenBox;

/// The first object named `name` below `o`, depth first.
const eng::GameObject* Below(const eng::GameObject* o, const std::string& name) {
  // `o` itself is not compared. A child is checked before its own descendants, and those before
  // the next sibling; null means there is no such name.
  for (int i = 0; i < o->childCount(); ++i) {
    const eng::GameObject* c = o->GetChild(i);
    if (c->name() == name) return c;
    if (const eng::GameObject* d = Below(c, name)) return d;
  }
  return nullptr;
}

/// Whether the box lies on a screen of that size.
bool OnScreen(const Box& b, int width, int height) {
  // Half a pixel of tolerance for rounding in the layout: on a screen 540 wide a right edge of
  // 540.4 passes and 540.6 does not.
  return b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= width + 0.5f && b.y1 <= height + 0.5f;
}

/// Whether two boxes overlap.
bool Overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(LaunchScreenCapture, TheAdviceAndLoginPagesOnUprightAndSidewaysScreens) {
  enum Over { None, Login, Agreement };
  const struct {
    const char* name;
    int channel;
    const char* server;
    Over over;  // a page over the advice page
  } pages[] = {{"oppo", 1, "public_server", None},   {"vivo", 2, "public_server", None},
               {"huawei", 3, "public_server", None}, {"hwlogin", 3, "public_server", Login},
               {"dev", 1, "dev_server", None},       {"agreement", 6, "public_server", Agreement}};
  const struct {
    int width, height;
    const char* suffix;
  } screens[] = {{540, 960, ""}, {960, 540, "_landscape"}};
  for (const auto& page : pages) {
    for (const auto& s : screens) {
      const std::string file =
          std::string(SCOPESHOT_CAPTURE_DIR) + "/launch_" + page.name + s.suffix + ".png";
      SCOPED_TRACE(file);
      Quiet quiet;
      LaunchWorld w(
          {.channel = page.channel, .server = page.server, .width = s.width, .height = s.height});
      w.Frame();
      if (page.over == Login) {
        w.Reply(301, 1);
        w.Reply(302, 1);
        w.Reply(307, 0);
      }
      if (page.over == Agreement) w.Page("pag_Protocol")->SetActive(true);
      w.Frame();
      w.renderer->CaptureScreenshot(file, 1);
      w.Frame();
      const eng::Image screen = eng::Image::ReadPng(file);
      ASSERT_EQ(screen.width, s.width);
      ASSERT_EQ(screen.height, s.height);
      // A sideways screen shows the upright game view between bars.
      const eng::Image img = testsupport::ViewPart(screen, w.renderer->viewRect());
      ASSERT_FALSE(img.empty());
      ExpectEveryGlyph(w.ui->gameObject());
      // Every piece of the page in view lies on the screen; the page's own texts stay clear of
      // the footer (with the agreement buttons of a dev_server build), the age icon and the
      // channel's badge.
      const int variant = page.channel == 2 ? 1 : page.channel == 3 ? 2 : 0;
      const eng::GameObject* look = w.Page(kVariants[variant]);
      std::vector<std::string> shared = {"pag_Advise/Footer", "pag_Advise/age",
                                         "pag_Advise/AgeLabel", "pag_Advise/Footer/adviseComp",
                                         "pag_Advise/Footer/adviseComp/adviseNUM"};
      const bool dev = std::string(page.server) == "dev_server";
      if (page.channel <= 5 && !dev) {
        shared.push_back(std::string("pag_Advise/") + kPictures[page.channel - 1]);
        EXPECT_TRUE(w.Shown(shared.back())) << shared.back();
      }
      for (const char* p : {"pag_Advise/Footer/pag_btn", "pag_hwlogin/Panel", "pag_Protocol/Panel"})
        if (w.Shown(p)) shared.push_back(p);
      EXPECT_EQ(w.Shown("pag_Advise/Footer/pag_btn"), dev);
      for (const std::string& p : shared)
        EXPECT_TRUE(OnScreen(ScreenBox(w.Page(p)), img.width, img.height)) << p;
      for (const char* part : {"Emblem", "Title", "Subtitle", "NoticeTitle", "Notice"}) {
        const eng::GameObject* o = Below(look, part);
        ASSERT_NE(o, nullptr) << part;
        const Box b = ScreenBox(o);
        EXPECT_TRUE(OnScreen(b, img.width, img.height)) << part;
        for (const std::string& p : shared) {
          if (p.ends_with("/Panel")) continue;
          EXPECT_FALSE(Overlap(b, ScreenBox(w.Page(p)))) << part << " and " << p;
        }
      }
      EXPECT_EQ(w.Shown("pag_hwlogin"), page.over == Login);
      if (page.over == Agreement) {
        // The whole text fits its mask.
        EXPECT_LE(w.ui->text_protocol->preferredSize().y, w.ui->rt_mask->rect().height);
      }
      if (page.over != None) continue;
      // The age icon (12+ on the shipped data) is drawn where it stands: blue.
      const Box icon = ScreenBox(w.Page("pag_Advise/age/12+"));
      const eng::Color mid = img.PixelAt(static_cast<int>(icon.x0 + (icon.x1 - icon.x0) * 0.06f),
                                         static_cast<int>((icon.y0 + icon.y1) / 2));
      EXPECT_GT(mid.b, 0.6f);
      EXPECT_LT(mid.r, 0.3f);
    }
  }
}

}  // namespace

namespace {

// The shipped start-up scene, as the game runs it (every service, both advert SDKs' stand-ins),
// on each channel: the banners that come while the advice page is up (the mobile ads SDK's,
// shown at start, and a channel banner) leave its age badge and its health notice readable.
TEST(LaunchScreenCapture, BannersLeaveTheAgeBadgeAndTheHealthNoticeOfEveryAdvicePageClear) {
  const struct {
    const char* name;
    int channel;
    const char* server;
  } pages[] = {{"oppo", 1, "public_server"},   {"vivo", 2, "public_server"},
               {"huawei", 3, "public_server"}, {"ohayoo", 4, "public_server"},
               {"xiaomi", 5, "public_server"}, {"dev", 1, "dev_server"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    Quiet quiet;
    platformtest::ResetPlatformMessage();
    eng::World world({SCOPESHOT_ASSETS, 1});
    runtime::Recipe recipe;
    std::string error;
    ASSERT_TRUE(
        recipe.settings.SetAssignment("platform.config_url=http://127.0.0.1:9/qzvrplwd.txt", error))
        << error;
    recipe.memoryPrefs = true;
    recipe.screenWidth = 540;
    recipe.screenHeight = 960;
    recipe.standIn = runtime::StandIn::Given;
    recipe.standInConfig.channel = page.channel;
    recipe.standInConfig.serverType = page.server;
    recipe.standInConfig.replyDelaySeconds = 0.1;
    recipe.standInConfig.splashSeconds = 0.2;
    const runtime::Installed installed = runtime::Install(world, recipe);
    ASSERT_TRUE(installed) << installed.error;
    ASSERT_TRUE(installed.standIn && installed.mobileAds);
    ASSERT_TRUE(world.LoadSceneList("scenes"));
    ASSERT_TRUE(world.LoadSceneNow(0));
    // The mobile ads SDK's banner has loaded (a second), the splash has gone.
    world.RunFrames(90, kFrame);
    ASSERT_EQ(world.activeScene().buildIndex(), 0);
    UIComponent* ui = GameEntry::UI.get();
    ASSERT_NE(ui, nullptr);
    eng::GameObject* advice = ui->gameObject()->Find("pag_Advise");
    ASSERT_TRUE(advice && advice->activeInHierarchy());
    const int variant = page.channel == 2 ? 1 : page.channel == 3 ? 2 : 0;
    eng::GameObject* look =
        advice->Find(std::string(kVariants[variant]).substr(std::string("pag_Advise/").size()));
    ASSERT_TRUE(look && look->activeInHierarchy());
    std::vector<std::pair<std::string, Box>> kept;
    for (const char* p : {"age", "AgeLabel", "Footer/adviseComp", "Footer/adviseComp/adviseNUM"})
      kept.push_back({p, ScreenBox(advice->Find(p))});
    for (const char* p : {"NoticeTitle", "Notice"}) kept.push_back({p, ScreenBox(Below(look, p))});
    const auto expectClear = [&](const char* whose,
                                 const std::vector<desktop::ScreenRect>& strips) {
      for (const desktop::ScreenRect& s : strips) {
        const Box strip{s.min.x, s.min.y, s.min.x + s.size.x, s.min.y + s.size.y};
        for (const auto& [name, box] : kept)
          EXPECT_FALSE(Overlap(strip, box)) << whose << " banner over " << name;
      }
    };
    ASSERT_EQ(installed.mobileAds->bannersShown().size(), 1u)
        << "the mobile ads SDK's banner, shown at start";
    expectClear("the mobile ads SDK's", installed.mobileAds->bannersShown());
    eng::Renderer* renderer = world.service<eng::Renderer>();
    const std::string capture = std::string(SCOPESHOT_CAPTURE_DIR) + "/launch_banner_" + page.name;
    renderer->CaptureScreenshot(capture + "_mobile_ads.png", 1);
    world.RunFrames(2, kFrame);
    installed.standIn->sendMessageToPlatform(100 * page.channel + 3, "unit");
    world.RunFrames(2, kFrame);
    ASSERT_TRUE(installed.standIn->bannerShowing());
    expectClear("a channel's", {desktop::NativeStandIn::BannerStrip({540, 960})});
    renderer->CaptureScreenshot(capture + "_channel.png", 1);
    world.RunFrames(2, kFrame);
    platformtest::ResetPlatformMessage();
  }
}

}  // namespace

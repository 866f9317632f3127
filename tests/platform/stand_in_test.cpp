// The desktop stand-in for the native part: platform info, delayed answers, the rewarded-video
// overlay with its countdown and close button, placeholders, faults and the trace.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/mobile_ads/mobile_ads.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui_system.h"
#include "platform_world.h"
#include "runtime/recipe.h"
#include "tests/support/native_pacing.h"

using desktop::NativeStandIn;
using desktop::NativeStandInConfig;
using desktop::ReplyFault;
using platformtest::Calls;
using platformtest::PlatformWorld;

namespace {

// The window is kept tiny because tests render it and read pixels back. Fixed points such as the
// tap at {10, 10} must stay off the overlays' close buttons at this size, so a change here needs
// those points checked too.
constexpr int kScreenW = 180;
constexpr int kScreenH = 320;

/// The start-up scene with input (scripted taps), a small headless renderer, the interface and
/// the stand-in, from the game's recipe.
struct StandInWorld {
  // The services are installed first and looked up afterwards, and the scene is loaded last, so
  // its objects start with them in place. Failures are reported with EXPECT because gtest's ASSERT
  // macros return from the function, which a constructor does not allow.
  explicit StandInWorld(NativeStandInConfig config = {}) : world({SCOPESHOT_FIXTURES, 1}) {
    runtime::Recipe recipe;
    // Starting from no services and switching on four keeps the mobile-ads service, among others,
    // out of this world; the banner test, which needs it, builds its own recipe.
    recipe.services = runtime::ServiceSet::None();
    recipe.services.input = recipe.services.native = recipe.services.renderer = recipe.services.ui =
        true;
    recipe.scriptedInput = true;
    recipe.screenWidth = kScreenW;
    recipe.screenHeight = kScreenH;
    recipe.standIn = runtime::StandIn::Given;
    recipe.standInConfig = std::move(config);
    const runtime::Installed installed = runtime::Install(world, recipe);
    EXPECT_TRUE(installed) << installed.error;
    script = installed.script;
    standIn = installed.standIn;
    input = world.service<eng::Input>();
    native = world.service<eng::Native>();
    renderer = world.service<eng::Renderer>();
    ui = world.service<eng::ui::UiSystem>();
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    EXPECT_TRUE(world.LoadSceneNow(0));
  }
  void Frame() { world.Frame(1.0 / 60.0); }
  /// Runs frames until `done` holds or `limit` frames have run; the number run.
  int FramesUntil(const std::function<bool()>& done, int limit) {
    // The condition is tested before each frame, so one that already holds runs none and gives 0.
    // A result equal to `limit` does not tell success on the last frame from giving up, so callers
    // check the outcome as well.
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  /// Taps the centre of `r` in the next two frames.
  void Tap(const desktop::ScreenRect& r) {
    // The script is keyed by frame number, so the tap is queued for the coming frame before that
    // frame runs. The second frame leaves room for the release, since an overlay's button acts on
    // a press followed by a release.
    script->Tap(world.time().frameCount() + 1, r.center());
    Frame();
    Frame();
  }
  eng::Vec2 screen() const { return {static_cast<float>(kScreenW), static_cast<float>(kScreenH)}; }

  eng::World world;
  eng::Input* input = nullptr;
  eng::ScriptedInput* script = nullptr;
  eng::Native* native = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::ui::UiSystem* ui = nullptr;
  std::shared_ptr<NativeStandIn> standIn;
};

TEST(StandIn, ReportsTheConfiguredPlatformInfo) {
  NativeStandInConfig c;
  c.channel = 2;
  c.serverType = "dev_server";
  c.company = "某某网络科技有限公司";
  c.qq = "123456";
  PlatformWorld w(true, c);
  const nlohmann::json info = nlohmann::json::parse(GameEntry::CommonSDK->GetPlatformInfo());
  EXPECT_EQ(info.at("mChannel"), 2);
  EXPECT_EQ(info.at("mServertype"), "dev_server");
  EXPECT_EQ(info.at("mCompany"), "某某网络科技有限公司");
  EXPECT_EQ(info.at("mQQ"), "123456");
}

TEST(StandIn, AnswersStartUpAndLoginWithOneAfterTheDelay) {
  NativeStandInConfig c;
  c.replyDelaySeconds = 0.5;
  PlatformWorld w(true, c);
  // Each callback keeps a pointer to its Calls object, so these must stay in place while frames
  // that may deliver answers are run.
  Calls init, centre, login;
  GameEntry::HUAWEISDK->HUAWEIADInit(std::nullopt, init.Callback(w.world));
  GameEntry::HUAWEISDK->HUAWEIGameCenterInit(std::nullopt, centre.Callback(w.world));
  GameEntry::HUAWEISDK->HUAWEILogin(std::nullopt, login.Callback(w.world));
  w.Frames(28);  // 0.47 s
  EXPECT_TRUE(init.codes.empty());
  // That makes 32 frames, about 0.53 s, just past the 0.5 s delay; the check at 28 frames lies
  // just before it.
  w.Frames(4);
  EXPECT_EQ(init.codes, std::vector<int>{1});
  EXPECT_EQ(centre.codes, std::vector<int>{1});
  EXPECT_EQ(login.codes, std::vector<int>{1});
  // A further second shows that an answer is given once and not repeated.
  w.Frames(60);
  EXPECT_EQ(init.codes.size(), 1u);
}

TEST(StandIn, AVideoWatchedToTheEndEarnsTheRewardAndIsDrawnOverTheGame) {
  NativeStandInConfig c;
  c.videoSeconds = 3;
  StandInWorld w(c);
  w.renderer->SetDrawUnseenFrames(true);  // the frame's own quads are counted
  Calls calls;
  GameEntry::OPPOSDK->OPPOADVideoPlay("unit", calls.Callback(w.world));
  // The request itself opens the video, before any frame has run, so the countdown still stands at
  // its full 3 seconds.
  EXPECT_TRUE(w.standIn->videoShowing());
  EXPECT_EQ(w.standIn->videoSecondsLeft(), 3);
  w.Frame();
  // The overlay covers the window: the middle of the screen is the video's dark backdrop.
  const eng::Image img = w.renderer->RenderImage();
  ASSERT_FALSE(img.empty());
  const eng::Color mid = img.PixelAt(kScreenW / 2, kScreenH / 4);
  EXPECT_LT(mid.r, 0.1f);
  EXPECT_LT(mid.g, 0.1f);
  EXPECT_GT(w.renderer->lastStats().overlayQuads, 2);

  // With the frame already drawn, 61 frames or about 1.02 s have passed. Some 1.98 s remain and
  // the counter says 2, so it rounds up and not down.
  w.world.RunFrames(60);  // 1 s
  EXPECT_EQ(w.standIn->videoSecondsLeft(), 2);
  // Three seconds are 180 frames, of which 61 are used, leaving about 119. The tolerance of 3
  // absorbs rounding in the summed frame times, and the limit of 400 stops the loop if no answer
  // comes.
  const int frames = w.FramesUntil([&] { return !calls.codes.empty(); }, 400);
  EXPECT_NEAR(frames, 120, 3);
  EXPECT_EQ(calls.codes, std::vector<int>{1});
  EXPECT_FALSE(w.standIn->videoShowing());
  // The video may end partway through a frame, so one more is run to make the statistics describe
  // a frame wholly without it. This count relies on unseen frames being drawn, as switched on at
  // the top.
  w.Frame();
  EXPECT_EQ(w.renderer->lastStats().overlayQuads, 0);
}

// The same point in the middle of the screen is asked about before, during and after the video,
// which shows that the overlay claims the pointer only while it is up.
TEST(StandIn, AVideoClosedEarlyAnswersZero) {
  StandInWorld w;
  Calls calls;
  const eng::Vec2 middle = w.screen() * 0.5f;
  EXPECT_FALSE(w.ui->IsPointerOverInterface(middle));
  GameEntry::VIVOSDK->VIVOADVideoPlay("unit", calls.Callback(w.world));
  w.Frame();
  // The video takes the pointer before the game's interface; a tap beside the button does
  // nothing else.
  EXPECT_TRUE(w.ui->IsPointerOverInterface(middle));
  w.script->Tap(w.world.time().frameCount() + 1, {10, 10});
  w.Frame();
  // Checked between the two frames because the flag speaks of the current frame only: the press
  // was swallowed by the overlay although it hit no button.
  EXPECT_TRUE(w.ui->pressTakenThisFrame());
  w.Frame();
  EXPECT_TRUE(w.standIn->videoShowing());
  w.Tap(NativeStandIn::VideoCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->videoShowing());
  EXPECT_EQ(calls.codes, std::vector<int>{0});
  EXPECT_FALSE(w.ui->IsPointerOverInterface(middle));
  // Ten more seconds of frames add nothing: neither a second 0 nor a late reward from a countdown
  // that kept running after the close.
  w.world.RunFrames(600);
  EXPECT_EQ(calls.codes, std::vector<int>{0});
}

// A click on an overlay's button is a press and a release of the same finger: another
// finger's touch meanwhile, or its lift over the button, is no click and ends no press.
TEST(StandIn, AnOverlaysButtonTakesTheClickOfTheFingerThatPressedIt) {
  StandInWorld w;
  Calls calls;
  GameEntry::VIVOSDK->VIVOADVideoPlay("unit", calls.Callback(w.world));
  w.Frame();
  const eng::Vec2 close = NativeStandIn::VideoCloseButton(w.screen()).center();
  // Frames are counted from f, the next one to run. Finger 2 goes down beside the button at f,
  // finger 1 goes down on it at f + 1, and at f + 2 finger 2 lifts over the button while finger 3
  // taps elsewhere.
  const int64_t f = w.world.time().frameCount() + 1;
  w.script->PointerDown(f, {10, 10}, 2);
  w.script->PointerDown(f + 1, close, 1);
  w.script->PointerUp(f + 2, close, 2);  // finger 2, pressed beside the button, lifted over it
  w.script->Tap(f + 2, {12, 12}, 3);
  // Runs f to f + 3, so all of the other fingers' events are handled while finger 1 is still held
  // down.
  for (int i = 0; i < 4; ++i) w.Frame();
  EXPECT_TRUE(w.standIn->videoShowing());
  // The coming frame is now f + 4. Finger 1 lifts where it pressed, which completes the click and
  // closes the video with 0.
  w.script->PointerUp(f + 4, close, 1);
  w.Frame();
  EXPECT_FALSE(w.standIn->videoShowing());
  EXPECT_EQ(calls.codes, std::vector<int>{0});
}

TEST(StandIn, ShowsSplashAndBannerWithoutAnsweringAndReportsTheNativePanelShown) {
  NativeStandInConfig c;
  c.splashSeconds = 1;
  StandInWorld w(c);
  // Created before the first message, so the check on the log at the end covers the whole
  // exchange.
  eng::LogCapture log;
  // The SDK object adds its channel's base to the number: 6 is sent as 306 here, and the 3 on the
  // next line as 503. Neither request carries a callback, hence no reply may be pending for them.
  GameEntry::HUAWEISDK->HUAWEICommon(6, "");
  GameEntry::XiaoMiSDK->XiaoMiCommon(3, "banner-unit");
  w.Frame();
  EXPECT_TRUE(w.standIn->splashShowing());
  EXPECT_TRUE(w.standIn->bannerShowing());
  EXPECT_EQ(w.standIn->pendingReplies(), 0);
  // Together with the frame before, 62 frames or about 1.03 s, just past the one-second splash.
  // The banner has no such time limit and stays until its button is tapped.
  w.world.RunFrames(61);
  EXPECT_FALSE(w.standIn->splashShowing());
  EXPECT_TRUE(w.standIn->bannerShowing());

  Calls native;
  GameEntry::VIVOSDK->VIVOADNativeShow("native-unit", native.Callback(w.world));  // 210
  EXPECT_TRUE(w.standIn->nativeShowing());
  w.Frame();
  EXPECT_EQ(native.codes, std::vector<int>{1});
  w.Tap(NativeStandIn::NativeCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->nativeShowing());
  w.Tap(NativeStandIn::BannerCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->bannerShowing());
  // Half a second is left for a stray answer to arrive, so an unchanged list means that closing
  // the panel or the banner sends none.
  w.world.RunFrames(30);
  EXPECT_EQ(native.codes, std::vector<int>{1}) << "closing it is not reported";
  EXPECT_EQ(w.standIn->pendingReplies(), 0);
  EXPECT_FALSE(log.Contains("No EventId"));
}

// A channel's SDK paces its native adverts: one shown per interval of play, the requests in
// between answered "not filled" (a failure code, so the game reports no show) with no card.
TEST(StandIn, ShowsOneNativeAdvertPerIntervalAndAnswersTheOthersNotFilled) {
  using Request = testsupport::PacingRequest;
  using Case = testsupport::PacingCase;
  const std::vector<Case>& cases = testsupport::NativePacingCases();
  // Each case gets a fresh world, so no advert shown in one case can hold back a request in the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    NativeStandInConfig cfg;
    cfg.nativeIntervalSeconds = c.interval;
    StandInWorld w(cfg);
    // The request times are seconds after this moment and not after the world's start, which lies
    // earlier.
    const double start = w.world.time().realtimeSinceStartup();
    int n = 0;
    for (const Request& r : c.requests) {
      SCOPED_TRACE(r.at);
      // Runs no frame if the time has already come. The requests of a case are therefore taken in
      // rising order of time, and the taps that close a card count towards the wait as well.
      w.FramesUntil([&] { return w.world.time().realtimeSinceStartup() - start >= r.at; }, 100000);
      // The channel changes with every request, the fifth going to the first channel again, while
      // the expected result depends on the time alone. The interval thus has to hold across the
      // channels together and not for each one apart.
      Calls calls;
      // Each channel's native request in turn: 104, 210, 304, 504.
      switch (n++ % 4) {
        case 0:
          GameEntry::OPPOSDK->OPPOADNativeShow("unit", calls.Callback(w.world));
          break;
        case 1:
          GameEntry::VIVOSDK->VIVOADNativeShow("unit", calls.Callback(w.world));
          break;
        case 2:
          GameEntry::HUAWEISDK->HUAWEIADNativeShow("unit", calls.Callback(w.world));
          break;
        default:
          GameEntry::XiaoMiSDK->XiaoMiADNativeShow("unit", calls.Callback(w.world));
          break;
      }
      // Whether a card appears is settled by the request itself, before a frame runs; only the
      // answer needs the frame that follows.
      EXPECT_EQ(w.standIn->nativeShowing(), r.shown);
      w.Frame();
      // Shown or not, a request gets exactly one answer. This is an ASSERT because the next lines
      // read the first element.
      ASSERT_EQ(calls.codes.size(), 1u);
      if (r.shown)
        EXPECT_EQ(calls.codes[0], 1);
      else
        EXPECT_NE(calls.codes[0], 1) << "not filled is a failure";
      // An open card would make the next request look as if it had been shown, so it is closed
      // before the loop goes on.
      if (w.standIn->nativeShowing()) w.Tap(NativeStandIn::NativeCloseButton(w.screen()));
      EXPECT_FALSE(w.standIn->nativeShowing());
    }
  }
}

// A native advert is a card in the lower part of the view, above the banner strip: the game
// stays visible and playable around it, the aim point (the view's centre) included, until the
// card's close button is tapped.
TEST(StandIn, TheNativeCardSitsLowAndLeavesTheAimPointToTheGame) {
  // Portrait, landscape, a large window and the tiny test window, since the card's place is worked
  // out from the size. For 540x960 its top must lie below 432 and its height exceed 144. The y
  // axis runs upwards here, so "above the strip" means a larger y.
  for (const eng::Vec2 s : {eng::Vec2(540, 960), eng::Vec2(960, 540), eng::Vec2(1920, 1080),
                            eng::Vec2(kScreenW, kScreenH)}) {
    SCOPED_TRACE(testing::Message() << s.x << "x" << s.y);
    const desktop::ScreenRect card = NativeStandIn::NativeCard(s);
    const desktop::ScreenRect close = NativeStandIn::NativeCloseButton(s);
    const desktop::ScreenRect strip = NativeStandIn::BannerStrip(s);
    EXPECT_GE(card.min.x, 0);
    EXPECT_LE(card.min.x + card.size.x, s.x);
    EXPECT_GE(card.min.y, strip.min.y + strip.size.y) << "above the banner strip";
    EXPECT_LT(card.min.y + card.size.y, s.y * 0.45f) << "clear of the centre";
    EXPECT_GT(card.size.y, s.y * 0.15f);
    // Both rectangles have sides along the axes, so two opposite corners inside the card prove
    // that the whole button is inside.
    EXPECT_TRUE(card.Contains(close.min) && card.Contains(close.min + close.size))
        << "its own button";
  }
  StandInWorld w;
  w.renderer->SetDrawUnseenFrames(true);
  const eng::Vec2 centre = w.screen() * 0.5f;
  const desktop::ScreenRect card = NativeStandIn::NativeCard(w.screen());
  w.Frame();
  // Taken before the request as the picture to compare with. The start-up scene must not change at
  // the sampled points between the two images.
  const eng::Image before = w.renderer->RenderImage();
  Calls calls;
  GameEntry::HUAWEISDK->HUAWEIADNativeShow("unit", calls.Callback(w.world));
  w.Frame();
  ASSERT_TRUE(w.standIn->nativeShowing());
  // Unlike the video, the card does not claim the pointer for the whole window; which presses it
  // takes is decided point by point, as checked further down.
  EXPECT_FALSE(w.standIn->blocksPointer());
  const eng::Image after = w.renderer->RenderImage();
  // A small tolerance per colour channel lets rounding pass; alpha is not compared.
  const auto same = [](eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f &&
           std::abs(a.b - b.b) < 0.01f;
  };
  for (const eng::Vec2 p : {centre, eng::Vec2(centre.x, kScreenH * 0.9f)})
    EXPECT_TRUE(same(before.PixelAt(int(p.x), int(p.y)), after.PixelAt(int(p.x), int(p.y))))
        << "the game shows at " << p.x << "," << p.y;
  // The counterpart of the checks above: without a visible change where the card lies, equal
  // pixels elsewhere would also be found if nothing had been drawn.
  EXPECT_FALSE(same(before.PixelAt(int(card.center().x), int(card.center().y)),
                    after.PixelAt(int(card.center().x), int(card.center().y))));
  // The card takes the presses on it and leaves the rest to the game.
  EXPECT_FALSE(w.standIn->TakesPointerAt(centre));
  EXPECT_FALSE(w.ui->IsPointerOverInterface(centre));
  EXPECT_TRUE(w.ui->IsPointerOverInterface(card.center()));
  // Tap aims at the centre of the rectangle, so this one lands 3 units in from the card's corner,
  // on the card but off its button.
  w.Tap({{card.min.x + 1, card.min.y + 1}, {4, 4}});
  EXPECT_TRUE(w.standIn->nativeShowing()) << "a tap beside the close button leaves it";
  w.Tap(NativeStandIn::NativeCloseButton(w.screen()));
  EXPECT_FALSE(w.standIn->nativeShowing());
  EXPECT_FALSE(w.ui->IsPointerOverInterface(card.center()));
  EXPECT_EQ(calls.codes, std::vector<int>{1});
}

// In a shipped level at the player's size the card leaves the sight, the aim point in the
// middle of the view, as it was; the picture is written for a look.
TEST(StandIn, TheNativeCardOverALevelLeavesTheAimPointAsItWas) {
  eng::World world({SCOPESHOT_ASSETS, 1});
  // The service set is left at its default here, unlike in StandInWorld, because a real level is
  // loaded and not the small fixture scene.
  runtime::Recipe recipe;
  recipe.memoryPrefs = true;
  recipe.scriptedInput = true;
  recipe.screenWidth = 540;
  recipe.screenHeight = 960;
  // Returns the former setting, which is put back once the frames have run.
  const bool echo = eng::log::SetEchoToStderr(false);
  const runtime::Installed installed = runtime::Install(world, recipe);
  ASSERT_TRUE(installed) << installed.error;
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(2));
  world.RunFrames(60);
  // The level holds still (its figures idle and breathe), so that only the card can change
  // the picture; the stand-in keeps its own time.
  world.time().SetTimeScale(0);
  eng::Renderer* renderer = world.service<eng::Renderer>();
  const eng::Image before = renderer->RenderImage();
  installed.standIn->sendMessageToPlatform(303, "unit");  // with a banner below it
  installed.standIn->sendMessageToPlatform(304, "unit");
  world.RunFrames(2);
  ASSERT_TRUE(installed.standIn->nativeShowing());
  const eng::Image after = renderer->RenderImage();
  // Asked for after the second image was taken, so it cannot affect the comparison; one more frame
  // is then run for the capture.
  renderer->CaptureScreenshot(std::string(SCOPESHOT_CAPTURE_DIR) + "/level_native_card.png", 1);
  world.RunFrames(1);
  eng::log::SetEchoToStderr(echo);
  // Guards the loop below, which reads pixels up to column 539.
  ASSERT_EQ(after.width, 540);
  // The view's middle, and the band around it where the sight moves, drawn as before.
  int changed = 0;
  // Rows 420 to 539 over the full width. A pixel counts as changed when its three channel
  // differences add up to more than 0.05, and not one may.
  for (int y = 960 / 2 - 60; y < 960 / 2 + 60; ++y)
    for (int x = 0; x < 540; ++x) {
      const eng::Color a = before.PixelAt(x, y), b = after.PixelAt(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f) ++changed;
    }
  EXPECT_EQ(changed, 0);
}

// The window has one banner strip: a banner of either SDK takes it from the one on it.
TEST(StandIn, OneBannerStripAtATimeWhicheverSdkShowsIt) {
  eng::World world({SCOPESHOT_FIXTURES, 1});
  runtime::Recipe recipe;
  recipe.services = runtime::ServiceSet::None();
  recipe.services.input = recipe.services.native = recipe.services.mobileAds = true;
  recipe.services.renderer = recipe.services.ui = true;
  recipe.screenWidth = kScreenW;
  recipe.screenHeight = kScreenH;
  recipe.standIn = runtime::StandIn::Given;
  const runtime::Installed installed = runtime::Install(world, recipe);
  ASSERT_TRUE(installed) << installed.error;
  ASSERT_TRUE(installed.standIn && installed.mobileAds);
  eng::MobileAds* ads = world.service<eng::MobileAds>();
  const auto strips = [&] {
    return static_cast<int>(installed.mobileAds->bannersShown().size()) +
           (installed.standIn->bannerShowing() ? 1 : 0);
  };
  auto first = ads->CreateBanner("one", eng::AdSize::Banner(), eng::AdPosition::Top);
  first->LoadAd(eng::AdRequest{});
  // A banner appears some time after LoadAd, not at once; 90 frames give it 1.5 s.
  world.RunFrames(90);
  EXPECT_EQ(installed.mobileAds->bannersShown().size(), 1u);
  installed.standIn->sendMessageToPlatform(303, "unit");
  world.RunFrames(2);
  EXPECT_TRUE(installed.standIn->bannerShowing());
  EXPECT_EQ(strips(), 1) << "the channel's banner took the strip";
  // The first banner object is still held and asked for the top, this one asks for the bottom.
  // There is still one strip only, so the position asked for does not let two banners share the
  // window.
  auto second = ads->CreateBanner("two", eng::AdSize::Banner(), eng::AdPosition::Bottom);
  second->LoadAd(eng::AdRequest{});
  world.RunFrames(90);
  EXPECT_EQ(installed.mobileAds->bannersShown().size(), 1u);
  EXPECT_FALSE(installed.standIn->bannerShowing());
  EXPECT_EQ(strips(), 1);
  // Two channels ask in a row while a mobile-ads banner is up. The sum of 1 shows that this banner
  // gave way and that the later channel request did not clear the strip.
  installed.standIn->sendMessageToPlatform(503, "unit");
  installed.standIn->sendMessageToPlatform(203, "unit");
  world.RunFrames(2);
  EXPECT_EQ(strips(), 1);
}

TEST(StandIn, FaultsChangeTheReplyOfOneId) {
  struct Case {
    ReplyFault fault;
    std::vector<int> codes;
    bool error;
  };
  // For each fault, the codes the game's callback should receive and whether an error should be
  // logged. A doubled reply reaches the callback twice, while a garbled one never reaches it and
  // leaves an error instead.
  const Case cases[] = {
      {ReplyFault::None, {1}, false},  {ReplyFault::Fail, {0}, false},
      {ReplyFault::Silent, {}, false}, {ReplyFault::Twice, {1, 1}, false},
      {ReplyFault::Garble, {}, true},
  };
  for (const Case& c : cases) {
    NativeStandInConfig cfg;
    cfg.replyDelaySeconds = 0.1;
    // Only id 501 is given a fault. The second request has none, and its normal answer shows that
    // the fault does not spread.
    cfg.faults[501] = c.fault;
    PlatformWorld w(true, cfg);
    Calls faulty, other;
    eng::LogCapture log;
    GameEntry::XiaoMiSDK->XiaoMiADInit(std::nullopt, faulty.Callback(w.world));
    GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, other.Callback(w.world));
    // Half a second against a delay of 0.1 s, enough for a doubled reply to arrive in full and for
    // silence to mean that nothing is coming.
    w.Frames(30);
    EXPECT_EQ(faulty.codes, c.codes) << static_cast<int>(c.fault);
    EXPECT_EQ(other.codes, std::vector<int>{1});
    EXPECT_EQ(log.Contains("discarded", eng::LogLevel::Error), c.error) << log.Text();
  }
}

TEST(StandIn, TheTraceHasOneLinePerMessageAndTellsAbsentFromEmpty) {
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string path = ::testing::TempDir() + "native-trace-" + std::to_string(getpid());
  NativeStandInConfig c;
  c.tracePath = path;
  c.anyFault = ReplyFault::Silent;
  {
    PlatformWorld w(true, c);
    GameEntry::OPPOSDK->OPPOADInit(std::nullopt, {});
    GameEntry::OPPOSDK->OPPOCommon(12, "");
    GameEntry::OPPOSDK->OPPOCommon(95, "{\"platform\":\"OppoApk\"}");
    GameEntry::CommonSDK->SendMessageToPlatform(-2, std::nullopt);
    GameEntry::HUAWEISDK->HUAWEICommon(3, "two\nlines");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Each line is the id, a space and the argument as JSON, or null when there is none. 12 from the
  // first channel appears as 112 and 95 as 195, while -2 is sent unchanged. The line break inside
  // the last argument is escaped, which is what keeps one message to one line.
  EXPECT_EQ(text.str(),
            "101 null\n"
            "112 \"\"\n"
            "195 \"{\\\"platform\\\":\\\"OppoApk\\\"}\"\n"
            "-2 null\n"
            "303 \"two\\nlines\"\n");
  std::filesystem::remove(path);
}

TEST(StandInConfig, ReadsFaultsAndRejectsMalformedOnes) {
  NativeStandInConfig c;
  std::string error;
  // A space after a comma is accepted and ids may be negative. The star sets the fault for any id,
  // kept apart from the map of single ids.
  ASSERT_TRUE(c.ParseFaults("305=fail, 101=twice,*=silent,-2=garble", error)) << error;
  EXPECT_EQ(c.faults.at(305), ReplyFault::Fail);
  EXPECT_EQ(c.faults.at(101), ReplyFault::Twice);
  EXPECT_EQ(c.faults.at(-2), ReplyFault::Garble);
  EXPECT_EQ(c.anyFault, ReplyFault::Silent);
  // Parsing again works on the faults already there: "none" removes the entry for 305 and stores
  // no entry of its own.
  ASSERT_TRUE(c.ParseFaults("305=none", error));
  EXPECT_EQ(c.faults.count(305), 0u);
  // In turn: no fault given, an unknown fault, an id that is no number, an empty id, and a number
  // with an exponent, which must not be read as 1 or 1000. Each gets a fresh config, so an empty
  // map proves that the bad entry left nothing behind.
  for (const char* bad : {"305", "305=maybe", "x=fail", "=fail", "1e3=fail"}) {
    NativeStandInConfig d;
    EXPECT_FALSE(d.ParseFaults(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(d.faults.empty()) << bad;
  }
}

TEST(StandInConfig, ComesFromTheSettings) {
  eng::SettingValues values;
  std::string error;
  ASSERT_TRUE(values.Set(desktop::kChannelKey, "5", error)) << error;
  ASSERT_TRUE(values.Set(desktop::kServerKey, "dev_server", error)) << error;
  ASSERT_TRUE(values.Set("native.faults", "105=silent", error)) << error;
  ASSERT_TRUE(values.Set("native.native_interval", "0", error)) << error;
  // Bad values are refused as soon as they are set. They come after good ones for the same keys on
  // purpose of the checks below: the config must still show the interval 0, channel 5 and
  // "dev_server".
  EXPECT_FALSE(values.Set("native.native_interval", "-1", error));
  EXPECT_FALSE(values.Set(desktop::kChannelKey, "7", error));
  EXPECT_FALSE(values.Set(desktop::kServerKey, "test_server", error));
  eng::Settings settings(values);
  NativeStandInConfig c;
  ASSERT_TRUE(NativeStandInConfig::FromSettings(&settings, c, error)) << error;
  EXPECT_EQ(c.channel, 5);
  EXPECT_EQ(c.serverType, "dev_server");
  EXPECT_EQ(c.faults.at(105), ReplyFault::Silent);
  EXPECT_EQ(c.nativeIntervalSeconds, 0);
  EXPECT_TRUE(NativeStandInConfig::Enabled(&settings));
  NativeStandInConfig defaults;
  // Null settings are accepted and leave the defaults, here an interval of 45 seconds; the 0 read
  // above is therefore a value that was set and not a fallback.
  ASSERT_TRUE(NativeStandInConfig::FromSettings(nullptr, defaults, error)) << error;
  EXPECT_EQ(defaults.nativeIntervalSeconds, 45);
}

}  // namespace

// The advert triggers placed on buttons, toggles and panels, and the tap-to-fill treasure box,
// against the ad manager on the Android package adapter (banner 303, native 304, video 305 on
// the Huawei channel) and the desktop stand-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ads/ad_triggers.h"
#include "ads/treasure_wnd.h"
#include "ads_world.h"
#include "engine/ui/rect_transform.h"
#include "ui/currency.h"
#include "ui/hud_mgr.h"

using namespace adstest;

namespace {

/// A world whose manager runs `params`, with the class-wide trigger state of earlier tests gone.
struct TriggerWorld : AdsWorld {
  // The flag is static, so a value left by an earlier test would make the first loop button click
  // only log. It is cleared before the manager is made.
  explicit TriggerWorld(const AdParam& params = ApkParams(), WorldOptions o = {}) : AdsWorld(o) {
    LoopBannerBtn::hasLoop = false;
    mgr = MakeManager(params);
  }
  // Runs before the members and the AdsWorld base are destroyed, so both repeating requests are
  // cancelled while the world they run in still exists. The manager may already be gone by then,
  // hence the null check.
  ~TriggerWorld() {
    if (ADMgr* m = mgr.get()) {
      m->CancelLoopBanner();
      m->CancelLoopNative();
    }
    LoopBannerBtn::hasLoop = false;
  }

  /// An object under the root with a rectangle of `width` × 100 and the component T.
  template <class T>
  T* Make(const std::string& name, float width = 100, eng::GameObject* parent = nullptr) {
    // T is added last, so the parent and the rectangle are in place when it arrives. Without a
    // parent the object stays where CreateObject put it.
    eng::GameObject* o = world.CreateObject(name);
    if (parent) o->SetParent(parent, false);
    o->AddComponent<eng::ui::RectTransform>()->sizeDelta = {width, 100};
    return o->AddComponent<T>();
  }
  /// A button object carrying the trigger T.
  template <class T>
  T* Button(const std::string& name) {
    // The trigger goes on after the Button, on the same object, where it can find it with
    // GetComponent. Tests that want a trigger without a button call Make directly.
    auto* b = Make<eng::ui::Image>(name);
    b->gameObject()->AddComponent<eng::ui::Button>();
    return b->gameObject()->AddComponent<T>();
  }
  // The component must share its object with a Button, since the result of GetComponent is used
  // unchecked. Triggers are wired in their first frame, so run a frame between creating one and
  // clicking it.
  void Click(eng::Component* c) {
    c->GetComponent<eng::ui::Button>()->Press();
    Frame();
  }

  eng::Ref<ADMgr> mgr;
};

TEST(LoopTriggers, APanelShownAndHiddenRepeatedlyStartsOneBannerLoop) {
  QuietLog quiet;
  TriggerWorld w;
  auto* panel = w.Make<LoopBannerOnEnable>("Panel");
  w.Frame();
  // With the first enable this makes five shows of the panel, yet only one request may go out.
  for (int i = 0; i < 4; ++i) {
    panel->gameObject()->SetActive(false);
    w.Frame();
    panel->gameObject()->SetActive(true);
    w.Frame();
  }
  EXPECT_TRUE(ADMgr::HasLoopBanner);
  EXPECT_EQ(w.CountSent(303), 1);
  // Long enough for one further request from a single chain, which takes the count from 1 to 2.
  w.RunSeconds(30.5);
  EXPECT_EQ(w.CountSent(303), 2);

  // The button checks only its own flag: a click starts a second chain, later clicks only log.
  auto* button = w.Button<LoopBannerBtn>("LoopButton");
  w.Frame();
  // This click sends a banner at once (2 to 3) and sets the button's flag. The next one finds the
  // flag set and adds only the log line.
  w.Click(button);
  w.Click(button);
  EXPECT_TRUE(LoopBannerBtn::hasLoop);
  EXPECT_EQ(quiet.log.Count(LoopBannerBtn::kAlreadyLooping), 1);
  EXPECT_EQ(w.CountSent(303), 3);
  w.RunSeconds(30.5);
  EXPECT_EQ(w.CountSent(303), 5);  // two per interval now

  // The native loop panel behaves alike.
  auto* natives = w.Make<LoopNativeOnEnable>("NativePanel");
  w.Frame();
  // Hidden and shown again within one frame, unlike the banner panel above, and still no second
  // request.
  natives->gameObject()->SetActive(false);
  natives->gameObject()->SetActive(true);
  w.Frame();
  EXPECT_TRUE(ADMgr::HasLoopNative);
  EXPECT_EQ(w.CountSent(304), 1);
}

TEST(LoopTriggers, OnHuaweiRpkTestEveryLoopButtonClickShowsOneBannerAndNoLoop) {
  QuietLog quiet;
  TriggerWorld w(ApkParams(Platform::HuaweiRpkTest));
  auto* button = w.Button<LoopBannerBtn>("LoopButton");
  w.Frame();
  // No click sets hasLoop on this platform, so none is turned away as already looping and each
  // makes its own request.
  for (int i = 0; i < 3; ++i) w.Click(button);
  EXPECT_EQ(quiet.log.Count("请求调用Banner - 当前BannerID===banner-1"), 3);
  EXPECT_FALSE(LoopBannerBtn::hasLoop);
  EXPECT_FALSE(ADMgr::HasLoopBanner);
  // Waits past the point where a loop would have asked again. The shorter text counted next
  // matches a request for whichever banner ID, so a repeat could not slip by under another one.
  w.RunSeconds(31);
  EXPECT_EQ(quiet.log.Count("请求调用Banner"), 3);
}

TEST(NativeTriggers, ButtonsTogglesAndPanelsAskForTheirKind) {
  QuietLog quiet;
  TriggerWorld w;
  auto* toggleTrigger =
      w.Make<eng::ui::Image>("Toggle")->gameObject()->AddComponent<eng::ui::Toggle>();
  // Switched off silently before the trigger is attached, so the first SetIsOn(true) below is a
  // real change and nothing has been asked for yet.
  toggleTrigger->SetIsOnWithoutNotify(false);
  toggleTrigger->gameObject()->AddComponent<NativeAdToggle>();
  auto* pauseBtn = w.Button<NativeAdBtn>("PauseNative");
  pauseBtn->nativeType = NativeType::Pause;
  auto* banner = w.Button<BannerAdBtn>("Banner");
  w.Frame();
  EXPECT_EQ(banner->currentBtn.get(), banner->GetComponent<eng::ui::Button>());

  // On, off, on: two native adverts of kind Other.
  toggleTrigger->SetIsOn(true);
  // Switching off asks for nothing, which is why three changes leave two payloads.
  toggleTrigger->SetIsOn(false);
  toggleTrigger->SetIsOn(true);
  EXPECT_EQ(w.Payloads(304), (std::vector<OptText>{"other-1", "other-1"}));

  w.Click(pauseBtn);
  EXPECT_EQ(w.Payloads(304).back(), OptText("pause-1"));
  w.Click(banner);
  EXPECT_EQ(w.CountSent(303), 1);

  // A result panel asks each time it shows, also before its first frame.
  auto* result = w.Make<NativeOnEnable>("ResultPanel");
  // Hidden before its kind is set, so the enable that follows already sees Result. One result-1
  // then comes from the show before the first frame and one from the show after it.
  result->gameObject()->SetActive(false);
  result->nativeType = NativeType::Result;
  result->gameObject()->SetActive(true);
  w.Frame();
  result->gameObject()->SetActive(false);
  result->gameObject()->SetActive(true);
  const auto natives = w.Payloads(304);
  EXPECT_EQ(std::count(natives.begin(), natives.end(), OptText("result-1")), 2);

  // A trigger without its button or toggle does nothing.
  auto* bare = w.Make<NativeAdBtn>("Bare");
  w.Frame();
  EXPECT_FALSE(bare->currentBtn);
}

TEST(RewardTriggers, TheRewardButtonIsWiredOnlyWhenTreasureWasAllowedAtItsFirstFrame) {
  QuietLog quiet;
  AdParam refusing = ApkParams();
  refusing.AdLimitPara.HasTreasure = false;
  TriggerWorld w(refusing);
  auto* button = w.Button<RewardAdBtn>("Video");
  w.Frame();
  // Writes the static limit directly, after the button has had its first frame.
  ADLimit::HasTreasure = true;  // allowed later: the button stays without an action
  // Shows that the manager would now accept a treasure video, so the zero count below comes from
  // the unwired button and not from a refusal.
  ASSERT_TRUE(w.mgr->CanShowTreasure());
  w.Click(button);
  EXPECT_EQ(w.CountSent(305), 0);

  // The counterpart: same manager and same limits, but this button's first frame comes after the
  // permission, so its click sends the request.
  auto* allowed = w.Button<RewardAdBtn>("Video2");
  w.Frame();
  w.Click(allowed);
  EXPECT_EQ(w.Payloads(305), (std::vector<OptText>{"reward-1"}));
}

TEST(RewardTriggers, TheUnlockDialogPlaysAVideoWhoseRewardRunsTheEventOnce) {
  QuietLog quiet;
  WorldOptions o;
  // Set before the world is built from these options. A one second video keeps the wait for the
  // reward short.
  o.standIn->videoSeconds = 1;
  TriggerWorld w(ApkParams(), o);
  auto* trigger = w.Button<HUDShowBtn>("Unlock");
  int rewards = 0;
  trigger->rewardEvent.AddListener([&rewards] { ++rewards; });
  w.Frame();
  w.Click(trigger);
  ui::HUDWnd* wnd = trigger->hudwnd.get();
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(wnd->titleText->text, "提示");
  EXPECT_EQ(wnd->contentText->text, "要观看视频解锁角色吗");
  EXPECT_EQ(wnd->confirmText->text, "观看");
  EXPECT_EQ(wnd->cancelText->text, "取消");
  EXPECT_TRUE(wnd->videoImg->gameObject()->activeSelf());
  EXPECT_FALSE(wnd->closeBtn->interactable);

  wnd->confirmBtn->Press();
  EXPECT_EQ(w.CountSent(305), 1);
  EXPECT_EQ(rewards, 0);  // only once the video has been watched
  ASSERT_TRUE(w.RunUntil([&] { return rewards > 0; }, 300)) << quiet.log.Text();
  // Keeps running after the first reward so that a second one would be counted.
  w.RunSeconds(2);
  EXPECT_EQ(rewards, 1);

  // Cancel closes the dialog and asks for nothing.
  w.RunSeconds(1);
  w.Click(trigger);
  // The second click brings back the same dialog object, so wnd is still the one to press.
  ASSERT_EQ(trigger->hudwnd.get(), wnd);
  wnd->cancleBtn->Press();
  EXPECT_TRUE(quiet.log.Contains(HUDShowBtn::kCancelled));
  EXPECT_TRUE(wnd->isFading);
  // Still the one request from the confirmed video above.
  EXPECT_EQ(w.CountSent(305), 1);

  // Without a reward event, confirm asks for no video.
  auto* empty = w.Button<HUDShowBtn>("Empty");
  w.Frame();
  w.RunSeconds(1);
  w.Click(empty);
  ASSERT_NE(empty->hudwnd.get(), nullptr);
  empty->hudwnd->confirmBtn->Press();
  EXPECT_EQ(w.CountSent(305), 1);
}

TEST(LimitObjects, EachChosenLimitThatAppliesHidesTheObject) {
  struct Case {
    const char* name;
    // Which checks the LimitObject has switched on, in the order used by the rows below. A limit
    // set in the parameters must have no effect while its check is off.
    bool location, workingTime, time, treasure;
    std::function<void(AdParam&)> limit;  // what the parameters block
    bool hidden;
  };
  const Case cases[] = {
      {"all four, nothing blocks", true, true, true, true, [](AdParam&) {}, false},
      {"location, lookup pending", true, false, false, false,
       [](AdParam& p) { p.AdLimitPara.LimitLocationOpen = true; }, true},
      {"location not chosen", false, true, true, true,
       [](AdParam& p) { p.AdLimitPara.LimitLocationOpen = true; }, false},
      {"working time", false, true, false, false,
       [](AdParam& p) {
         p.AdLimitPara.LimitWorkingTimeOpen = true;
         // Noon, the time the clock is fixed to below, lies between 9:00 and 18:00, so this window
         // blocks.
         p.AdLimitPara.limitStrategy = LimitStrategy{time_h_m{9, 0}, time_h_m{18, 0}};
       },
       true},
      {"blocking date", false, false, true, false,
       [](AdParam& p) { p.AdLimitPara.limitTime = SerializableDateTime(2030, 1, 1); }, true},
      {"treasure date", false, false, false, true,
       [](AdParam& p) { p.AdLimitPara.limitTime_treasure = SerializableDateTime(2030, 1, 1); },
       true},
      {"treasure date not chosen", true, true, true, false,
       [](AdParam& p) { p.AdLimitPara.limitTime_treasure = SerializableDateTime(2030, 1, 1); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietLog quiet;
    AdParam p = ApkParams();
    // Applied before the world is built, because the manager receives its parameters in the
    // TriggerWorld constructor.
    c.limit(p);
    WorldOptions o;
    o.settings = {"ads.ip_location_url=http://127.0.0.1:9"};  // the lookup never answers yes
    TriggerWorld w(p, o);
    // The limits depend on the clock, so it is fixed before the first frame, when the object
    // decides. On this day the 2030 dates in the table are still ahead, and so they block.
    w.world.wallClock().Fix(LocalTime(2024, 5, 15, 12, 0));  // a Wednesday noon
    eng::GameObject* limited = w.world.CreateObject("Limited");
    auto* limit = limited->AddComponent<LimitObject>();
    limit->useLocationLimit = c.location;
    limit->useWorkingTimeLimit = c.workingTime;
    limit->useTimeLimit = c.time;
    limit->useTreasureLimit = c.treasure;
    w.Frame();
    EXPECT_EQ(!limited->activeSelf(), c.hidden);
  }
}

TEST(LimitObjects, TheDecisionIsMadeOnceAtTheFirstFrame) {
  QuietLog quiet;
  AdParam p = ApkParams();
  p.AdLimitPara.limitTime = SerializableDateTime(2030, 1, 1);
  TriggerWorld w(p);
  eng::GameObject* o = w.world.CreateObject("Limited");
  o->AddComponent<LimitObject>()->useTimeLimit = true;
  w.Frame();
  EXPECT_FALSE(o->activeSelf());
  ADLimit::limitTime = LocalDateTime{2000, 1, 1, 0, 0, 0};
  o->SetActive(true);
  w.RunSeconds(1);
  EXPECT_TRUE(o->activeSelf());  // shown by someone else, it stays: the check does not run again
}

// The treasure box -------------------------------------------------------------------------------

struct TreasureBox {
  // Handles to the parts a test touches. The box is null when the panel was built without one.
  TreasureWnd* wnd;
  eng::GameObject* box;
  eng::ui::Button* open;
};

// Builds the panel by hand: a 200 wide slider with a fill of width 0 inside it, and the open
// button. The slider, fill and button are assigned to the window's fields, while the box is only a
// child named Treasure. Run a frame before tapping, since the window sets itself up in its first
// one.
TreasureBox MakeTreasure(TriggerWorld& w, bool withBox = true) {
  auto* wnd = w.Make<TreasureWnd>("TreasureWnd", 600);
  eng::GameObject* root = wnd->gameObject();
  eng::GameObject* box = nullptr;
  if (withBox) box = w.Make<eng::ui::Image>("Treasure", 100, root)->gameObject();
  wnd->slider = w.Make<eng::ui::Image>("Slider", 200, root);
  wnd->hander = w.Make<eng::ui::Image>("Fill", 0, wnd->slider->gameObject());
  auto* open =
      w.Make<eng::ui::Image>("Open", 100, root)->gameObject()->AddComponent<eng::ui::Button>();
  wnd->open = open;
  return {wnd, box, open};
}

TEST(TreasureBoxes, QuickTapsFillTheBarAndTheTapAfterItIsFullPlaysTheVideo) {
  QuietLog quiet;
  TriggerWorld w;
  TreasureBox t = MakeTreasure(w);
  w.Frame();
  EXPECT_FLOAT_EQ(t.wnd->maxWidth, 140);
  EXPECT_TRUE(t.box->activeSelf());
  EXPECT_TRUE(quiet.log.Contains("宝箱显示成功"));
  EXPECT_EQ(t.wnd->FillWidth(), 0);

  int taps = 0;
  // The width is compared after the frame's drain, so the loop ends only when the bar is still
  // full for the next tap. The limit of 6 stops a bar that never fills.
  while (t.wnd->FillWidth() < t.wnd->maxWidth && taps < 6) {
    const float before = t.wnd->FillWidth();
    t.open->Press();
    const float added = t.wnd->FillWidth() - before;
    // Holds for the last tap too: the fill may run past maxWidth and is not cut off there.
    ASSERT_GE(added, 40) << "tap " << taps;
    EXPECT_LE(added, 59);
    EXPECT_EQ(added, std::floor(added));
    w.Frame();  // drains 0.15
    ++taps;
  }
  // Two taps add at most 118, short of 140. Four add at least 160 and lose only 0.6 to the drain,
  // so the bar is full after three or four.
  EXPECT_TRUE(taps == 3 || taps == 4) << taps;
  EXPECT_EQ(w.CountSent(305), 0);
  EXPECT_TRUE(t.wnd->gameObject()->activeSelf());

  t.open->Press();
  EXPECT_TRUE(quiet.log.Contains("激励视频"));
  EXPECT_EQ(w.CountSent(305), 1);
  EXPECT_FALSE(t.wnd->gameObject()->activeSelf());

  // Shown again it starts empty and does not run its first-frame steps again.
  const int shown = quiet.log.Count("宝箱显示");
  t.wnd->gameObject()->SetActive(true);
  w.Frame();
  EXPECT_EQ(t.wnd->FillWidth(), 0);
  // The text counted is the common start of the success and failure messages, so a repeated check
  // would show up whichever way it went.
  EXPECT_EQ(quiet.log.Count("宝箱显示"), shown);
}

/// Fills the box and taps once more: the video starts.
void TapUntilTheVideo(TriggerWorld& w, TreasureBox& t) {
  // The window hides itself on the tap that starts the video, which ends the loop. Four taps at
  // most fill the bar and a fifth plays, so 8 leaves room.
  for (int taps = 0; t.wnd->gameObject()->activeSelf() && taps < 8; ++taps) {
    t.open->Press();
    w.Frame();
  }
}

TEST(TreasureBoxes, AVideoWatchedToTheEndCreditsTheBoxsCoinsOnceAndOneClosedEarlyOrFailedNothing) {
  using desktop::ReplyFault;
  enum class End { Watched, ClosedEarly };
  const struct Case {
    const char* name;
    End end;
    ReplyFault fault;
    int credited;
  } cases[] = {
      {"watched to the end", End::Watched, ReplyFault::None, 250},
      {"watched, the success reply comes twice", End::Watched, ReplyFault::Twice, 250},
      {"closed early", End::ClosedEarly, ReplyFault::None, 0},
      {"the channel reports a failure", End::Watched, ReplyFault::Fail, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietLog quiet;
    WorldOptions o;
    o.standIn->videoSeconds = 1;
    // Faults are kept per request code, so this one is set for the video request alone.
    o.standIn->faults[305] = c.fault;
    TriggerWorld w(ApkParams(), o);
    TreasureBox t = MakeTreasure(w);
    t.wnd->rewardCoins = 250;
    w.Frame();
    // The balance is shared by the whole class, so the result is measured against its value at the
    // start of each case.
    const int before = ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin);
    int changes = 0;
    // Kept in a variable because the same action must be handed to Remove later. It refers to the
    // local counter, so it has to be off the shared event before this case ends.
    const fw::EventAction<> counter = fw::EventAction<>::Bind(nullptr, [&changes] { ++changes; });
    ui::CurrencyMgr::OnCoinChange->Add(counter);
    TapUntilTheVideo(w, t);
    ASSERT_TRUE(w.standIn->videoShowing());
    EXPECT_EQ(ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin), before)
        << "nothing before the video ends";
    if (c.end == End::ClosedEarly) {
      // Lets the video run for ten frames, well before its end, and then taps its close button.
      w.Frames(10);
      w.Tap(desktop::NativeStandIn::VideoCloseButton(AdsWorld::screen()));
    }
    // Waiting for the video alone would be too early: replies may still be queued, such as the
    // second success reply of the doubled case.
    EXPECT_TRUE(w.RunUntil(
        [&] { return !w.standIn->videoShowing() && w.standIn->pendingReplies() == 0; }, 200));
    w.Frames(5);
    ui::CurrencyMgr::OnCoinChange->Remove(counter);
    EXPECT_EQ(ui::CurrencyMgr::GetCurrency(ui::CurrencyType::Coin), before + c.credited)
        << quiet.log.Text();
    // The default of -1 shows that no balance was saved at all when nothing was credited, which
    // comparing balances alone could not tell.
    EXPECT_EQ(w.prefs->GetInt("CurrentCoinNum", -1), c.credited ? before + c.credited : -1);
    EXPECT_EQ(changes, c.credited ? 1 : 0);
  }
}

TEST(TreasureBoxes, TheFillDrainsAFixedAmountPerFrameWhateverTheFrameTime) {
  QuietLog quiet;
  TriggerWorld w;
  TreasureBox t = MakeTreasure(w);
  w.Frame();
  t.open->Press();
  const float filled = t.wnd->FillWidth();
  // Alternates long and short frames. Ten of them drain 10 × 0.15 = 1.5 whatever their length, and
  // one tap gives at least 40, so the bar does not run empty here.
  for (int i = 0; i < 10; ++i) w.world.Frame(i % 2 ? 1.0 / 20 : 1.0 / 144);
  EXPECT_NEAR(t.wnd->FillWidth(), filled - 1.5f, 1e-3);
  // One tap adds at most 59, and 400 frames could drain 60, so the bar is sure to reach its end.
  w.Frames(400);  // past empty: slightly below 0 at most, and it stays there
  EXPECT_LE(t.wnd->FillWidth(), 0);
  // A drain step is taken only from a width above 0, so the last one ends less than one step below
  // it.
  EXPECT_GT(t.wnd->FillWidth(), -TreasureWnd::kDrainPerFrame);
}

TEST(TreasureBoxes, ABoxRefusedByTheStrategyIsHiddenAndAPanelWithoutOneIgnoresTaps) {
  QuietLog quiet;
  AdParam refusing = ApkParams();
  refusing.AdLimitPara.HasTreasure = false;
  TriggerWorld w(refusing);
  TreasureBox hidden = MakeTreasure(w);
  w.Frame();
  EXPECT_FALSE(hidden.box->activeSelf());
  EXPECT_TRUE(quiet.log.Contains("宝箱显示失败"));

  TreasureBox none = MakeTreasure(w, false);
  w.Frame();
  EXPECT_TRUE(quiet.log.Contains(TreasureWnd::kNoTreasure));
  // Six taps would be enough to fill a working bar and start the video, so both zeros below show
  // that the taps were ignored.
  for (int i = 0; i < 6; ++i) none.open->Press();
  EXPECT_EQ(none.wnd->FillWidth(), 0);
  EXPECT_EQ(w.CountSent(305), 0);
}

}  // namespace

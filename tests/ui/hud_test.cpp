// HUD dialogs: which window a message lands in, the self-close, the fade-out, the buttons and
// the sizes, callbacks that chain the next dialog, missing templates, windows that outlive scenes and Worlds; and a software capture
// of a dialog under a toast on an upright and a sideways phone screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/level_world.h"
#include "tests/support/merged_assets.h"
#include "tests/support/screen_boxes.h"
#include "ui/hud_mgr.h"
#include "ui/toast.h"

namespace {

using ui::HUDMessage;
using ui::HUDMgr;
using ui::HUDWnd;

/// A World on a 540 x 960 screen with the level services, over the shipped assets and this
/// folder's fixtures ("Fixtures/").
struct HudWorld {
  eng::World world;
  testsupport::LevelServices services;

  explicit HudWorld(const std::string& root = testsupport::MergedAssetsRoot("ui",
                                                                            SCOPESHOT_FIXTURES),
                    int width = 540, int height = 960)
      : world(eng::WorldOptions{root, 1}) {
    services = testsupport::InstallLevelServices(world, width, height);
  }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
};

HUDMessage Message(const std::string& title, const std::string& content, bool buttons = false) {
  HUDMessage m(title, content);
  m.BtnShow = buttons;
  return m;
}

bool Shown(const HUDWnd* w) {
  return w && w->gameObject()->activeInHierarchy();
}
float Alpha(HUDWnd* w) {
  return w->ThisGroup()->alpha;
}

/// Frames until the window is hidden; false after `maxFrames`.
bool RunUntilHidden(HudWorld& h, HUDWnd* w, int maxFrames = 200) {
  for (int i = 0; i < maxFrames && Shown(w); ++i) h.Frames(1);
  return !Shown(w);
}

using testsupport::Box;
using testsupport::ScreenBox;

TEST(HudDialog, AMessageGoesToTheOldestClosedWindowElseToItsTitlesWindowElseToANewOne) {
  HudWorld h;
  HUDWnd* coins = HUDMgr::ShowHUD(Message("金币不足", "还差 20 金币", true));
  ASSERT_NE(coins, nullptr);
  h.Frames(5);
  // Same title while it is shown: the same window, the new texts.
  HUDMessage again = Message("金币不足", "还差 5 金币", true);
  again.ConfirmText = "去看视频";
  EXPECT_EQ(HUDMgr::ShowHUD(again), coins);
  EXPECT_EQ(coins->contentText->text, "还差 5 金币");
  EXPECT_EQ(coins->confirmText->text, "去看视频");
  // Another title while it is shown: a window of its own, drawn above.
  HUDWnd* power = HUDMgr::ShowHUD(Message("体力不足", "明天再来", true));
  ASSERT_NE(power, nullptr);
  EXPECT_NE(power, coins);
  EXPECT_EQ(power->gameObject()->parent(), coins->gameObject()->parent());
  EXPECT_GT(power->gameObject()->GetSiblingIndex(), coins->gameObject()->GetSiblingIndex());

  // Once the oldest has faded out it takes the next message, whatever its title...
  coins->CloseWnd();
  ASSERT_TRUE(RunUntilHidden(h, coins));
  EXPECT_EQ(HUDMgr::ShowHUD(Message("钻石不足", "去商店看看", true)), coins);
  EXPECT_TRUE(Shown(coins));
  EXPECT_EQ(coins->titleText->text, "钻石不足");
  EXPECT_EQ(coins->gameObject()->GetSiblingIndex(),
            coins->gameObject()->parent()->childCount() - 1);
  // ...and is still found under the title it was made for, even while it shows another message.
  EXPECT_EQ(HUDMgr::ShowHUD(Message("金币不足", "还差 1 金币", true)), coins);
  EXPECT_EQ(coins->titleText->text, "金币不足");
  // It has left the queue for good: closed again, it is not taken for a new title.
  coins->CloseWnd();
  ASSERT_TRUE(RunUntilHidden(h, coins));
  HUDWnd* fresh = HUDMgr::ShowHUD(Message("签到", "今日已签到", true));
  EXPECT_NE(fresh, coins);
  EXPECT_NE(fresh, power);
  EXPECT_EQ(coins->gameObject()->parent()->childCount(), 3);
}

TEST(HudDialog, WithoutButtonsItClosesItself1Point5SecondsAfterShowingEvenWhenReusedMeanwhile) {
  for (const bool reuse : {false, true}) {
    SCOPED_TRACE(reuse ? "reused after 0.5 s" : "shown once");
    HudWorld h;
    eng::LogCapture log;
    HUDWnd* w = HUDMgr::ShowHUD(Message("提示", "已保存"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->closeBtn->gameObject()->activeSelf());
    EXPECT_FALSE(w->confirmBtn->gameObject()->activeSelf());
    EXPECT_FALSE(w->cancleBtn->gameObject()->activeSelf());
    const double shownAt = h.world.time().time();
    if (reuse) {
      h.Frames(30);
      ASSERT_EQ(HUDMgr::ShowHUD(Message("提示", "已同步")), w);
    }
    // The first self-close still comes 1.5 s after the first show.
    double fadeStart = -1;
    for (int i = 0; i < 200 && fadeStart < 0; ++i) {
      h.Frames(1);
      if (Alpha(w) < 1.0f) fadeStart = h.world.time().time() - shownAt;
    }
    EXPECT_NEAR(fadeStart, 1.5, 1.5 / 60);
    ASSERT_TRUE(RunUntilHidden(h, w, 30));
    // The reusing message's own self-close comes due on a hidden window and leaves it be.
    h.Frames(90);
    EXPECT_FALSE(Shown(w));
    EXPECT_FALSE(log.Contains("", eng::LogLevel::Warning)) << log.Text();
    EXPECT_FALSE(log.Contains("", eng::LogLevel::Error)) << log.Text();
  }
}

TEST(HudDialog, FadeOutTakes18StepsThenRunsTheHideCallbackAndHidesAFrameLater) {
  HudWorld h;
  int hidden = 0;
  HUDMessage m = Message("提示", "再见", true);
  m.HideAction = [&] { ++hidden; };
  HUDWnd* w = HUDMgr::ShowHUD(m);
  ASSERT_NE(w, nullptr);
  h.Frames(3);
  EXPECT_FLOAT_EQ(Alpha(w), 1.0f);

  w->CloseWnd();  // the first step is taken at once
  EXPECT_TRUE(w->isFading);
  std::vector<float> alphas{Alpha(w)};
  int hideFrame = -1;
  for (int frame = 1; frame < 40 && Shown(w); ++frame) {
    if (hidden && hideFrame < 0) hideFrame = frame - 1;
    h.Frames(1);
    if (Alpha(w) < alphas.back()) alphas.push_back(Alpha(w));
    if (hidden) {
      EXPECT_FALSE(w->isFading);
    }
  }
  ASSERT_EQ(alphas.size(), 18u);
  EXPECT_NEAR(alphas.front(), 0.95f, 1e-5f);
  EXPECT_NEAR(alphas.back(), 0.1f, 1e-4f);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(Shown(w));
  // Steps in the frame of the close and 17 more; the callback the frame after the last step;
  // hidden the frame after that.
  EXPECT_EQ(hideFrame, 18);

  // Shown again, it starts from full alpha.
  HUDMgr::ShowHUD(m);
  EXPECT_FLOAT_EQ(Alpha(w), 1.0f);
  EXPECT_TRUE(Shown(w));
}

TEST(HudDialog, AWindowWithoutAFadeGroupHidesAtOnceWithoutTheHideCallback) {
  HudWorld h;
  eng::GameObject* o = h.world.CreateObject("Bare");
  o->AddComponent<eng::ui::RectTransform>();
  auto* w = o->AddComponent<HUDWnd>();
  int hidden = 0;
  HUDMessage m = Message("提示", "无淡出", true);
  m.HideAction = [&] { ++hidden; };
  w->ShowWnd(m);
  EXPECT_TRUE(Shown(w));
  w->CloseWnd();
  EXPECT_FALSE(Shown(w));
  h.Frames(2);
  EXPECT_EQ(hidden, 0);
}

TEST(HudDialog, ShownAgainWhileFadingOrFromTheHideCallbackItStaysShown) {
  HudWorld h;
  int firstHidden = 0, secondHidden = 0;
  HUDMessage first = Message("提示", "第一条", true);
  first.HideAction = [&] { ++firstHidden; };
  HUDWnd* w = HUDMgr::ShowHUD(first);
  w->CloseWnd();
  h.Frames(5);
  HUDMessage second = Message("提示", "第二条", true);
  second.HideAction = [&] { ++secondHidden; };
  ASSERT_EQ(HUDMgr::ShowHUD(second), w);
  h.Frames(60);
  EXPECT_TRUE(Shown(w));
  EXPECT_FLOAT_EQ(Alpha(w), 1.0f);
  EXPECT_EQ(firstHidden + secondHidden, 0);

  // A hide callback that shows the next message in the same window.
  HUDMessage third = Message("提示", "第三条", true);
  second.HideAction = [&] {
    ++secondHidden;
    HUDMgr::ShowHUD(third);
  };
  ASSERT_EQ(HUDMgr::ShowHUD(second), w);
  w->CloseWnd();
  h.Frames(60);
  EXPECT_EQ(secondHidden, 1);
  EXPECT_TRUE(Shown(w));
  EXPECT_EQ(w->contentText->text, "第三条");
  EXPECT_FLOAT_EQ(Alpha(w), 1.0f);

  // A message that comes in the frame after the hide callback, before the window is hidden.
  bool thirdHidden = false;
  third.HideAction = [&] { thirdHidden = true; };
  ASSERT_EQ(HUDMgr::ShowHUD(third), w);
  w->CloseWnd();
  for (int i = 0; i < 60 && !thirdHidden; ++i) h.Frames(1);
  ASSERT_TRUE(Shown(w));
  ASSERT_EQ(HUDMgr::ShowHUD(Message("提示", "第四条", true)), w);
  h.Frames(3);
  EXPECT_TRUE(Shown(w));
}

TEST(HudDialog, ButtonsStartTheCloseThenRunTheirCallbacksOnce) {
  struct Case {
    const char* name;
    bool closeBtnEnable;
    eng::Ref<eng::ui::Button> HUDWnd::*button;
    const char* expected;  // calls in order
    bool closes;
  };
  const Case cases[] = {
      {"confirm", false, &HUDWnd::confirmBtn, "fading confirm", true},
      {"cancel", false, &HUDWnd::cancleBtn, "fading cancel", true},
      {"close", true, &HUDWnd::closeBtn, "", true},
      {"close, not pressable", false, &HUDWnd::closeBtn, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld h;
    std::string calls;
    HUDWnd* w = nullptr;
    HUDMessage m = Message("提示", "选一个", true);
    m.CloseBtnEnable = c.closeBtnEnable;
    auto note = [&](const char* what) {
      if (!calls.empty()) calls += ' ';
      calls += what;
    };
    m.ConfirmAction = [&] {
      if (w->isFading) note("fading");
      note("confirm");
    };
    m.CancelAction = [&] {
      if (w->isFading) note("fading");
      note("cancel");
    };
    w = HUDMgr::ShowHUD(m);
    ASSERT_NE(w, nullptr);
    eng::ui::Button* button = (w->*c.button).get();
    button->Press();
    h.Frames(2);
    button->Press();  // a second tap while the dialog fades does nothing
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(RunUntilHidden(h, w, 40), c.closes);
  }
}

/// Which copy of a chaining callback is running, and whether that copy was destroyed before it
/// returned (its captured message with it, while the dialog still reads that message).
struct RunningCallback {
  const void* witness = nullptr;
  bool destroyedWhileRunning = false;
} running;

/// Captured by a callback: each copy of the callback holds its own witness.
struct Witness {
  Witness() = default;
  Witness(const Witness&) {}
  Witness& operator=(const Witness&) = delete;
  ~Witness() {
    if (running.witness == this) running.destroyedWhileRunning = true;
  }
};

TEST(HudDialog, ACallbackThatShowsTheNextDialogUnderTheSameTitleShowsItWithItsOwnCallbacks) {
  struct Case {
    const char* name;
    std::function<void()> HUDMessage::*callback;
    /// Shows `first` in the title's window `w` and makes it run the callback.
    void (*fire)(HudWorld& h, HUDWnd* w, const HUDMessage& first);
  };
  const Case cases[] = {
      {"show", &HUDMessage::ShowAction,
       [](HudWorld&, HUDWnd*, const HUDMessage& first) { HUDMgr::ShowHUD(first); }},
      {"confirm", &HUDMessage::ConfirmAction,
       [](HudWorld&, HUDWnd* w, const HUDMessage& first) {
         HUDMgr::ShowHUD(first);
         w->confirmBtn->Press();
       }},
      {"cancel", &HUDMessage::CancelAction,
       [](HudWorld&, HUDWnd* w, const HUDMessage& first) {
         HUDMgr::ShowHUD(first);
         w->cancleBtn->Press();
       }},
      {"hide", &HUDMessage::HideAction,
       [](HudWorld& h, HUDWnd* w, const HUDMessage& first) {
         HUDMgr::ShowHUD(first);
         w->CloseWnd();
         h.Frames(30);  // the fade-out and its hide callback
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld h;
    running = {};
    std::string calls;
    HUDMessage next = Message("提示", "第二个", true);
    next.ConfirmAction = [&calls] { calls += "next confirm;"; };
    next.CancelAction = [&calls] { calls += "next cancel;"; };
    next.HideAction = [&calls] { calls += "next hide;"; };
    next.Scale = ui::Scale::Big;
    HUDMessage first = Message("提示", "第一个", true);
    first.*c.callback = [next, witness = Witness()] {
      running.witness = &witness;
      HUDMgr::ShowHUD(next);
      running.witness = nullptr;
    };
    HUDWnd* w = HUDMgr::ShowHUD(Message("提示", "准备", true));  // the window of the title
    ASSERT_NE(w, nullptr);
    h.Frames(2);
    c.fire(h, w, first);
    EXPECT_FALSE(running.destroyedWhileRunning) << "the running callback was replaced under it";
    h.Frames(2);
    ASSERT_TRUE(Shown(w));
    EXPECT_EQ(w->contentText->text, "第二个");
    EXPECT_FLOAT_EQ(w->transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(Alpha(w), 1.0f);
    // The window now runs the next dialog's callbacks, not the chaining one.
    w->cancleBtn->Press();
    ASSERT_TRUE(RunUntilHidden(h, w, 40));
    EXPECT_EQ(calls, "next cancel;next hide;");
  }
}

TEST(HudDialog, CloseEnableFalseKeepsItOpen) {
  HudWorld h;
  int confirmed = 0;
  HUDMessage notice = Message("提示", "请稍候");
  notice.CloseEnable = false;
  HUDWnd* w = HUDMgr::ShowHUD(notice);
  h.Frames(150);  // well past the self-close
  EXPECT_TRUE(Shown(w));
  EXPECT_FLOAT_EQ(Alpha(w), 1.0f);

  HUDMessage ask = Message("提示", "必须选择", true);
  ask.CloseEnable = false;
  ask.CloseBtnEnable = true;
  ask.ConfirmAction = [&] { ++confirmed; };
  ASSERT_EQ(HUDMgr::ShowHUD(ask), w);
  w->confirmBtn->Press();
  w->closeBtn->Press();
  w->CloseWnd();
  h.Frames(60);
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(Shown(w));
  EXPECT_FALSE(w->isFading);
}

TEST(HudDialog, ScaleDrawsHalfOneAndOneAndAHalfTimesTheTemplateSize) {
  HudWorld h;  // 540 x 960: half a pixel per canvas unit
  const struct {
    ui::Scale scale;
    float factor;
  } cases[] = {{ui::Scale::Small, 0.5f}, {ui::Scale::Middle, 1.0f}, {ui::Scale::Big, 1.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.scale));
    HUDMessage m = Message("提示", "大小", true);
    m.Scale = c.scale;
    HUDWnd* w = HUDMgr::ShowHUD(m);
    ASSERT_NE(w, nullptr);
    h.Frames(1);
    const eng::Vec2 templateSize =
        HUDMgr::hudWndTemplate->GetComponent<eng::ui::RectTransform>()->sizeDelta;
    const Box box = ScreenBox(w->gameObject());
    EXPECT_NEAR(box.width(), templateSize.x * 0.5f * c.factor, 0.5f);
    EXPECT_NEAR(box.height(), templateSize.y * 0.5f * c.factor, 0.5f);
    EXPECT_NEAR((box.x0 + box.x1) / 2, 270, 0.5f) << "centred";
    EXPECT_NEAR((box.y0 + box.y1) / 2, 480, 0.5f) << "centred";
  }
}

TEST(HudDialog, MissingTemplatesAreLoggedAndShowNothing) {
  const struct {
    const char* root;
    const char* error;
  } cases[] = {
      {SCOPESHOT_FIXTURES "/hud", "没有获取到 HUD 预制体"},       // no dialog template
      {SCOPESHOT_FIXTURES "/hud/bare", "没有获取到 HUD Parent"},  // a dialog, no placement root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    HudWorld h(c.root);
    eng::LogCapture log;
    EXPECT_EQ(HUDMgr::ShowHUD(Message("提示", "无")), nullptr);
    EXPECT_TRUE(log.Contains(c.error, eng::LogLevel::Error)) << log.Text();
    EXPECT_TRUE(h.world.FindObjectsOfType<HUDWnd>(true).empty());
  }
}

TEST(HudDialog, WindowsOutliveSceneChangesAndStartOverInANewWorld) {
  {
    HudWorld h;
    h.world.SetSceneList({{"A", "Fixtures/hud/Stage"}, {"B", "Fixtures/hud/Stage"}});
    ASSERT_TRUE(h.world.LoadSceneNow(0));
    HUDWnd* w = HUDMgr::ShowHUD(Message("提示", "换场景", true));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(h.world.LoadScene(1));
    h.Frames(2);
    ASSERT_TRUE(HUDMgr::hudParent);
    EXPECT_EQ(HUDMgr::hudParent->scene(), &h.world.persistentScene());
    EXPECT_EQ(HUDMgr::ShowHUD(Message("提示", "还在")), w);
    EXPECT_TRUE(Shown(w));
  }
  // The first World's windows and root are gone with it; a new World gets its own.
  HudWorld h;
  EXPECT_FALSE(HUDMgr::hudParent);
  HUDWnd* w = HUDMgr::ShowHUD(Message("提示", "新世界", true));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(&w->world(), &h.world);
  EXPECT_EQ(HUDMgr::hudParent->childCount(), 1);
  EXPECT_EQ(HUDMgr::promptQueue->size(), 1u);
  EXPECT_EQ(HUDMgr::PromptWndDict->size(), 1u);
}

// Capture ----------------------------------------------------------------------------------------

int PixelsNear(const eng::Image& img, const Box& b, eng::Color c, float tolerance = 0.08f) {
  return testsupport::CountPixelsNear(img, b, c, tolerance);
}
int WhitePixels(const eng::Image& img, const Box& b) {
  return PixelsNear(img, b, {1, 1, 1, 1}, 0.15f);
}
Box Inset(const Box& b, float by) {
  return {b.x0 + by, b.y0 + by, b.x1 - by, b.y1 - by};
}
bool Inside(const Box& b, int width, int height) {
  return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= static_cast<float>(width) &&
         b.y1 <= static_cast<float>(height);
}

TEST(HudCapture, DialogWithButtonsAndAToastAreReadableOnUprightAndSidewaysScreens) {
  const struct {
    int width, height;
    const char* file;
  } screens[] = {{540, 960, "hud_dialog_portrait.png"}, {960, 540, "hud_dialog_landscape.png"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.file);
    HudWorld h(SCOPESHOT_ASSETS, s.width, s.height);
    // A backdrop standing in for the level behind the dialog.
    const eng::Color skyColor{0.42f, 0.6f, 0.74f, 1};
    testsupport::MakeBackdrop(h.world, "Backdrop", skyColor);

    HUDMessage m("金币不足", "看一段视频即可领取 100 金币\n是否现在观看？");
    m.BtnShow = true;
    m.CloseBtnEnable = true;
    m.confirmVideo = true;
    m.ConfirmText = "领取";
    HUDWnd* w = HUDMgr::ShowHUD(m);
    ASSERT_NE(w, nullptr);
    ui::Toast* toast = ui::Toast::MakeToast({.text = "已领取 100 金币"});
    ASSERT_NE(toast, nullptr);
    // 0.4 s in: the toast has risen 20 units, a whole number of pixels (the software rasterizer
    // leaves seams on edges that lie on pixel centres).
    h.Frames(24);

    const std::string path = std::string(SCOPESHOT_CAPTURE_DIR) + "/" + s.file;
    h.services.renderer->CaptureScreenshot(path, 1);
    h.Frames(1);
    const eng::Image screen = eng::Image::ReadPng(path);
    ASSERT_EQ(screen.width, s.width);
    ASSERT_EQ(screen.height, s.height);
    // A sideways screen shows the upright game view between bars.
    const eng::Image img = testsupport::ViewPart(screen, h.services.renderer->viewRect());
    ASSERT_FALSE(img.empty());

    for (const eng::ui::Text* label :
         {w->titleText.get(), w->contentText.get(), w->confirmText.get(), w->cancelText.get(),
          toast->toastText.get()})
      EXPECT_EQ(label->missingGlyphs(), 0) << label->text;
    const eng::GameObject* wnd = w->gameObject();
    const Box panel = ScreenBox(wnd);
    const Box toastBox = ScreenBox(toast->gameObject());
    EXPECT_TRUE(Inside(panel, s.width, s.height));
    EXPECT_TRUE(Inside(toastBox, s.width, s.height));
    EXPECT_LT(toastBox.y1, panel.y0) << "the toast sits below the dialog";
    // Big still fits the short side.
    EXPECT_LE(panel.height() * 1.5f, static_cast<float>(std::min(s.width, s.height)));
    EXPECT_LE(panel.width() * 1.5f, static_cast<float>(std::min(s.width, s.height)));

    const Box titleBar = ScreenBox(wnd->Find("TitleBar"));
    const Box confirm = ScreenBox(wnd->Find("ConfirmBtn"));
    const Box cancel = ScreenBox(wnd->Find("CancelBtn"));
    const Box video = ScreenBox(wnd->Find("ConfirmBtn/Video"));
    const Box content = ScreenBox(wnd->Find("Content"));
    EXPECT_GT(PixelsNear(img, Inset(titleBar, 3), {0.2f, 0.55f, 0.85f, 1}), titleBar.width() * 2)
        << "title bar";
    EXPECT_GT(WhitePixels(img, ScreenBox(wnd->Find("TitleBar/Title"))), 40) << "title";
    EXPECT_GT(PixelsNear(img, Inset(confirm, 3), {0.95f, 0.6f, 0.1f, 1}), confirm.width() * 10)
        << "confirm";
    EXPECT_GT(PixelsNear(img, Inset(cancel, 3), {0.32f, 0.36f, 0.43f, 1}), cancel.width() * 10)
        << "cancel";
    EXPECT_GT(WhitePixels(img, video), video.width() * video.height() / 5) << "video icon";
    EXPECT_GT(PixelsNear(img, content, {0.92f, 0.94f, 0.97f, 1}, 0.2f), 100) << "content text";
    EXPECT_GT(WhitePixels(img, toastBox), 60) << "toast label";
    EXPECT_GT(PixelsNear(img, Inset(toastBox, 2),
                         {0.06f * 0.82f + skyColor.r * 0.18f, 0.07f * 0.82f + skyColor.g * 0.18f,
                          0.09f * 0.82f + skyColor.b * 0.18f, 1}),
              toastBox.width() * 10)
        << "toast bar";
    EXPECT_GT(PixelsNear(img, {0, 0, 20, 20}, skyColor), 350) << "backdrop around";
  }
}

TEST(HudCapture, NothingBehindADialogShowsThrough) {
  HudWorld h(SCOPESHOT_ASSETS, 540, 960);
  eng::GameObject* behind = testsupport::MakeBackdrop(h.world, "Behind", {0, 0, 0, 1});
  auto* fill = behind->Find("Fill")->GetComponent<eng::ui::Image>();
  HUDMessage m("提示", "看一段视频即可领取 100 金币");
  m.BtnShow = true;
  HUDWnd* w = HUDMgr::ShowHUD(m);
  ASSERT_NE(w, nullptr);
  eng::Image pictures[2];
  for (int i = 0; i < 2; ++i) {
    fill->color = i == 0 ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1};
    const std::string path =
        std::string(SCOPESHOT_CAPTURE_DIR) + "/hud_dialog_cover_" + std::to_string(i) + ".png";
    h.Frames(1);
    h.services.renderer->CaptureScreenshot(path, 1);
    h.Frames(1);
    pictures[i] = eng::Image::ReadPng(path);
    ASSERT_EQ(pictures[i].width, 540);
  }
  const Box panel = ScreenBox(w->gameObject());
  EXPECT_LE(testsupport::MaxDifference(pictures[0], pictures[1], Inset(panel, 2)), 2.0f / 255.0f);
  EXPECT_GT(testsupport::MaxDifference(pictures[0], pictures[1], {0, 0, 20, 20}), 0.9f)
      << "the backdrop shows around";
}

}  // namespace

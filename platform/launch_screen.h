#pragma once
/// The launch screen of the start-up scene (`UIComponent`, on the entry's child "Canvas") and
/// the scene loader that keeps its advice page up while a scene loads (`SceneComponent`, on
/// "SceneMgr").
///
/// `OnShow` (called once by the entry at its first frame) fills the advice page (rights-holder
/// and registration lines, the age icon), writes "IsAgree" = 1 and, unless the server kind is
/// "dev_server", shows the channel's variant of the page and drives its start chain through
/// the channel components; each step waits for the native reply with code 1. The chain and the
/// pages of each channel are its row of the channel table (platform/channels.h):
///
/// | channel            | chain                                                         |
/// |--------------------|---------------------------------------------------------------|
/// | OPPO 1, VIVO 2     | advert SDK x01 -> splash x06 (no reply) + game centre x02     |
/// |                    | -> menu                                                       |
/// | Huawei 3           | 301 -> 302 -> login 307 -> splash 306 + menu; a failed login  |
/// |                    | shows the login page ("BtnEnter" retries, "BtnExit" quits)    |
/// | Ohayoo 4, XiaoMi 5 | x01 -> x02 -> menu                                            |
/// | any other          | nothing starts and the screen stays (one warning says so)     |
///
/// "menu" is `gameIn` `delay` seconds (game time) later: scene 1 through `GameEntry::Scene`.
/// With "dev_server" the chain is skipped and the menu follows `delay` seconds after `OnShow`.
///
/// Failures never end the run: a reference or child that is missing is logged and its step
/// skipped; a code other than 1 ends the chain where it is (logged by the step's line).
/// `gameIn` runs once per screen, however many replies arrive. The screen belongs to the scene
/// it opened in: when that scene is replaced before `gameIn` by a load that is not the scene
/// loader's (the run went on without the screen), it closes its advice and agreement pages and
/// never loads the menu; the chain's messages still go, and a failed Huawei login still shows
/// the login page.

#include <cstddef>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "platform/start_up_data.h"

namespace eng {
class Routine;
namespace ui {
class Button;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace eng

struct Channel;
enum class StartStep : unsigned char;

class UIComponent : public eng::Component {
  ENGINE_COMPONENT(UIComponent, eng::Component)

 public:
  /// Source of the advice-page values; "广告参数SO" when unset.
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;
  /// The SDK root object, which the scene loader keeps across scene loads.
  eng::Ref<eng::GameObject> mysdk;
  /// Advice page; children 0 (general), 1 (VIVO), 2 (Huawei) are its variants, and the
  /// channels' pictures are its children "oppoImage", "vivoImage", "hwImage", "ohayooImage",
  /// "xiaomiImage".
  eng::Ref<eng::GameObject> pag_Advise;
  /// User-agreement page.
  eng::Ref<eng::GameObject> pag_Protocol;
  /// Huawei login page with the buttons "BtnEnter" and "BtnExit" somewhere below it.
  eng::Ref<eng::GameObject> pag_hwlogin;
  eng::Ref<eng::ui::Button> btn_close;
  /// Row of agreement buttons.
  eng::Ref<eng::GameObject> pag_btn;
  eng::Ref<eng::ui::RectTransform> rt_mask;
  /// Scrolling content of the agreement; its object holds "oppopro", "vivopro", "huaweipro",
  /// "ohayoopro" and "xiaomipro".
  eng::Ref<eng::ui::RectTransform> rt_content;
  /// General agreement text with the placeholders "@Pararm1" (company) and "@Pararm2" (QQ).
  eng::Ref<eng::ui::Text> text_protocol;
  /// Rights-holder and registration lines and the age rating, from the data at creation.
  std::string comp;
  std::string versionNum;
  QVN::ADFrame::Age ageIndex = QVN::ADFrame::Age::Age_8;
  /// Shows `comp`; its first child shows `versionNum`.
  eng::Ref<eng::ui::Text> adviseComp;
  /// Set by `OnShow` to the text of `adviseComp`'s first child.
  eng::Ref<eng::ui::Text> adviseNUM;
  /// Its children are the age icons 8+, 12+, 16+.
  eng::Ref<eng::GameObject> age;
  /// Seconds of game time between the end of the chain and `gameIn`.
  float delay = 3.0f;

  void OnShow();
  /// Shows the channel's picture and agreement text (and hides the general one).
  void initoffcial();
  void OnClickBtnClose();
  /// Quits the game.
  void OnClickBtnNO();
  void PlatformADinitCallBack(int code);
  void PlatformGameCenterinitCallBack(int code);
  void PlatformHWloginCallBack(int code);
  /// Loads scene 1 through the scene loader; once per screen.
  void gameIn();

  /// True once `gameIn` has started the menu's load.
  bool entered() const { return entered_; }
  /// True once the screen closed because its scene was left without it.
  bool closed() const { return closed_; }

  void Awake() override;
  void Update() override;

 private:
  // The steps of OnShow, in its order.
  /// The rights-holder line and, on its first child, the registration line.
  void ShowAdviceLines();
  /// Only the age icon of `ageIndex`.
  void ShowAgeIcon();
  /// "IsAgree" = 1.
  void WriteAgreed();
  /// The channel's variant of the advice page in place of the general one.
  void ShowChannelVariant(const Channel* channel);
  /// The login page's buttons, on a channel that has it: "BtnExit" quits, "BtnEnter" hides the
  /// page and logs in again.
  void WireLoginPage(const Channel* channel);
  /// The reported company and QQ in the agreement text.
  void FillAgreement();
  void WireCloseButton();
  /// Hides the agreement page and its buttons and sets the agreement mask's offset.
  void HideAgreementPages();
  /// The channel's start chain from its first step, or the warning that it has none.
  void StartChain(const Channel* channel);

  /// Sends the chain's steps from `from` on: a splash request and on, a request and wait for
  /// its reply; past the last step, `gameIn` is scheduled. A channel without its component in
  /// the registry sends nothing (one error) and still reaches the menu past the last step.
  void RunChain(const Channel& channel, size_t from);
  /// Goes on after `step` in the reported channel's chain; nothing on a channel without it.
  void ContinueAfter(StartStep step);
  /// `gameIn` after `delay` seconds, unless it is already due or has run.
  void ScheduleGameIn();
  /// The chain's login step again (the login page's "BtnEnter"), answered to
  /// PlatformHWloginCallBack.
  void Login();
  /// Logs "UIComponent: no <what>" as an error and returns false when `present` is false.
  static bool Have(bool present, const char* what);

  int openedIn_ = 0;
  bool shown_ = false;
  bool gameInDue_ = false;
  bool entered_ = false;
  bool closed_ = false;
};

class SceneComponent : public eng::Component {
  ENGINE_COMPONENT(SceneComponent, eng::Component)

 public:
  std::string sceneName;
  int sceneID = 1;
  /// True: load by `sceneID`; false: by `sceneName`.
  bool IsID = true;

  /// Shows the launch screen's advice page and loads the scene in the background behind it;
  /// returns at once. The page goes in the first frame that finds the load complete.
  void LoadSceneAsync(int index);
  void LoadSceneAsync(const std::string& name);
  /// Loads started so far.
  int loadsStarted() const { return loadsStarted_; }

 private:
  void Begin();
  /// Keeps the SDK root across the load, loads, waits for the end, hides the advice page.
  eng::Routine LoadingScreen();

  int loadsStarted_ = 0;
};

/*
 * Drives the start-up screen from opening to loading the menu, and holds the scene loader that it
 * hands over to. OnShow fills and wires the pages, then either schedules the entry into the game
 * directly, on the development server, or walks the channel's start chain. The chain stops at each
 * step that needs a reply and resumes from that reply's callback; at its end a delayed gameIn asks
 * the loader for scene 1. The flags shown_, gameInDue_, entered_ and closed_ are shared by these
 * paths and keep a repeated call from opening the screen or entering the game twice.
 */
#include "platform/launch_screen.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/routines/delayed_calls.h"
#include "engine/routines/routines.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "platform/channel_sdk.h"
#include "platform/channels.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"

ENGINE_REGISTER(UIComponent)
void UIComponent::Reflect(eng::TypeBuilder<UIComponent>& t) {
  // These names are used as strings elsewhere: ScheduleGameIn and Update refer to "gameIn", so
  // renaming it here alone would break the delayed entry.
  t.Field("startAllData", &UIComponent::startAllData)
      .Field("mysdk", &UIComponent::mysdk)
      .Field("pag_Advise", &UIComponent::pag_Advise)
      .Field("pag_Protocol", &UIComponent::pag_Protocol)
      .Field("pag_hwlogin", &UIComponent::pag_hwlogin)
      .Field("btn_close", &UIComponent::btn_close)
      .Field("pag_btn", &UIComponent::pag_btn)
      .Field("rt_mask", &UIComponent::rt_mask)
      .Field("rt_content", &UIComponent::rt_content)
      .Field("text_protocol", &UIComponent::text_protocol)
      .Field("comp", &UIComponent::comp)
      .Field("versionNum", &UIComponent::versionNum)
      .Field("adviseComp", &UIComponent::adviseComp)
      .Field("adviseNUM", &UIComponent::adviseNUM)
      .Field("ageIndex", &UIComponent::ageIndex)
      .Field("age", &UIComponent::age)
      .Field("delay", &UIComponent::delay)
      .Method("OnShow", &UIComponent::OnShow)
      .Method("initoffcial", &UIComponent::initoffcial)
      .Method("OnClickBtnClose", &UIComponent::OnClickBtnClose)
      .Method("OnClickBtnNO", &UIComponent::OnClickBtnNO)
      .Method("PlatformADinitCallBack", &UIComponent::PlatformADinitCallBack)
      .Method("PlatformGameCenterinitCallBack", &UIComponent::PlatformGameCenterinitCallBack)
      .Method("PlatformHWloginCallBack", &UIComponent::PlatformHWloginCallBack)
      .Method("gameIn", &UIComponent::gameIn);
}

ENGINE_REGISTER(SceneComponent)
void SceneComponent::Reflect(eng::TypeBuilder<SceneComponent>& t) {
  t.Field("sceneName", &SceneComponent::sceneName)
      .Field("sceneID", &SceneComponent::sceneID)
      .Field("IsID", &SceneComponent::IsID);
  // Begin starts the routine by this name, so the two strings must stay equal.
  eng::RoutineOperation(t, "LoadingScreen", &SceneComponent::LoadingScreen);
}

namespace {

using QVN::ADFrame::StartAllData;
using QVN::ADFrame::StartUpDataSource;

// Ignores a null object without a log entry, unlike the steps guarded by Have.
void SetActive(eng::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

/// The first object named `name` below `root` (depth first), or nullptr.
eng::GameObject* FindBelow(eng::GameObject* root, std::string_view name) {
  for (int i = 0; i < root->childCount(); ++i) {
    eng::GameObject* c = root->GetChild(i);
    // An object already marked for destruction can still be in the child list; it is skipped
    // together with everything below it.
    if (c->doomed()) continue;
    if (c->name() == name) return c;
    if (eng::GameObject* deeper = FindBelow(c, name)) return deeper;
  }
  return nullptr;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again, which would never end. `from` must not be empty, because an
  // empty string matches at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

/// A result callback that calls `fn` on `screen`; it reads as empty once the screen is gone.
SDKCallback Step(UIComponent* screen, void (UIComponent::*fn)(int)) {
  return SDKCallback(screen, [screen, fn](int code) { (screen->*fn)(code); });
}

/// The request of a chain step that waits for a reply, and the screen's step for the reply.
std::pair<SDKRequest, void (UIComponent::*)(int)> RequestOf(StartStep step) {
  switch (step) {
    case StartStep::GameCenter:
      return {SDKRequest::GameCenterInit, &UIComponent::PlatformGameCenterinitCallBack};
    case StartStep::Login:
      return {SDKRequest::Login, &UIComponent::PlatformHWloginCallBack};
    case StartStep::ADInit:
    default:  // the splash and End wait for no reply and are never asked for
      return {SDKRequest::ADInit, &UIComponent::PlatformADinitCallBack};
  }
}

/// Where `step` is in the channel's chain, if it has it.
std::optional<size_t> IndexOf(const Channel& channel, StartStep step) {
  // Returns the first match, so a step that waits for a reply may stand only once in a chain: the
  // reply to a second one would resume behind the first and ask for the second again.
  for (size_t i = 0; i < Channel::kChainSteps && channel.chain[i] != StartStep::End; ++i)
    if (channel.chain[i] == step) return i;
  return std::nullopt;
}

constexpr const char* kNoChannel =
    "UIComponent: no channel component for this channel in the entry registry";

}  // namespace

// Returns its argument so that it can close a condition. Callers test first whether the step is
// wanted at all, which keeps a page the channel does not use from being reported as missing.
bool UIComponent::Have(bool present, const char* what) {
  if (!present) eng::log::Error(std::string("UIComponent: no ") + what + "; that step is skipped");
  return present;
}

// Creation ------------------------------------------------------------------------------------

void UIComponent::Awake() {
  // Only stores the values; OnShow puts them on the page later. Without a source or a record the
  // fields keep what they had, and an empty comp then hides the advice text.
  const StartUpDataSource* source = QVN::ADFrame::StartUpDataOf(world(), startAllData);
  if (!source) return;
  const StartAllData* data = source->FirstStartAllData();
  if (!data) {
    eng::log::Error(
        "UIComponent: the start-up data asset has no record; the advice page stays empty");
    return;
  }
  comp = data->company;
  versionNum = data->accession;
  ageIndex = data->age;
}

// Opening -------------------------------------------------------------------------------------

void UIComponent::OnShow() {
  if (shown_) {
    eng::log::Warning("UIComponent: OnShow called again; the launch screen opens once");
    return;
  }
  shown_ = true;
  // Update compares the active scene with this index to notice that the start-up scene was left.
  openedIn_ = world().activeScene().buildIndex();

  ShowAdviceLines();
  ShowAgeIcon();
  WriteAgreed();
  // The development server needs no native replies, so the chain, the channel pages and the button
  // wiring are all passed over and only the delay remains.
  if (PlatformMessage::mServertype == PlatformMessage::SERVER_DEV) {
    SetActive(pag_Protocol.get(), false);
    ScheduleGameIn();
    return;
  }
  // May be null. The steps that take the channel check for that themselves, and StartChain logs
  // it.
  const Channel* channel = Channel::Current();
  ShowChannelVariant(channel);
  WireLoginPage(channel);
  FillAgreement();
  WireCloseButton();
  HideAgreementPages();
  StartChain(channel);
  initoffcial();
}

void UIComponent::ShowAdviceLines() {
  // The rights-holder and registration lines.
  if (comp.empty()) {
    if (Have(adviseComp.get(), "adviseComp")) adviseComp->gameObject()->SetActive(false);
    return;
  }
  if (!Have(adviseComp.get(), "adviseComp")) return;
  adviseComp->SetText(comp);
  eng::GameObject* holder = adviseComp->gameObject();
  // The registration number has no object of its own to look up: it is the text on the first child
  // of adviseComp, and adviseNUM is pointed at it here.
  eng::GameObject* line = holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
  eng::ui::Text* number = line ? line->GetComponent<eng::ui::Text>() : nullptr;
  if (Have(number, "text on the first child of adviseComp")) {
    adviseNUM = number;
    number->SetText(versionNum);
  }
}

void UIComponent::ShowAgeIcon() {
  if (!Have(age.get(), "age")) return;
  // The child index is the age value, so with three children and ageIndex 1 only the second icon
  // is on. A value beyond the last child turns all of them off.
  for (int i = 0; i < age->childCount(); ++i)
    age->GetChild(i)->SetActive(i == static_cast<int>(ageIndex));
}

void UIComponent::WriteAgreed() {
  if (eng::Prefs* prefs = world().service<eng::Prefs>())
    prefs->SetInt("IsAgree", 1);
  else
    eng::log::Error("UIComponent: no preferences store; \"IsAgree\" is not written");
}

void UIComponent::ShowChannelVariant(const Channel* channel) {
  if (!channel || channel->pages.adviceVariant == 0 || !Have(pag_Advise.get(), "pag_Advise"))
    return;
  // Variant 0 means the page stays as it is. Variant 2 needs at least three children: child 0 goes
  // off and child 2 on. If the variant is missing, child 0 is left untouched.
  const int variant = channel->pages.adviceVariant;
  eng::GameObject* page = pag_Advise.get();
  if (page->childCount() > variant) {
    page->GetChild(0)->SetActive(false);
    page->GetChild(variant)->SetActive(true);
  } else {
    eng::log::Error("UIComponent: pag_Advise has no variant " + std::to_string(variant));
  }
}

void UIComponent::WireLoginPage(const Channel* channel) {
  if (!channel || !channel->pages.loginPage || !Have(pag_hwlogin.get(), "pag_hwlogin")) return;
  // The buttons may sit at any depth below the page. Each is checked separately, so one that is
  // missing does not keep the other from being wired.
  eng::GameObject* exitObject = FindBelow(pag_hwlogin.get(), "BtnExit");
  eng::GameObject* enterObject = FindBelow(pag_hwlogin.get(), "BtnEnter");
  auto* exitButton = exitObject ? exitObject->GetComponent<eng::ui::Button>() : nullptr;
  auto* enterButton = enterObject ? enterObject->GetComponent<eng::ui::Button>() : nullptr;
  if (Have(exitButton, "button \"BtnExit\" on pag_hwlogin"))
    exitButton->onClick.AddListener(eng::Ref<eng::Component>(this), [this] { OnClickBtnNO(); });
  if (Have(enterButton, "button \"BtnEnter\" on pag_hwlogin"))
    enterButton->onClick.AddListener(eng::Ref<eng::Component>(this), [this] {
      // Together with PlatformHWloginCallBack this forms the retry loop: the page hides, login is
      // requested again, and a failed reply shows the page once more.
      SetActive(pag_hwlogin.get(), false);
      Login();
    });
}

void UIComponent::FillAgreement() {
  if (!Have(text_protocol.get(), "text_protocol")) return;
  if (!PlatformMessage::mCompany || !PlatformMessage::mQQ)
    eng::log::Warning(
        "UIComponent: the native part reported no company or QQ; the agreement leaves them out");
  // Works on a copy and sets the text once. An unreported value is replaced by an empty string, so
  // the placeholder does not stay visible.
  std::string text = text_protocol->text;
  ReplaceAll(text, "@Pararm1", PlatformMessage::mCompany.value_or(""));
  ReplaceAll(text, "@Pararm2", PlatformMessage::mQQ.value_or(""));
  text_protocol->SetText(text);
}

void UIComponent::WireCloseButton() {
  if (!Have(btn_close.get(), "btn_close")) return;
  btn_close->onClick.AddListener(eng::Ref<eng::Component>(this), [this] { OnClickBtnClose(); });
  btn_close->gameObject()->SetActive(true);
}

void UIComponent::HideAgreementPages() {
  SetActive(pag_Protocol.get(), false);
  SetActive(pag_btn.get(), false);
  if (Have(rt_mask.get(), "rt_mask")) rt_mask->SetOffsetMin({20, 10});
}

void UIComponent::StartChain(const Channel* channel) {
  if (!channel || !channel->hasChain()) {
    eng::log::Warning("UIComponent: channel " + std::to_string(PlatformMessage::mChannel) +
                      " has no start chain; the start-up screen stays and the menu is not loaded");
    return;
  }
  RunChain(*channel, 0);
}

// Does nothing for a channel without a picture. With one, the picture takes the place of the
// agreement text; the channel's agreement object is optional and handled separately.
void UIComponent::initoffcial() {
  const Channel* channel = Channel::Current();
  if (!channel || !channel->pages.picture) return;
  const char* picture = channel->pages.picture;
  const char* agreement = channel->pages.agreement;
  if (Have(text_protocol.get(), "text_protocol")) text_protocol->gameObject()->SetActive(false);
  if (Have(pag_Advise.get(), "pag_Advise")) {
    eng::GameObject* p = pag_Advise->Find(picture);
    if (p)
      p->SetActive(true);
    else
      eng::log::Error(std::string("UIComponent: no picture \"") + picture + "\" on pag_Advise");
  }
  if (agreement && Have(rt_content.get(), "rt_content")) {
    eng::GameObject* a = rt_content->gameObject()->Find(agreement);
    if (a)
      a->SetActive(true);
    else
      eng::log::Error(std::string("UIComponent: no agreement \"") + agreement + "\" in rt_content");
  }
}

// The start chain -----------------------------------------------------------------------------

void UIComponent::RunChain(const Channel& channel, size_t from) {
  // `from` may equal the chain's length, after a reply to the step in the last slot. The span is
  // then empty and the code goes straight on to ScheduleGameIn.
  const std::span<const StartStep> steps = std::span(channel.chain).subspan(from);
  ChannelSDKComponent* component = nullptr;
  // The component is looked up only when a step is left to run, so reaching the end does not log a
  // missing one.
  if (!steps.empty() && steps.front() != StartStep::End) {
    component = channel.component();
    if (!component) eng::log::Error(kNoChannel);
  }
  // For a chain of ADInit, Splash, End the first walk sends the ADInit request and returns. Reply
  // code 1 resumes at index 1, which sends the splash without waiting, meets End and schedules
  // gameIn.
  for (const StartStep step : steps) {
    if (step == StartStep::End) break;
    if (step == StartStep::Splash) {
      if (component) component->Common(ChannelSDKComponent::EVENT_ADKAIPING, "");
      continue;
    }
    // A request: the chain goes on from its reply.
    if (component) {
      const auto [kind, answer] = RequestOf(step);
      component->Request(kind, std::nullopt, Step(this, answer));
    }
    // Ends this walk with or without a component. Without one no request was sent, so no reply
    // carries the chain on to ScheduleGameIn.
    return;
  }
  ScheduleGameIn();
}

void UIComponent::ContinueAfter(StartStep step) {
  // The channel is read anew for each reply. If its chain does not contain the step, the reply has
  // no effect.
  const Channel* channel = Channel::Current();
  if (const std::optional<size_t> at = channel ? IndexOf(*channel, step) : std::nullopt)
    RunChain(*channel, *at + 1);
}

void UIComponent::PlatformADinitCallBack(int code) {
  eng::log::Info("安卓传来信息 广告 : " + std::to_string(code));
  // Only code 1 continues. With any other code the chain stays at this step, and nothing here asks
  // again.
  if (code == 1) ContinueAfter(StartStep::ADInit);
}

void UIComponent::PlatformGameCenterinitCallBack(int code) {
  eng::log::Info("安卓传来信息 游戏中心 : " + std::to_string(code));
  if (code == 1) ContinueAfter(StartStep::GameCenter);
}

// Starts at the login step itself, not behind it as ContinueAfter does, so the request is sent
// again. A channel without a login step is left alone.
void UIComponent::Login() {
  const Channel* channel = Channel::Current();
  if (const std::optional<size_t> at = channel ? IndexOf(*channel, StartStep::Login) : std::nullopt)
    RunChain(*channel, *at);
}

void UIComponent::PlatformHWloginCallBack(int code) {
  eng::log::Info("安卓传来信息 登录 : " + std::to_string(code));
  // Any code but 1 brings up the login page, whose buttons lead to another attempt or to quitting.
  if (code != 1) {
    if (Have(pag_hwlogin.get(), "pag_hwlogin")) pag_hwlogin->SetActive(true);
    return;
  }
  ContinueAfter(StartStep::Login);
}

void UIComponent::ScheduleGameIn() {
  // Covers a chain that reaches its end twice within the delay: the second time finds gameInDue_
  // set and adds no second call.
  if (gameInDue_ || entered_ || closed_) return;
  gameInDue_ = eng::CallLater(this, "gameIn", delay);
}

void UIComponent::gameIn() {
  // Cleared first because the delayed call is now used up, so Update has nothing left to cancel.
  gameInDue_ = false;
  if (entered_ || closed_) {
    eng::log::Info("UIComponent: the game is entered once; this gameIn does nothing");
    return;
  }
  // Set before the load starts, so another gameIn during the load cannot start a second one. It
  // also stays set when there is no loader.
  entered_ = true;
  if (SceneComponent* loader = GameEntry::Scene.get())
    loader->LoadSceneAsync(1);
  else
    eng::log::Error("UIComponent: no scene loader (GameEntry.Scene); the menu is not loaded");
}

void UIComponent::Update() {
  // Looks for a scene change made by something other than this screen, between its opening and its
  // entry into the game.
  if (!shown_ || entered_ || closed_ || world().activeScene().buildIndex() == openedIn_) return;
  // Once the loader has started a load, the advice page is its to show and hide, so the screen
  // does not close itself.
  if (const SceneComponent* loader = GameEntry::Scene.get(); loader && loader->loadsStarted() > 0)
    return;
  closed_ = true;
  // closed_ alone would keep gameIn from loading the menu; cancelling also spares the pointless
  // call.
  if (gameInDue_) eng::CancelCalls(this, "gameIn");
  gameInDue_ = false;
  SetActive(pag_Advise.get(), false);
  SetActive(pag_Protocol.get(), false);
  eng::log::Info(
      "UIComponent: the start-up scene was left before the launch screen entered the game; "
      "its pages close and it does not load the menu");
}

// Buttons -------------------------------------------------------------------------------------

void UIComponent::OnClickBtnClose() {
  SetActive(pag_Protocol.get(), false);
  // Moves the content back to its origin, so the agreement does not reopen where it was last
  // scrolled to.
  if (Have(rt_content.get(), "rt_content")) rt_content->SetAnchoredPosition({0, 0});
}

void UIComponent::OnClickBtnNO() {
  eng::log::Info("UIComponent: quit");
  world().RequestQuit();
}

// Scene loader --------------------------------------------------------------------------------

void SceneComponent::LoadSceneAsync(int index) {
  // The routine is started by name without arguments, so the target travels in fields: IsID tells
  // it whether to read sceneID or sceneName. They must be set before Begin.
  IsID = true;
  sceneID = index;
  Begin();
}

void SceneComponent::LoadSceneAsync(const std::string& name) {
  IsID = false;
  sceneName = name;
  Begin();
}

void SceneComponent::Begin() {
  UIComponent* ui = GameEntry::UI.get();
  if (ui && ui->pag_Advise)
    ui->pag_Advise->SetActive(true);
  else
    eng::log::Error(
        "SceneComponent: no advice page (GameEntry.UI.pag_Advise) to show while loading");
  // Counts loads begun, whether or not they succeed, and is raised before the routine starts.
  // UIComponent::Update relies on it to tell the loader's own scene change from a foreign one.
  ++loadsStarted_;
  eng::StartRoutine(this, "LoadingScreen");
}

eng::Routine SceneComponent::LoadingScreen() {
  // The SDK root must be marked before the load is requested, or its objects would go with the old
  // scene.
  const UIComponent* ui = GameEntry::UI.get();
  if (eng::GameObject* sdk = ui ? ui->mysdk.get() : nullptr)
    world().DontDestroyOnLoad(sdk);
  else
    eng::log::Error("SceneComponent: no SDK root (GameEntry.UI.mysdk) to keep across the load");
  std::shared_ptr<eng::SceneLoadOperation> op =
      IsID ? world().LoadSceneAsync(sceneID) : world().LoadSceneAsync(sceneName);
  // No operation means there is nothing to wait for, and the routine goes straight on to hiding
  // the page.
  if (op) {
    co_await op;
    if (op->failed) eng::log::Error("SceneComponent: the scene could not be loaded");
  }
  // The engine has logged an unknown scene; the page goes either way, the load being over.
  ui = GameEntry::UI.get();
  // Uses the reference fetched after the wait, because the component seen before it may have been
  // destroyed during the load.
  if (ui && ui->pag_Advise) ui->pag_Advise->SetActive(false);
}

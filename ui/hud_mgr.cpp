#include "ui/hud_mgr.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/routines/delayed_calls.h"

namespace ui {

namespace {
constexpr const char* kWndTemplatePath = "UI/Wnd/HUDWnd";
constexpr const char* kParentTemplatePath = "UI/Wnd/HUDParent";
/// A dialog without buttons closes itself this long after it is shown (game seconds).
constexpr double kSelfCloseSeconds = 1.5;
constexpr const char* kFadeRoutine = "OnHideAnimation";

[[maybe_unused]] const bool kScaleNames = eng::RegisterEnum<Scale>(
    "Scale", {{"Small", Scale::Small}, {"Middle", Scale::Middle}, {"Big", Scale::Big}});

void SetShown(const eng::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
void SetLabel(eng::ui::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}
/// Runs a copy of `action`: a callback may show the next message in this window, which replaces
/// the window's callbacks (and with them whatever the running one captured) while it runs.
void RunCopy(const std::function<void()>& action) {
  if (!action) return;
  const std::function<void()> running = action;
  running();
}
}  // namespace

// HUDMessage -------------------------------------------------------------------------------------

HUDMessage::HUDMessage(std::string _title, std::string _content)
    : Title(std::move(_title)), Content(std::move(_content)) {}

// HUDWnd -----------------------------------------------------------------------------------------

ENGINE_REGISTER(HUDWnd)
void HUDWnd::Reflect(eng::TypeBuilder<HUDWnd>& t) {
  t.Field("fadeSpeed", &HUDWnd::fadeSpeed)
      .Field("titleText", &HUDWnd::titleText)
      .Field("contentText", &HUDWnd::contentText)
      .Field("confirmText", &HUDWnd::confirmText)
      .Field("cancelText", &HUDWnd::cancelText)
      .Field("closeBtn", &HUDWnd::closeBtn)
      .Field("confirmBtn", &HUDWnd::confirmBtn)
      .Field("cancleBtn", &HUDWnd::cancleBtn)
      .Field("videoImg", &HUDWnd::videoImg)
      .Field("scale", &HUDWnd::scale)
      .Field("closeEnable", &HUDWnd::closeEnable)
      .Method("CloseWnd", &HUDWnd::CloseWnd);
  eng::RoutineOperation(t, kFadeRoutine, &HUDWnd::OnHideAnimation);
}

void HUDWnd::Awake() {
  thisGroup = GetComponent<eng::ui::CanvasGroup>();
  const eng::Ref<eng::Component> self(this);
  if (closeBtn) closeBtn->onClick.AddListener(self, [this] { CloseWnd(); });
  if (confirmBtn)
    confirmBtn->onClick.AddListener(self, [this] {
      CloseWnd();
      RunCopy(confirmAction);
    });
  if (cancleBtn)
    cancleBtn->onClick.AddListener(self, [this] {
      CloseWnd();
      RunCopy(cancelAction);
    });
}

eng::ui::CanvasGroup* HUDWnd::ThisGroup() {
  if (!thisGroup) thisGroup = GetComponent<eng::ui::CanvasGroup>();
  return thisGroup.get();
}

void HUDWnd::ShowWnd(const HUDMessage& _hudMessage) {
  SetLabel(titleText.get(), _hudMessage.Title);
  SetLabel(contentText.get(), _hudMessage.Content);
  SetLabel(confirmText.get(), _hudMessage.ConfirmText);
  SetLabel(cancelText.get(), _hudMessage.CancelText);

  SetShown(closeBtn.get(), _hudMessage.BtnShow);
  SetShown(confirmBtn.get(), _hudMessage.BtnShow);
  SetShown(cancleBtn.get(), _hudMessage.BtnShow);
  if (closeBtn) closeBtn->SetInteractable(_hudMessage.CloseBtnEnable);
  SetShown(videoImg.get(), _hudMessage.confirmVideo);

  showAction = _hudMessage.ShowAction;
  confirmAction = _hudMessage.ConfirmAction;
  cancelAction = _hudMessage.CancelAction;
  hideAction = _hudMessage.HideAction;
  scale = _hudMessage.Scale;
  closeEnable = _hudMessage.CloseEnable;

  // A window shown again while it fades out (or in the frame between its hide callback and
  // its deactivation) stays shown; the earlier message's hide callback was replaced above.
  eng::StopRoutine(this, kFadeRoutine);
  isFading = false;

  gameObject()->SetAsLastSibling();
  transform().SetLocalScale(eng::Vec3(static_cast<float>(scale) * 0.5f));
  if (eng::ui::CanvasGroup* group = ThisGroup()) {
    group->SetAlpha(1.0f);
    group->interactable = true;
  }
  gameObject()->SetActive(true);
  RunCopy(showAction);

  if (!_hudMessage.BtnShow) eng::CallLater(this, "CloseWnd", kSelfCloseSeconds);
}

void HUDWnd::CloseWnd() {
  if (!closeEnable) return;
  // The self-close of an earlier message may come due after the window has already gone, or
  // while a button has started the fade.
  if (!gameObject()->activeInHierarchy() || isFading) return;
  eng::StartRoutine(this, OnHideAnimation(), kFadeRoutine);
}

eng::Routine HUDWnd::OnHideAnimation() {
  if (!ThisGroup()) {
    gameObject()->SetActive(false);
    co_return;
  }
  isFading = true;
  ThisGroup()->interactable = false;
  while (eng::ui::CanvasGroup* group = ThisGroup()) {
    if (group->alpha <= 0.1f) break;
    group->alpha -= fadeSpeed * 0.01f;
    co_await eng::NextFrame();
  }
  RunCopy(hideAction);
  isFading = false;
  co_await eng::NextFrame();
  gameObject()->SetActive(false);
}

// HUDMgr -----------------------------------------------------------------------------------------

void HUDMgr::ForgetDeadWindows() {
  std::erase_if(*promptQueue, [](const eng::Ref<HUDWnd>& w) { return !w; });
  std::erase_if(*PromptWndDict, [](const auto& entry) { return !entry.second; });
}

HUDWnd* HUDMgr::ShowHUD(const HUDMessage& _hudMessage) {
  eng::World* world = eng::World::Current();
  if (!hudWndTemplate && world) hudWndTemplate = world->LoadTemplate(kWndTemplatePath);
  if (!hudWndTemplate) {
    eng::log::Error("没有获取到 HUD 预制体");
    return nullptr;
  }
  if (!hudParent) {
    const eng::GameObject* parentTemplate = world->LoadTemplate(kParentTemplatePath);
    if (!parentTemplate) {
      eng::log::Error("没有获取到 HUD Parent");
      return nullptr;
    }
    eng::GameObject* parent = world->Instantiate(parentTemplate);
    world->DontDestroyOnLoad(parent);
    hudParent = parent;
  }

  ForgetDeadWindows();

  // The oldest window, once its dialog has closed, takes any title; it keeps the entry of the
  // title it was made for.
  if (!promptQueue->empty() && !promptQueue->front()->gameObject()->activeSelf()) {
    HUDWnd* wnd = promptQueue->front().get();
    promptQueue->pop_front();
    wnd->ShowWnd(_hudMessage);
    return wnd;
  }

  if (auto it = PromptWndDict->find(_hudMessage.Title); it != PromptWndDict->end()) {
    HUDWnd* wnd = it->second.get();
    wnd->ShowWnd(_hudMessage);
    return wnd;
  }

  eng::GameObject* copy = world->Instantiate(hudWndTemplate.get(), hudParent.get());
  HUDWnd* wnd = copy ? copy->GetComponent<HUDWnd>() : nullptr;
  if (!wnd) {
    eng::log::Error("HUD 预制体上没有找到 HUDWnd 脚本");
    if (copy) eng::Destroy(copy);
    return nullptr;
  }
  wnd->ShowWnd(_hudMessage);
  (*PromptWndDict)[_hudMessage.Title] = wnd;
  promptQueue->emplace_back(wnd);
  return wnd;
}

}  // namespace ui

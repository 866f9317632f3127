/*
 * Takes the player from the start-up page through the privacy consent into the menu, and drives a
 * few related buttons. The pages copy their texts and age rating from the start-up data in Awake,
 * and Start then fills the widgets. An advice page also reads its preferences key in Start: a
 * value above 0 schedules the menu scene, anything else wipes the store and schedules the notice.
 * Agreeing writes a key for that check to find at a later start. Declining goes through one shared
 * dialog that quits or brings the notice back. The helpers in the unnamed namespace accept null
 * objects, so a page with missing parts still runs.
 */
#include "platform/consent.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/routines/delayed_calls.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"
#include "platform/platform_message.h"
#include "ui/hud_mgr.h"
#include "ui/scenario_mgr.h"

using QVN::ADFrame::Age;
using QVN::ADFrame::StartAllData;
using QVN::ADFrame::StartUpDataSource;

ENGINE_REGISTER(Advise)
ENGINE_REGISTER(PrivacyWnd)
ENGINE_REGISTER(StartAll)
ENGINE_REGISTER(PrivacyBtn)
ENGINE_REGISTER(MoreBtn)
ENGINE_REGISTER(LogOffBtn)
ENGINE_REGISTER(QuitGame)

namespace {

constexpr int kMenuScene = static_cast<int>(ui::ScenarioEnum::Menu);
/// Seconds the advice page stays before it moves on.
constexpr double kAdviceSeconds = 3.0;

/// The start-up data of the source's first record; nullptr when there is none.
const StartAllData* StartUpValues(eng::World& world, eng::Ref<StartUpDataSource>& field) {
  // No source and a source without records both end as nullptr, and callers then leave their
  // member defaults untouched. The result points at the source's own record, so callers copy the
  // values out at once instead of keeping the pointer.
  const StartUpDataSource* source = QVN::ADFrame::StartUpDataOf(world, field);
  if (!source) return nullptr;
  const StartAllData* data = source->FirstStartAllData();
  if (!data) eng::log::Warning("广告参数SO: no record; the consent pages keep their defaults");
  return data;
}

/// The build platform of the source's first record ("" when there is none).
std::string BuildPlatform(eng::World& world, eng::Ref<StartUpDataSource>& field) {
  const StartUpDataSource* source = QVN::ADFrame::StartUpDataOf(world, field);
  // Without a source the result is empty and equals none of the names tested by the ShownFor
  // methods, so only the channel number can then make a button appear.
  return source ? source->FirstPlatformName() : std::string();
}

/// Hides the three icons and shows the one for `age`.
void ShowAgeIcon(Age age, eng::GameObject* icon8, eng::GameObject* icon12,
                 eng::GameObject* icon16) {
  // All icons go off before one goes on. This way the result does not depend on which icons the
  // scene left active.
  for (eng::GameObject* icon : {icon8, icon12, icon16})
    if (icon) icon->SetActive(false);
  // An age outside these three values selects nothing, and the page then shows no icon at all.
  eng::GameObject* shown = age == Age::Age_8    ? icon8
                           : age == Age::Age_12 ? icon12
                           : age == Age::Age_16 ? icon16
                                                : nullptr;
  if (shown) shown->SetActive(true);
}

/// The icons "8", "12" and "16" under `parent`.
void ShowAgeIconUnder(Age age, eng::GameObject* parent) {
  if (!parent) return;
  ShowAgeIcon(age, parent->Find("8"), parent->Find("12"), parent->Find("16"));
}

void SetActive(eng::GameObject* object, bool on) {
  if (object) object->SetActive(on);
}
// Switches the button's whole game object, not just the Button component.
void SetActive(const eng::Ref<eng::ui::Button>& button, bool on) {
  if (button) button->gameObject()->SetActive(on);
}

/// Puts `value` into the Text of the child `path` of `parent`; an error when there is none.
void SetChildText(eng::GameObject* parent, std::string_view path, const std::string& value) {
  eng::GameObject* child = parent ? parent->Find(path) : nullptr;
  eng::ui::Text* text = child ? child->GetComponent<eng::ui::Text>() : nullptr;
  // One test covers three failures: no parent, no such child, and a child without a Text
  // component. The parent's path goes into the error so the broken object can be found; "?" stands
  // in when there is no parent.
  if (!text) {
    eng::log::Error((parent ? parent->Path() : std::string("?")) + ": no text \"" +
                    std::string(path) + "\"");
    return;
  }
  text->SetText(value);
}

/// Every "COMPANY" in `text` replaced by `company`.
std::string FillCompany(std::string text, const std::string& company) {
  static constexpr std::string_view kMark = "COMPANY";
  // The search resumes behind the inserted name, so a company name that itself contains the mark
  // cannot loop forever. With company "AB", "COMPANY and COMPANY" first becomes "AB and COMPANY";
  // the next search starts at 2, finds the mark at 7 and gives "AB and AB".
  for (size_t at = text.find(kMark); at != std::string::npos;
       at = text.find(kMark, at + company.size()))
    text.replace(at, kMark.size(), company);
  return text;
}

/// Tells the player who declined that the game needs consent: quit, or (confirm or close)
/// back to the notice once the dialog has faded out. False (the dialog's error logged) when no
/// dialog could be shown.
bool ShowConsentNeeded(eng::World& world, std::function<void()> back) {
  ui::HUDMessage m("温馨提示", "同意《用户协议与隐私政策》后\n才能进入游戏");
  m.BtnShow = true;
  m.CloseBtnEnable = true;
  m.ConfirmText = "返回查看";
  m.CancelText = "退出游戏";
  m.CancelAction = [w = &world] { w->RequestQuit(); };
  // Hiding follows the quit button as well as confirm and close, so the quit request is checked
  // here. Without the check the notice would open again while the game is ending.
  m.HideAction = [w = &world, back = std::move(back)] {
    if (!w->quitRequested()) back();
  };
  // Callers hide their own page only on a true result; otherwise the player would face neither a
  // dialog nor a notice.
  return ui::HUDMgr::ShowHUD(m) != nullptr;
}

}  // namespace

// Advise -----------------------------------------------------------------------------------------

void Advise::Reflect(eng::TypeBuilder<Advise>& t) {
  // "LoadScene" and "ShowPrivacy" are also the names Start hands to CallLater, so a rename has to
  // be made in both places.
  t.Field("startAllData", &Advise::startAllData)
      .Field("company", &Advise::company)
      .Field("accession", &Advise::accession)
      .Field("age", &Advise::age)
      .Field("age8", &Advise::age8)
      .Field("age12", &Advise::age12)
      .Field("age16", &Advise::age16)
      .Method("LoadScene", &Advise::LoadScene)
      .Method("ShowPrivacy", &Advise::ShowPrivacy);
}

void Advise::Awake() {
  // Done in Awake because Start already puts these values on screen. Without a record the values
  // set on the component stay.
  if (const StartAllData* data = StartUpValues(world(), startAllData)) {
    company = data->company;
    accession = data->accession;
    age = data->age;
  }
}

void Advise::Start() {
  ShowAgeIcon(age, age8.get(), age12.get(), age16.get());
  eng::Prefs* prefs = world().service<eng::Prefs>();
  // PrivacyWnd::Agree writes 2 under this key, which passes the test. A missing key reads as 0,
  // and a missing store also counts as no consent, so the notice is shown in both cases.
  if (prefs && prefs->GetInt(PrivacyWnd::kConsentKey, 0) > 0) {
    eng::CallLater(this, "LoadScene", kAdviceSeconds);
  } else {
    // Clears every preference, not only the consent key, and does so at each start until consent
    // is stored. Data that must outlive a declined notice cannot be kept in this store.
    if (prefs) prefs->DeleteAll();
    eng::CallLater(this, "ShowPrivacy", kAdviceSeconds);
  }
  SetChildText(gameObject(), "accession", accession);
  SetChildText(gameObject(), "company", company);
}

void Advise::LoadScene() {
  world().LoadSceneAsync(kMenuScene);
}

void Advise::ShowPrivacy() {
  // Instance has already logged why when it returns nullptr; the advice page then simply stays.
  if (PrivacyWnd* wnd = PrivacyWnd::Instance(world())) wnd->ShowPrivacy();
}

// PrivacyWnd -------------------------------------------------------------------------------------

void PrivacyWnd::Reflect(eng::TypeBuilder<PrivacyWnd>& t) {
  t.Field("StartAllPanel", &PrivacyWnd::StartAllPanel)
      .Field("startAllData", &PrivacyWnd::startAllData)
      .Field("YSCompany", &PrivacyWnd::YSCompany)
      .Field("usingTextArea", &PrivacyWnd::usingTextArea)
      .Field("YSCompanyTextArea", &PrivacyWnd::YSCompanyTextArea)
      .Field("age", &PrivacyWnd::age)
      .Field("ysText", &PrivacyWnd::ysText)
      .Field("minFontScale", &PrivacyWnd::minFontScale)
      .Field("ysok", &PrivacyWnd::ysok)
      .Field("ysno", &PrivacyWnd::ysno)
      .Field("ysknow", &PrivacyWnd::ysknow)
      .Field("ageP", &PrivacyWnd::ageP)
      .Method("ShowPrivacy", &PrivacyWnd::ShowPrivacy)
      .Method("ShowPrivacyAgain", &PrivacyWnd::ShowPrivacyAgain)
      .Method("Agree", &PrivacyWnd::Agree)
      .Method("Decline", &PrivacyWnd::Decline)
      .Method("Close", &PrivacyWnd::Close);
}

PrivacyWnd* PrivacyWnd::Instance(eng::World& world) {
  // Held for the whole lookup and creation, so two threads cannot both find no window and make
  // two. Being recursive, it also lets the same thread enter again while the copy is being made.
  std::lock_guard<std::recursive_mutex> lock(instanceLock);
  eng::Ref<PrivacyWnd>& known = instance.in(world);
  if (known) return known.get();
  PrivacyWnd* wnd = world.FindObjectOfType<PrivacyWnd>();
  // Only making a window is refused while the world is ending; one that is already known or found
  // in a scene is still returned.
  if (!wnd && world.tearingDown()) {
    // The flag is kept per world, so repeated calls during one teardown give a single warning.
    if (!refusedLogged.in(world))
      eng::log::Warning("PrivacyWnd::Instance: the World is ending, nothing is made in it");
    refusedLogged.in(world) = true;
    return nullptr;
  }
  if (!wnd) {
    eng::GameObject* tmpl =
        world.assets().Exists(kTemplate) ? world.LoadTemplate(kTemplate) : nullptr;
    if (!tmpl) {
      eng::log::Error(kTemplate);
      return nullptr;
    }
    eng::GameObject* copy = world.Instantiate(tmpl);
    wnd = copy ? copy->GetComponent<PrivacyWnd>() : nullptr;
    if (!wnd) {
      eng::log::Error(std::string(kTemplate) + " has no PrivacyWnd component");
      // A copy without the component is useless to the caller and would otherwise stay in the
      // world, with another one added by the next call.
      if (copy) eng::Destroy(copy);
      return nullptr;
    }
  }
  // Applies to a window found in a scene as well as to a fresh copy, because the remembered
  // reference has to survive the change to the menu.
  world.DontDestroyOnLoad(wnd->gameObject());
  // Remembered only on success, so a call that failed earlier searches and tries the template
  // again.
  known = wnd;
  return wnd;
}

void PrivacyWnd::Awake() {
  // The base window sets itself up first; the start-up data is applied on top of it.
  UIWindowEntity::Awake();
  if (const StartAllData* data = StartUpValues(world(), startAllData)) {
    YSCompany = data->YSCompany;
    usingTextArea = data->usingTextArea;
    YSCompanyTextArea = data->YSCompanyTextArea;
    age = data->age;
  }
}

void PrivacyWnd::Start() {
  // The panel acts as the switch for the wiring: without it the three buttons get no handlers,
  // though the text and the age icon are still filled in.
  if (StartAllPanel) {
    eng::ui::WhenClicked(ysok.get(), this, [this] { Agree(); });
    eng::ui::WhenClicked(ysno.get(), this, [this] { Decline(); });
    eng::ui::WhenClicked(ysknow.get(), this, [this] { Close(); });
  }
  if (eng::ui::Text* text = ysText.get()) {
    // Either the complete text from the data replaces the notice, or the text already in the
    // widget serves as the pattern whose marks are filled. FitText comes afterwards because it
    // measures the final text.
    text->SetText(usingTextArea ? YSCompanyTextArea : FillCompany(text->text, YSCompany));
    FitText();
  }
  ShowAgeIconUnder(age, ageP.get());
}

void PrivacyWnd::FitText() {
  eng::ui::Text* text = ysText.get();
  eng::ui::RectTransform* rect = text ? text->rectTransform() : nullptr;
  if (!rect) return;
  // The scale is clamped so that the floor is never below a tenth of the size and never above the
  // size itself. A 30-point text with scale 0.6 may shrink to about 18.
  const float floor = text->fontSize * std::clamp(minFontScale, 0.1f, 1.0f);
  const float height = rect->height();
  // Shrinks one point at a time and stops at the first size that fits. The max keeps the last step
  // on the floor: with a floor of 12.5, size 13 goes to 12.5 and not to 12. A text still too tall
  // at the floor keeps that size and overflows.
  while (text->fontSize > floor && text->preferredSize().y > height)
    text->fontSize = std::max(floor, text->fontSize - 1.0f);
}

void PrivacyWnd::Open(bool firstConsent) {
  // The buttons are chosen before the panel is switched on, so it appears with the right set:
  // agree and decline for a first consent, acknowledge alone for a later reading.
  SetActive(ysok, firstConsent);
  SetActive(ysno, firstConsent);
  SetActive(ysknow, !firstConsent);
  SetActive(StartAllPanel.get(), true);
  OnShow();
}

void PrivacyWnd::ShowPrivacy() {
  Open(true);
}
void PrivacyWnd::ShowPrivacyAgain() {
  Open(false);
}

void PrivacyWnd::OnShow() {
  // Lifts the block on the buttons. Each opening passes through here, including the return from
  // the consent dialog, so a window that was hidden once becomes usable again.
  closing_ = false;
  UIWindowEntity::OnShow();
}

void PrivacyWnd::OnHide() {
  // Set before the base class starts hiding, so clicks that arrive while the window is still
  // visible are dropped.
  closing_ = true;
  UIWindowEntity::OnHide();
}

void PrivacyWnd::Agree() {
  // A second click during the hide would otherwise start another scene load.
  if (closing_) return;
  world().LoadSceneAsync(kMenuScene);
  OnHide();
  // Without a preferences service the menu still loads, but nothing is remembered and Advise will
  // ask again at the next start.
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) prefs->SetInt(kConsentKey, kConsentGiven);
}

void PrivacyWnd::Decline() {
  if (closing_) return;
  // The dialog may outlast this window, so the callback holds a reference and checks it instead of
  // capturing the raw pointer.
  const bool shown = ShowConsentNeeded(world(), [self = eng::Ref<PrivacyWnd>(this)] {
    if (PrivacyWnd* wnd = self.get()) wnd->ShowPrivacy();
  });
  // Hidden only once the dialog exists. The way back runs through ShowPrivacy, which reopens the
  // window and clears closing_.
  if (shown) OnHide();
}

void PrivacyWnd::Close() {
  if (closing_) return;
  OnHide();
}

// StartAll ---------------------------------------------------------------------------------------

void StartAll::Reflect(eng::TypeBuilder<StartAll>& t) {
  t.Field("InAdvise", &StartAll::InAdvise)
      .Field("StartAllPanel", &StartAll::StartAllPanel)
      .Field("startAllData", &StartAll::startAllData)
      .Field("YSCompany", &StartAll::YSCompany)
      .Field("company", &StartAll::company)
      .Field("accession", &StartAll::accession)
      .Field("age", &StartAll::age)
      .Field("StorageKey", &StartAll::StorageKey)
      .Method("finish", &StartAll::finish)
      .Method("YSAgain", &StartAll::YSAgain)
      .Method("YSshow", &StartAll::YSshow)
      .Method("Agree", &StartAll::Agree)
      .Method("Acknowledge", &StartAll::Acknowledge)
      .Method("Decline", &StartAll::Decline);
}

void StartAll::Awake() {
  if (const StartAllData* data = StartUpValues(world(), startAllData)) {
    YSCompany = data->YSCompany;
    company = data->company;
    accession = data->accession;
    age = data->age;
  }
}

void StartAll::Start() {
  eng::GameObject* panel = StartAllPanel.get();
  // Nothing is looked up, wired or scheduled without a panel, and YSshow stops at the same test.
  if (!panel) return;
  // A missing part is an error of the scene; the rest of the panel still works.
  const auto find = [](eng::GameObject* under, std::string_view name) -> eng::GameObject* {
    // Returns silently for a missing parent, whose absence was already logged. A missing "YS" thus
    // gives one error instead of one more for each button inside it.
    if (!under) return nullptr;
    eng::GameObject* found = under->Find(name);
    if (!found)
      eng::log::Error("StartAll: no \"" + std::string(name) + "\" under \"" + under->Path() + "\"");
    return found;
  };
  const auto button = [&find](eng::GameObject* under, std::string_view name) -> eng::ui::Button* {
    eng::GameObject* found = find(under, name);
    return found ? found->GetComponent<eng::ui::Button>() : nullptr;
  };
  // These references are filled before anything below uses them; the button lookups also depend on
  // YS being found first.
  advise = find(panel, "advise");
  YS = find(panel, "YS");
  ageP = find(panel, "age");
  ysok = button(YS.get(), "ysok");
  ysno = button(YS.get(), "ysno");
  ysknow = button(YS.get(), "ysknow");
  ShowAgeIconUnder(age, ageP.get());

  eng::ui::WhenClicked(ysok.get(), this, [this] { Agree(); });
  eng::ui::WhenClicked(ysno.get(), this, [this] { Decline(); });
  eng::ui::WhenClicked(ysknow.get(), this, [this] { Acknowledge(); });

  // The notice lies in a scroll view: "Scroll View" / viewport / content / "Text".
  eng::GameObject* content = find(YS.get(), "Scroll View");
  // Two steps down through the first child: depth 0 goes from the scroll view to the viewport,
  // depth 1 from there to the content. A level without children gives nullptr, and the notice text
  // then stays as the scene has it.
  for (int depth = 0; depth < 2 && content; ++depth)
    content = content->childCount() > 0 ? content->GetChild(0) : nullptr;
  eng::GameObject* textObject = content ? find(content, "Text") : nullptr;
  if (eng::ui::Text* text = textObject ? textObject->GetComponent<eng::ui::Text>() : nullptr)
    text->SetText(FillCompany(text->text, YSCompany));

  SetChildText(advise.get(), "accession", accession);
  SetChildText(advise.get(), "company", company);

  // Outside the start-up page the panel is prepared and then hidden until YSshow opens it. Stored
  // consent is neither read nor wiped in this case.
  if (!InAdvise) {
    panel->SetActive(false);
    return;
  }
  SetActive(advise.get(), true);
  SetActive(YS.get(), false);
  eng::Prefs* prefs = world().service<eng::Prefs>();
  // Uses this component's own StorageKey, so consent given in PrivacyWnd is not seen here unless
  // both keys are set to the same name.
  if (prefs && prefs->GetInt(StorageKey, 0) > 0) {
    eng::CallLater(this, "finish", kAdviceSeconds);
  } else {
    if (prefs) prefs->DeleteAll();
    eng::CallLater(this, "YSshow", kAdviceSeconds);
  }
}

void StartAll::finish() {
  SetActive(StartAllPanel.get(), false);
  // Used elsewhere than on the start-up page, the panel just closes and the current scene stays.
  if (!InAdvise) return;
  eng::log::Info("页面跳转");
  world().LoadSceneAsync(kMenuScene);
}

void StartAll::YSAgain() {
  if (CommonSDKComponent* bridge = GameEntry::CommonSDK.get())
    bridge->SendMessageToPlatform(-2, std::nullopt);
  else
    eng::log::Error(
        "StartAll: GameEntry.CommonSDK is not set; the privacy-policy page is not opened");
}

void StartAll::YSshow() {
  eng::GameObject* panel = StartAllPanel.get();
  if (!panel) return;
  // The advice page and the notice share one panel, so one goes off as the other comes on. The
  // panel itself is activated last, when its contents are already arranged.
  SetActive(advise.get(), false);
  SetActive(ysok, true);
  SetActive(ysno, true);
  SetActive(ysknow, false);
  SetActive(YS.get(), true);
  panel->SetActive(true);
}

void StartAll::Agree() {
  // The consent is stored before finish starts the way to the menu.
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) prefs->SetInt(StorageKey, 1);
  SetActive(StartAllPanel.get(), false);
  finish();
}

// Unlike Agree this does not call finish, so no scene is loaded even when the panel is the
// start-up page.
void StartAll::Acknowledge() {
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) prefs->SetInt(StorageKey, 1);
  SetActive(StartAllPanel.get(), false);
}

void StartAll::Decline() {
  const bool shown = ShowConsentNeeded(world(), [self = eng::Ref<StartAll>(this)] {
    // Only the panel is switched back on. Its children were left as they were, so the notice
    // returns with the same buttons. The reference guards against a component that is gone by
    // then.
    if (StartAll* s = self.get()) SetActive(s->StartAllPanel.get(), true);
  });
  if (shown) SetActive(StartAllPanel.get(), false);
}

// Buttons ----------------------------------------------------------------------------------------

void PrivacyBtn::Reflect(eng::TypeBuilder<PrivacyBtn>& t) {
  t.Method("OnClick", &PrivacyBtn::OnClick);
}

void PrivacyBtn::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { OnClick(); });
}

void PrivacyBtn::OnClick() {
  if (CommonSDKComponent* bridge = GameEntry::CommonSDK.get())
    bridge->SendMessageToPlatform(-2, std::nullopt);
  else
    eng::log::Error(
        "PrivacyBtn: GameEntry.CommonSDK is not set; the privacy-policy page is not opened");
}

void MoreBtn::Reflect(eng::TypeBuilder<MoreBtn>& t) {
  t.Field("startAllData", &MoreBtn::startAllData)
      .Method("MoreGameBtnOnClick", &MoreBtn::MoreGameBtnOnClick);
}

bool MoreBtn::ShownFor(int channel, std::string_view platform) {
  // Either sign is enough: the channel known at run time, or the build platform named in the
  // start-up data.
  return channel == PlatformMessage::PLATFORM_OPPO || platform == "OppoApk";
}

void MoreBtn::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { MoreGameBtnOnClick(); });
  // Decided once, after the click handler is attached; a channel that changes later does not show
  // or hide the button.
  gameObject()->SetActive(
      ShownFor(PlatformMessage::mChannel, BuildPlatform(world(), startAllData)));
}

void MoreBtn::MoreGameBtnOnClick() {
  if (OPPOSDKComponent* oppo = GameEntry::OPPOSDK.get())
    oppo->OPPOCommon(OPPOSDKComponent::EVENT_MORE, std::string());
  else
    eng::log::Error("MoreBtn: GameEntry.OPPOSDK is not set; the more-games page is not opened");
}

void LogOffBtn::Reflect(eng::TypeBuilder<LogOffBtn>& t) {
  t.Field("startAllData", &LogOffBtn::startAllData).Method("BtnOnClick", &LogOffBtn::BtnOnClick);
}

bool LogOffBtn::ShownFor(int channel, std::string_view platform) {
  return channel == PlatformMessage::PLATFORM_HUAWEI || platform == "HuaweiApk" ||
         platform == "HuaweiRpk";
}

void LogOffBtn::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { BtnOnClick(); });
  // The same one-time decision as in MoreBtn::Start, with the test for the other channel.
  gameObject()->SetActive(
      ShownFor(PlatformMessage::mChannel, BuildPlatform(world(), startAllData)));
}

void LogOffBtn::BtnOnClick() {
  ui::HUDMessage m("是否注销", "注销后将退出游戏并清除游戏内的所有数据\n是否注销?");
  m.ConfirmText = "注销";
  m.BtnShow = true;
  // Captures the world and not this button, because the action runs later, when the dialog is
  // confirmed, and needs nothing from the button.
  m.ConfirmAction = [w = &world()] {
    // The entries must be gone from the file, not only from memory, before the game ends; a
    // delete that cannot reach the file keeps every value. Once they are gone nothing may
    // write again before the quit (a counter's write would land on the way out).
    eng::Prefs* prefs = w->service<eng::Prefs>();
    // A missing store and a failed delete take the same way out: the game keeps running and a
    // second dialog tells the player that nothing was cleared.
    if (prefs && prefs->DeleteAllNow()) {
      prefs->Seal();
      w->RequestQuit();
      return;
    }
    eng::log::Error("注销: the preferences store could not be cleared; the game goes on");
    ui::HUDMgr::ShowHUD(ui::HUDMessage("注销失败", "未能清除游戏数据\n请稍后再试"));
  };
  ui::HUDMgr::ShowHUD(m);
}

void QuitGame::Reflect(eng::TypeBuilder<QuitGame>& t) {
  t.Method("Quit", &QuitGame::Quit);
}

void QuitGame::Quit() {
  world().RequestQuit();
}

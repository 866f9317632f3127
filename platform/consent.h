#pragma once
/// The consent pages of the start-up and the buttons that go with them.
///
/// - `Advise`, an advice page (rights holder, registration line, age icon): three seconds
///   after its first frame it enters the menu (scene 1) when consent is stored, else it wipes
///   the preferences store and opens the privacy window.
/// - `PrivacyWnd`, the privacy window (template "UI/Wnd/PrivacyWnd"), one per run, kept across
///   scene changes: agree, decline and, when read again, acknowledge.
/// - `StartAll`, a panel holding an advice page ("advise") and a privacy notice ("YS").
/// - `PrivacyBtn` (the native part's privacy-policy page, message -2), `MoreBtn` (OPPO's "more
///   games", message 112), `LogOffBtn` (delete every local entry and quit, after a
///   confirmation dialog) and `QuitGame`.
///
/// Texts and the age rating come from the first record of the start-up data source: the
/// component's `startAllData` asset when set, else "广告参数SO" (missing: "广告参数SO没找到"
/// is logged and the defaults stay). The build platform that `MoreBtn` and `LogOffBtn` look at
/// comes from the same record.
///
/// | preferences key        | written                                        | read by    |
/// |------------------------|------------------------------------------------|------------|
/// | "PrivacyWnd"           | 2 when the player agrees in `PrivacyWnd`       | `Advise`   |
/// | `StartAll::StorageKey` | 1 when the player agrees or acknowledges there | `StartAll` |
/// A value above 0 means consent was given.
///
/// Declining never writes anything: it opens a dialog saying that the game needs consent,
/// whose buttons quit the game or (confirm, close) go back to the notice.

#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "framework/per_world.h"
#include "platform/start_up_data.h"
#include "ui/ui_window_entity.h"

class Advise : public eng::Component {
  ENGINE_COMPONENT(Advise, eng::Component)

 public:
  /// The start-up data source; unset: "广告参数SO".
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;
  std::string company = QVN::ADFrame::StartAllData{}.company;
  std::string accession = QVN::ADFrame::StartAllData{}.accession;
  QVN::ADFrame::Age age = QVN::ADFrame::Age::Age_12;
  /// The 8+, 12+ and 16+ icons; the one for `age` is shown, the others hidden.
  eng::Ref<eng::GameObject> age8;
  eng::Ref<eng::GameObject> age12;
  eng::Ref<eng::GameObject> age16;

  /// Starts loading scene 1 (the menu) in the background.
  void LoadScene();
  /// Opens the privacy window for a first consent.
  void ShowPrivacy();

 protected:
  /// Takes the texts and the age from the start-up data.
  void Awake() override;
  /// Shows the age icon and the texts of the children "company" and "accession", and
  /// schedules the menu or, after wiping the store, the privacy window (both in 3 s).
  void Start() override;
};

/// The privacy window. Shown and hidden through its animation controller like the other
/// windows; while it is closing its buttons do nothing.
class PrivacyWnd : public ui::UIWindowEntity {
  ENGINE_COMPONENT(PrivacyWnd, ui::UIWindowEntity)

 public:
  static constexpr const char* kTemplate = "UI/Wnd/PrivacyWnd";
  /// The preferences key of the consent given here, and its value.
  static constexpr const char* kConsentKey = "PrivacyWnd";
  static constexpr int kConsentGiven = 2;

  /// The panel holding the text and the buttons.
  eng::Ref<eng::GameObject> StartAllPanel;
  /// The start-up data source; unset: "广告参数SO".
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;
  std::string YSCompany = QVN::ADFrame::StartAllData{}.YSCompany;
  /// Show `YSCompanyTextArea` as the whole text instead of filling in the company.
  bool usingTextArea = false;
  std::string YSCompanyTextArea;
  QVN::ADFrame::Age age = QVN::ADFrame::Age::Age_12;
  /// The privacy text; every "COMPANY" in it becomes `YSCompany`. It is fitted into its
  /// rectangle (smaller type, down to `minFontScale` of its size) when it would overflow.
  eng::Ref<eng::ui::Text> ysText;
  float minFontScale = 0.6f;
  eng::Ref<eng::ui::Button> ysok;    ///< agree
  eng::Ref<eng::ui::Button> ysno;    ///< decline
  eng::Ref<eng::ui::Button> ysknow;  ///< acknowledge (reading the notice again)
  /// The age icons: children "8", "12" and "16", of which the one for `age` is shown.
  eng::Ref<eng::GameObject> ageP;

  /// The window of `world`: the one already made, else the first active one in the loaded
  /// scenes, else a copy of the template. Kept across scene changes. nullptr, with
  /// "UI/Wnd/PrivacyWnd" logged, when the template is missing; nullptr, logged once, when it
  /// would have to be made while `world` is ending.
  static PrivacyWnd* Instance(eng::World& world);

  /// Shows the window with agree and decline (first consent).
  void ShowPrivacy();
  /// Shows the window with acknowledge only (reading the notice again).
  void ShowPrivacyAgain();
  /// Starts loading the menu, hides the window and stores the consent.
  void Agree();
  /// Changes nothing stored: opens the consent-needed dialog (back to `ShowPrivacy`, or quit)
  /// and hides the window meanwhile. When no dialog can be shown the window stays.
  void Decline();
  /// Hides the window.
  void Close();

  void OnShow() override;
  void OnHide() override;
  bool closing() const { return closing_; }

 protected:
  void Awake() override;
  /// Wires the buttons (when the panel is set) and fills in the text.
  void Start() override;

 private:
  void Open(bool firstConsent);
  void FitText();

  static inline fw::PerWorld<eng::Ref<PrivacyWnd>> instance;
  static inline fw::PerWorld<bool> refusedLogged;
  static inline std::recursive_mutex instanceLock;
  bool closing_ = false;
};

class StartAll : public eng::Component {
  ENGINE_COMPONENT(StartAll, eng::Component)

 public:
  /// Whether the panel is the start-up advice page (it then leads to the menu).
  bool InAdvise = false;
  /// The panel; without it the component does nothing.
  eng::Ref<eng::GameObject> StartAllPanel;
  /// The start-up data source; unset: "广告参数SO".
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;
  std::string YSCompany = QVN::ADFrame::StartAllData{}.YSCompany;
  std::string company = QVN::ADFrame::StartAllData{}.company;
  std::string accession = QVN::ADFrame::StartAllData{}.accession;
  QVN::ADFrame::Age age = QVN::ADFrame::Age::Age_12;
  /// The preferences key that records consent.
  std::string StorageKey = "tavo";

  /// Found under the panel at the first frame: "advise", "YS", "YS/ysok", "YS/ysno",
  /// "YS/ysknow" and "age" (icons "8", "12", "16").
  eng::Ref<eng::GameObject> advise;
  eng::Ref<eng::GameObject> YS;
  eng::Ref<eng::ui::Button> ysok;
  eng::Ref<eng::ui::Button> ysno;
  eng::Ref<eng::ui::Button> ysknow;
  eng::Ref<eng::GameObject> ageP;

  /// Hides the panel; as the advice page, logs "页面跳转" and starts loading the menu.
  void finish();
  /// Opens the privacy-policy page of the native part (message -2).
  void YSAgain();
  /// Shows the privacy notice with agree and decline in place of the advice page.
  void YSshow();
  /// Stores the consent, hides the panel and finishes.
  void Agree();
  /// Stores the consent and hides the panel.
  void Acknowledge();
  /// Changes nothing stored: opens the consent-needed dialog (back: the panel again; or
  /// quit) and hides the panel meanwhile.
  void Decline();

 protected:
  void Awake() override;
  void Start() override;
};

/// Opens the native part's privacy-policy page (message -2) when its button is clicked.
class PrivacyBtn : public eng::Component {
  ENGINE_COMPONENT(PrivacyBtn, eng::Component)

 public:
  void OnClick();

 protected:
  void Start() override;
};

/// OPPO's "more games" page; shown only on OPPO builds.
class MoreBtn : public eng::Component {
  ENGINE_COMPONENT(MoreBtn, eng::Component)

 public:
  /// The start-up data source whose build platform counts; unset: "广告参数SO".
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;

  /// Channel 1 (OPPO) or the platform "OppoApk".
  static bool ShownFor(int channel, std::string_view platform);
  /// Sends message 112 through the OPPO component.
  void MoreGameBtnOnClick();

 protected:
  /// Shows or hides the button's object and wires its button.
  void Start() override;
};

/// Log-off: deletes every local entry and quits, after a confirmation dialog. Shown only on
/// Huawei builds.
class LogOffBtn : public eng::Component {
  ENGINE_COMPONENT(LogOffBtn, eng::Component)

 public:
  /// The start-up data source whose build platform counts; unset: "广告参数SO".
  eng::Ref<QVN::ADFrame::StartUpDataSource> startAllData;

  /// Channel 3 (Huawei) or the platform "HuaweiApk" or "HuaweiRpk".
  static bool ShownFor(int channel, std::string_view platform);
  /// Opens the confirmation dialog "是否注销". Its confirm deletes every entry from memory and
  /// from the store's file at once, closes the store to writes and quits; when the file cannot
  /// be written every entry stays, and the game goes on and says so.
  void BtnOnClick();

 protected:
  void Start() override;
};

class QuitGame : public eng::Component {
  ENGINE_COMPONENT(QuitGame, eng::Component)

 public:
  /// Ends the run.
  void Quit();
};

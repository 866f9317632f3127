#pragma once
/// HUD dialogs: a small panel over the game with a title, a text, up to three buttons (close,
/// confirm, cancel) and callbacks.
///
///   ui::HUDMessage msg("金币不足", "看一段视频领取 100 金币？");
///   msg.BtnShow = true;
///   msg.confirmVideo = true;
///   msg.ConfirmAction = [] { ... };
///   ui::HUDMgr::ShowHUD(msg);
///
/// Dialog windows are copies of the template "UI/Wnd/HUDWnd" under one placement root (a copy of
/// "UI/Wnd/HUDParent" that survives scene changes) and live until the process ends; they are
/// reused: the oldest window once its dialog has closed, else the window last made for the same
/// title, else a new one. A dialog without buttons closes itself 1.5 s after it is shown.
///
/// OWNERSHIP: the windows and the placement root belong to the World's surviving scene; HUDMgr
/// holds references only, which read as absent once their World is gone (the next ShowHUD then
/// starts over in the current World).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "framework/per_world.h"

namespace ui {

/// Dialog sizes; the window is drawn at Scale × 0.5 of its template size.
enum class Scale : int32_t { Small = 1, Middle = 2, Big = 3 };

/// What a dialog shows and what its buttons do.
struct HUDMessage {
  int32_t ID = 101;  ///< carried for the caller; the dialog does not use it
  /// The title label, and the key under which the dialog's window is remembered.
  std::string Title = "提示";
  std::string Content = "提示内容";
  /// Shows the close, confirm and cancel buttons; without them the dialog closes itself.
  bool BtnShow = false;
  /// Whether the close button can be pressed.
  bool CloseBtnEnable = false;
  /// False: neither the buttons nor the self-close timer can close the dialog.
  bool CloseEnable = true;
  std::string ConfirmText = "确认";
  std::string CancelText = "取消";
  std::function<void()> ShowAction;     ///< run when the dialog is shown
  std::function<void()> ConfirmAction;  ///< run after confirm has started the close
  std::function<void()> CancelAction;   ///< run after cancel has started the close
  std::function<void()> HideAction;     ///< run when the fade-out has finished
  ui::Scale Scale = ui::Scale::Middle;
  /// Shows the video icon on the confirm button (the confirm plays a rewarded video).
  bool confirmVideo = false;

  HUDMessage() = default;
  HUDMessage(std::string _title, std::string _content);
};

/// The component on a dialog window (the root of the template "UI/Wnd/HUDWnd"). The labels,
/// buttons and the video icon are set in the template; the fade group sits on the window's own
/// object.
class HUDWnd : public eng::Component {
  ENGINE_COMPONENT(HUDWnd, eng::Component)

 public:
  /// Alpha lost per frame of the fade-out, in hundredths.
  float fadeSpeed = 5.0f;
  /// The fade group on the window's own object, taken when the window is made.
  eng::Ref<eng::ui::CanvasGroup> thisGroup;
  bool isFading = false;
  eng::Ref<eng::ui::Text> titleText;
  eng::Ref<eng::ui::Text> contentText;
  eng::Ref<eng::ui::Text> confirmText;
  eng::Ref<eng::ui::Text> cancelText;
  eng::Ref<eng::ui::Button> closeBtn;
  eng::Ref<eng::ui::Button> confirmBtn;
  eng::Ref<eng::ui::Button> cancleBtn;
  eng::Ref<eng::ui::Image> videoImg;
  std::function<void()> showAction;
  std::function<void()> confirmAction;
  std::function<void()> cancelAction;
  std::function<void()> hideAction;
  ui::Scale scale = ui::Scale::Middle;
  bool closeEnable = true;

  /// The fade group of the window's object (looked up again while unset); nullptr without one.
  eng::ui::CanvasGroup* ThisGroup();

  /// Shows the message in this window, on top of the other dialogs, and activates it. Ends a
  /// fade-out still running (even from inside its hide callback); a self-close scheduled by an
  /// earlier message stays scheduled. May be called from any of this window's callbacks (to
  /// chain the next dialog under the same title): the callbacks run as copies, so the one
  /// running is not destroyed when the next message replaces it.
  void ShowWnd(const HUDMessage& _hudMessage);
  /// Starts the fade-out, if the message allows closing and the window is shown and not
  /// already fading.
  void CloseWnd();
  /// The fade-out: lowers the fade group's alpha by fadeSpeed × 0.01 a frame while it is above
  /// 0.1, runs hideAction, and deactivates the window a frame later. Without a fade group the
  /// window is deactivated at once and hideAction is not run. The buttons stop reacting while
  /// it runs.
  eng::Routine OnHideAnimation();

 protected:
  void Awake() override;
};

/// Class-wide entry point of the dialogs.
class HUDMgr {
 public:
  /// Shows the message in a reused or new window and returns it; nullptr (error logged) when a
  /// template is missing.
  static HUDWnd* ShowHUD(const HUDMessage& _hudMessage);

  // Each World has its own template, root and windows (framework/per_world.h).
  /// The dialog window template ("UI/Wnd/HUDWnd"), loaded on first use.
  static inline fw::PerWorld<eng::Ref<eng::GameObject>> hudWndTemplate;
  /// The placement root of every window, a copy of "UI/Wnd/HUDParent" made on first use.
  static inline fw::PerWorld<eng::Ref<eng::GameObject>> hudParent;
  /// Windows in the order they were made; a window reused from here leaves it for good.
  static inline fw::PerWorld<std::deque<eng::Ref<HUDWnd>>> promptQueue;
  /// The window made for each title.
  static inline fw::PerWorld<std::map<std::string, eng::Ref<HUDWnd>>> PromptWndDict;

 private:
  /// Drops the entries whose window was destroyed (with its root, say) in this World.
  static void ForgetDeadWindows();
};

}  // namespace ui

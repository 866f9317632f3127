#pragma once
/// Advert triggers: components that scene authors put on buttons, toggles and panels to ask the
/// ad manager (`ADMgr::Instance()`) for adverts without code. Nothing calls them; each reacts to
/// one moment of its object.
///
/// | component          | when                          | what it does                                      |
/// |--------------------|-------------------------------|---------------------------------------------------|
/// | BannerAdBtn        | click                         | `ShowBanner()`                                    |
/// | LoopBannerBtn      | click                         | `HuaweiRpkTest`: one banner; else the banner loop, |
/// |                    |                               | once per run for this class ("已经启动Loop Banner了") |
/// | NativeAdBtn        | click                         | `ShowNative(nativeType)`                          |
/// | NativeAdToggle     | switched on                   | `ShowNative(nativeType)`; switched off: nothing   |
/// | RewardAdBtn        | click                         | a rewarded video without reward, wired only when  |
/// |                    |                               | the treasure question said yes at the first frame |
/// | HUDShowBtn         | click                         | the dialog "提示" / "要观看视频解锁角色吗"; 观看 plays |
/// |                    |                               | a video whose reward runs `rewardEvent`           |
/// | NativeOnEnable     | each time the object shows    | `ShowNative(nativeType)`                          |
/// | LoopBannerOnEnable | each time the object shows    | the banner loop unless one runs                   |
/// | LoopNativeOnEnable | each time the object shows    | the native loop unless one runs                   |
/// | LimitObject        | first frame                   | hides its object when a chosen limit applies      |
///
/// The tap-to-fill treasure box is `TreasureWnd` (ads/treasure_wnd.h).
///
/// The button or toggle a trigger wires is the one on its own object, taken at its first frame;
/// a trigger without one does nothing. Everything runs on the main thread.

#include "ads/ad_param.h"
#include "engine/core/event_list.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectable.h"
#include "framework/per_world.h"

namespace ui {
class HUDWnd;
}

namespace QVN::ADFrame {

class BannerAdBtn : public eng::Component {
  ENGINE_COMPONENT(BannerAdBtn, eng::Component)

 public:
  eng::Ref<eng::ui::Button> currentBtn;

 protected:
  void Start() override;
};

class LoopBannerBtn : public eng::Component {
  ENGINE_COMPONENT(LoopBannerBtn, eng::Component)

 public:
  static constexpr const char* kAlreadyLooping = "已经启动Loop Banner了";
  /// This class has started the banner loop; lasts for the World.
  static inline fw::PerWorld<bool> hasLoop{false};

  /// The click: see the table above.
  void OnClick();

 protected:
  void Start() override;
};

class NativeAdBtn : public eng::Component {
  ENGINE_COMPONENT(NativeAdBtn, eng::Component)

 public:
  eng::Ref<eng::ui::Button> currentBtn;
  NativeType nativeType = NativeType::Other;

 protected:
  void Start() override;
};

class NativeAdToggle : public eng::Component {
  ENGINE_COMPONENT(NativeAdToggle, eng::Component)

 public:
  eng::Ref<eng::ui::Toggle> btn;
  NativeType nativeType = NativeType::Other;

  /// On: one native advert of `nativeType`; off: nothing.
  void OnValueChange(bool isOn);

 protected:
  void Start() override;
};

class RewardAdBtn : public eng::Component {
  ENGINE_COMPONENT(RewardAdBtn, eng::Component)

 public:
  eng::Ref<eng::ui::Button> btn;

 protected:
  void Start() override;
};

class HUDShowBtn : public eng::Component {
  ENGINE_COMPONENT(HUDShowBtn, eng::Component)

 public:
  static constexpr const char* kTitle = "提示";
  static constexpr const char* kContent = "要观看视频解锁角色吗";
  static constexpr const char* kCancelled = "取消观看视频";

  /// Run once the rewarded video has been watched to the end.
  eng::EventList rewardEvent;
  eng::Ref<eng::ui::Button> btn;
  /// The dialog window last shown by this button.
  eng::Ref<ui::HUDWnd> hudwnd;

  /// The click: shows the dialog and keeps its window.
  void OnClick();

 protected:
  void Start() override;

 private:
  bool prepared_ = false;
};

class NativeOnEnable : public eng::Component {
  ENGINE_COMPONENT(NativeOnEnable, eng::Component)

 public:
  NativeType nativeType = NativeType::Other;

 protected:
  void OnEnable() override;
};

class LoopBannerOnEnable : public eng::Component {
  ENGINE_COMPONENT(LoopBannerOnEnable, eng::Component)

 protected:
  void OnEnable() override;
};

class LoopNativeOnEnable : public eng::Component {
  ENGINE_COMPONENT(LoopNativeOnEnable, eng::Component)

 protected:
  void OnEnable() override;
};

/// Hides its object at its first frame when one of the chosen limits applies (checked in this
/// order, each independent): the city check (`ADLimit::IsLimitLocation`), working time
/// (`ADLimit::IsWorkingTime`), and of the run's strategy (`ADMgr::CurLimit`) the blocking date
/// (`IsLimitTime`) and the treasure date (`IsLimitOver_treasure`). Decided once; a later change
/// of the limits does not show the object again.
///
/// While the ad manager has no strategy yet, a chosen strategy check hides the object: the ad
/// manager itself refuses banners and treasure adverts without a strategy.
class LimitObject : public eng::Component {
  ENGINE_COMPONENT(LimitObject, eng::Component)

 public:
  bool useLocationLimit = false;
  bool useWorkingTimeLimit = false;
  bool useTimeLimit = false;
  bool useTreasureLimit = false;

 protected:
  void Start() override;
};

}  // namespace QVN::ADFrame

#pragma once
/// The game entry and its registry: the static properties through which every component reaches
/// the platform side's components by role, from any scene, for the whole run.
///
/// The entry object's direct children carry the components; `InitCustomComponents` (run when
/// the entry is created, before any component's first frame) looks each one up, UI and
/// CommonSDK first, then the channels' properties in the order of the channel table
/// (platform/channels.h), then Scene:
///
/// | property  | type               | child         |
/// |-----------|--------------------|---------------|
/// | UI        | UIComponent        | "Canvas"      |
/// | CommonSDK | CommonSDKComponent | "CommonSDK"   |
/// | OPPOSDK   | OPPOSDKComponent   | "OPPOSDK"     |
/// | VIVOSDK   | VIVOSDKComponent   | "VIVOSDK"     |
/// | HUAWEISDK | HUAWEISDKComponent | "HUAWEISDK"   |
/// | OhayooSDK | OhayooSDKComponent | "OhayooSDK"   |
/// | XiaoMiSDK | XiaoMiSDKComponent | "XiaoMiSDK"   |
/// | Scene     | SceneComponent     | "SceneMgr"    |
///
/// The registry holds weak references only: a property reads as absent once its component has
/// been destroyed. Each World has its own registry (framework/per_world.h). There is no property
/// for the HONOR channel.
///
/// Start-up, in the entry's hooks:
/// | hook  | what runs                                                                        |
/// |-------|----------------------------------------------------------------------------------|
/// | Awake | `InitCustomComponents`; the entry's root object (the SDK root) is marked to       |
/// |       | survive scene changes, so the registry, the channel components and the receiver   |
/// |       | stay usable during play                                                          |
/// | Start | `GetPlatformInfoSave`; the routine "GetRequest" started by name; `UI.OnShow()`   |
///
/// A run that starts at a later scene brings the entry up without its launch screen
/// (`SkipLaunchScreen`): the platform info is read at once, the pages are hidden, and Start only
/// starts "GetRequest".
///
/// `GetRequest` fetches `PlatformMessage::url` (the file "qzvrplwd.txt") and stores the member
/// of this channel ("oppo" for 1, "vivo" for 2, "hw" for any other) in
/// `PlatformMessage::mNetSwitch`. Nothing waits for it; a failure is logged and leaves the
/// switch as it was.

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/per_world.h"

namespace eng {
class Routine;
}

class UIComponent;
class SceneComponent;
class CommonSDKComponent;
class VIVOSDKComponent;
class OPPOSDKComponent;
class HUAWEISDKComponent;
class OhayooSDKComponent;
class XiaoMiSDKComponent;

/// What every property of the registry is, whatever its type: a weak reference to a component.
/// The channel table (platform/channels.h) names the channels' properties through it.
class EntryRefBase {
 public:
  /// True while it holds a live component.
  explicit operator bool() const { return ref_.get() != nullptr; }
  /// Sets the property from a component found by its registered type name, which must be of
  /// the property's type (or derive from it).
  void SetComponent(eng::Component* component) { ref_ = eng::Ref<eng::Component>(component); }
  eng::Component* component() const { return ref_.get(); }

 protected:
  EntryRefBase() = default;
  eng::Ref<eng::Component> ref_;
};

/// One property of the registry: a weak reference to a component of type T (which only needs
/// to be complete where the property is read or written).
template <class T>
class EntryRef : public EntryRefBase {
 public:
  EntryRef() = default;
  EntryRef& operator=(T* component) {
    ref_ = eng::Ref<eng::Component>(component);
    return *this;
  }
  EntryRef& operator=(std::nullptr_t) {
    ref_.reset();
    return *this;
  }
  /// The component, or nullptr when unset or destroyed.
  T* get() const { return dynamic_cast<T*>(ref_.get()); }
  T* operator->() const { return get(); }
};

class GameEntry : public eng::Component {
  ENGINE_COMPONENT(GameEntry, eng::Component)

 public:
  static inline fw::PerWorld<EntryRef<UIComponent>> UI;
  static inline fw::PerWorld<EntryRef<CommonSDKComponent>> CommonSDK;
  static inline fw::PerWorld<EntryRef<VIVOSDKComponent>> VIVOSDK;
  static inline fw::PerWorld<EntryRef<OPPOSDKComponent>> OPPOSDK;
  static inline fw::PerWorld<EntryRef<HUAWEISDKComponent>> HUAWEISDK;
  static inline fw::PerWorld<EntryRef<OhayooSDKComponent>> OhayooSDK;
  static inline fw::PerWorld<EntryRef<XiaoMiSDKComponent>> XiaoMiSDK;
  static inline fw::PerWorld<EntryRef<SceneComponent>> Scene;

  /// Fills the registry from the entry object's direct children. A child that is missing or
  /// lacks its component leaves that property absent, with an error in the log.
  void InitCustomComponents();

  /// Reads the native part's platform info text into `PlatformMessage` (mServertype, mChannel,
  /// mCompany, mQQ). A text that is not a JSON object leaves every value as it was, with an
  /// error; a member that is missing or of another type leaves its value, with an error. The
  /// empty text (no native part) takes the developer platform (UseDeveloperPlatform).
  void GetPlatformInfoSave();
  /// The platform values of a run without a native part: channel, company and QQ from the
  /// settings "native.channel", "native.company", "native.qq" (the stand-in's defaults), and
  /// the server kind "dev_server", which starts without waiting for native replies.
  void UseDeveloperPlatform();
  /// The waiting routine that fetches the remote start-up configuration (started by name).
  eng::Routine GetRequest();

  /// Reads the configuration body: the boolean member of `channel` into `mNetSwitch`. False,
  /// with an error in the log and the switch unchanged, for a body that is not a JSON object or
  /// lacks a boolean there.
  static bool SaveNetSwitch(const std::string& body, int channel);
  /// "oppo" for channel 1, "vivo" for 2, "hw" for any other.
  static const char* SwitchMember(int channel);

  /// For a run that starts at a later scene, called after the entry's Awake and before that
  /// scene is made: reads the platform info now (the scene's objects see the channel when they
  /// are made, as after a start-up), hides the launch screen's pages, and leaves the entry's
  /// first frame only the configuration request: the launch screen neither opens nor runs the
  /// start chain, and does not load the menu.
  void SkipLaunchScreen();

  void Awake() override;
  void Start() override;

 private:
  bool skipLaunchScreen_ = false;

  /// The component named `typeName` on the direct child `childName`; nullptr (error logged)
  /// when there is none.
  eng::Component* FindChildComponent(std::string_view childName, std::string_view typeName) const;
};

#pragma once
/// The registry of groups and windows by concrete type: any code opens or closes a window or a
/// group by naming its type.
///
///   ui::UIMgr::OpenWnd<PauseWnd>();     // runs its OnShow; nullptr (and a log line) if none
///   ui::UIMgr::CloseGroup<MenuGroup>();
///
/// Everything is class-wide, and belongs to the current World (framework/per_world.h): a new
/// World starts with an empty registry. The registry holds references only: an entry whose
/// window or group is gone reads as absent, and its type is free again. Opening or closing a type that
/// has no live entry logs "当前不包含 <type name>" and returns nullptr.
///
/// `RootCanvas()` is a placement root for interface made by code: a root canvas kept across
/// scene changes, made on first use (in the current World) and made again if it was destroyed.

#include <type_traits>
#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/per_world.h"
#include "framework/singleton.h"
#include "ui/ui_group_entity.h"
#include "ui/ui_window_entity.h"

namespace ui {

class UIMgr : public fw::SingletonMono<UIMgr> {
  ENGINE_COMPONENT(UIMgr, fw::SingletonMono<UIMgr>)

 public:
  using WindowDict = std::unordered_map<const eng::TypeInfo*, eng::Ref<UIWindowEntity>>;
  using GroupDict = std::unordered_map<const eng::TypeInfo*, eng::Ref<UIGroupEntity>>;

  /// The registries of the current World (good for the current call).
  static WindowDict& windowDict();
  static GroupDict& groupDict();

  template <class T>
  static T* OpenGroup() {
    static_assert(std::is_base_of_v<UIGroupEntity, T>, "T is a group type");
    UIGroupEntity* g = FindGroup(T::StaticType());
    if (g) g->OnShow();
    return static_cast<T*>(g);
  }
  template <class T>
  static T* CloseGroup() {
    static_assert(std::is_base_of_v<UIGroupEntity, T>, "T is a group type");
    UIGroupEntity* g = FindGroup(T::StaticType());
    if (g) g->OnHide();
    return static_cast<T*>(g);
  }
  template <class T>
  static T* OpenWnd() {
    static_assert(std::is_base_of_v<UIWindowEntity, T>, "T is a window type");
    return static_cast<T*>(OpenWnd(T::StaticType()));
  }
  template <class T>
  static T* CloseWnd() {
    static_assert(std::is_base_of_v<UIWindowEntity, T>, "T is a window type");
    return static_cast<T*>(CloseWnd(T::StaticType()));
  }
  /// The same for a window type known by its registered type (a name read from a file).
  static UIWindowEntity* OpenWnd(const eng::TypeInfo& type);
  static UIWindowEntity* CloseWnd(const eng::TypeInfo& type);
  /// The registered window of a type, shown or not; nullptr (nothing logged) when none.
  static UIWindowEntity* Registered(const eng::TypeInfo& type);

  /// Adds the group under its concrete type and runs its OnInit; false (nothing run) when a
  /// live group of that type is registered.
  static bool TryRegisterGroupThis(UIGroupEntity* _group);
  /// Adds the window under its concrete type and runs its OnInit; false when the type is taken.
  static bool TryRegisterWindow(UIWindowEntity* _window);
  /// Removes the entry under the window's concrete type, whichever window holds it.
  static void UnRegisterWindow(UIWindowEntity* _window);
  /// Removes the entry held by that window, if any (also once the window is gone).
  static void UnRegisterWindowRef(const eng::Ref<UIWindowEntity>& _window);

  /// The placement root (never nullptr while a World exists).
  static eng::GameObject* RootCanvas();

 private:
  /// The live entry of a type, or nullptr after logging "当前不包含 <name>".
  static UIGroupEntity* FindGroup(const eng::TypeInfo& type);
  static UIWindowEntity* FindWindow(const eng::TypeInfo& type);

  static inline fw::PerWorld<eng::Ref<eng::GameObject>> rootCanvas;
};

}  // namespace ui

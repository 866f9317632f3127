/*
 * Keeps one entry per concrete type for groups and for windows, and turns a type into a call on
 * the object registered under it. Registration stores the reference and then runs OnInit; opening
 * and closing look the entry up and run OnShow or OnHide. The dictionaries and the interface root
 * belong to the current World, so state is fetched anew through the accessors on each call.
 */
#include "ui/ui_mgr.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace ui {

ENGINE_REGISTER(UIMgr)

void UIMgr::Reflect(eng::TypeBuilder<UIMgr>&) {}

namespace {
void LogMissing(const eng::TypeInfo& type) {
  eng::log::Info("当前不包含 " + type.name);
}
}  // namespace

UIMgr::WindowDict& UIMgr::windowDict() {
  static fw::PerWorld<WindowDict> dict;
  return *dict;
}

UIMgr::GroupDict& UIMgr::groupDict() {
  static fw::PerWorld<GroupDict> dict;
  return *dict;
}

UIGroupEntity* UIMgr::FindGroup(const eng::TypeInfo& type) {
  // The key is the address of the type description, so only the exact registered type matches;
  // asking for a base type does not find a derived group. An absent entry and one whose group is
  // gone both end as nullptr and are logged.
  auto it = groupDict().find(&type);
  UIGroupEntity* g = it == groupDict().end() ? nullptr : it->second.get();
  if (!g) LogMissing(type);
  return g;
}

UIWindowEntity* UIMgr::FindWindow(const eng::TypeInfo& type) {
  auto it = windowDict().find(&type);
  UIWindowEntity* w = it == windowDict().end() ? nullptr : it->second.get();
  if (!w) LogMissing(type);
  return w;
}

UIWindowEntity* UIMgr::OpenWnd(const eng::TypeInfo& type) {
  UIWindowEntity* w = FindWindow(type);
  if (w) w->OnShow();
  return w;
}

UIWindowEntity* UIMgr::CloseWnd(const eng::TypeInfo& type) {
  UIWindowEntity* w = FindWindow(type);
  if (w) w->OnHide();
  return w;
}

UIWindowEntity* UIMgr::Registered(const eng::TypeInfo& type) {
  auto it = windowDict().find(&type);
  return it == windowDict().end() ? nullptr : it->second.get();
}

bool UIMgr::TryRegisterGroupThis(UIGroupEntity* _group) {
  if (!_group) return false;
  // Indexing creates an empty entry for a new type and finds the old one otherwise. An entry whose
  // group is gone tests false and is overwritten.
  eng::Ref<UIGroupEntity>& entry = groupDict()[&_group->typeInfo()];
  if (entry) return false;
  // Stored before OnInit, so a lookup of this type made during OnInit already finds the group, and
  // a second registration is refused.
  entry = _group;
  _group->OnInit();
  return true;
}

bool UIMgr::TryRegisterWindow(UIWindowEntity* _window) {
  if (!_window) return false;
  eng::Ref<UIWindowEntity>& entry = windowDict()[&_window->typeInfo()];
  if (entry) return false;
  entry = _window;
  _window->OnInit();
  return true;
}

void UIMgr::UnRegisterWindow(UIWindowEntity* _window) {
  if (_window) windowDict().erase(&_window->typeInfo());
}

void UIMgr::UnRegisterWindowRef(const eng::Ref<UIWindowEntity>& _window) {
  if (!_window.identity()) return;  // never set
  // Searches by reference, not by type, because a window that is gone can no longer be asked for
  // its type.
  std::erase_if(windowDict(), [&](const auto& entry) { return entry.second == _window; });
}

eng::GameObject* UIMgr::RootCanvas() {
  if (eng::GameObject* root = rootCanvas.get()) return root;
  eng::World* world = eng::World::Current();
  if (!world) {
    eng::log::Error("UIMgr: no World to place the interface root in");
    return nullptr;
  }
  eng::GameObject* root = world->CreateObject("UIRoot");
  root->SetLayer(eng::layers::UI);
  root->AddComponent<eng::ui::RectTransform>();
  root->AddComponent<eng::ui::Canvas>();
  auto* scaler = root->AddComponent<eng::ui::CanvasScaler>();
  scaler->referenceResolution = {1080.0f, 1920.0f};
  scaler->matchWidthOrHeight = 0.5f;
  world->DontDestroyOnLoad(root);
  rootCanvas = root;
  return root;
}

}  // namespace ui

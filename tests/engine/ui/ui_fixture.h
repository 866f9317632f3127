#pragma once
// A World with scripted input, a headless renderer and the UI system, plus small test
// components: a recorder of pointer events and a state behaviour that counts its entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace uitest {

/// Every event the recorders saw and every note made through event lists, in order.
std::vector<std::string>& Log();
/// The log lines joined with " | ".
std::string LogText();

/// Records the pointer events of its object ("<name> down", "<name> click 2", ...) and offers
/// operations for event lists: Note(text), NoteFlag(flag). With `noDragThreshold` its drags
/// begin at the first move.
class Recorder : public eng::Component,
                 public eng::ui::PointerDownHandler,
                 public eng::ui::InitializePotentialDragHandler,
                 public eng::ui::PointerUpHandler,
                 public eng::ui::PointerClickHandler,
                 public eng::ui::BeginDragHandler,
                 public eng::ui::DragHandler,
                 public eng::ui::EndDragHandler {
  ENGINE_COMPONENT(Recorder, eng::Component)

 public:
  void Note(const std::string& text);
  void NoteFlag(bool on);
  void OnPointerDown(const eng::ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(eng::ui::PointerEventData& e) override;
  void OnPointerUp(const eng::ui::PointerEventData& e) override;
  void OnPointerClick(const eng::ui::PointerEventData& e) override;
  void OnBeginDrag(const eng::ui::PointerEventData& e) override;
  void OnDrag(const eng::ui::PointerEventData& e) override;
  void OnEndDrag(const eng::ui::PointerEventData& e) override;
  eng::Vec2 lastDragPosition{0.0f};
  bool noDragThreshold = false;
};

/// Counts its state's entries and notes "<label> entered" (with the name of `target`).
class CountEnter : public eng::ui::StateBehaviour {
  ENGINE_COMPONENT(CountEnter, eng::ui::StateBehaviour)

 public:
  std::string label;
  eng::Ref<eng::GameObject> target;
  int entered = 0;
  const eng::GameObject* lastTarget = nullptr;
  void OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState& state) override;
};

struct UiWorld {
  eng::World world;
  eng::Input* input = nullptr;
  eng::ScriptedInput* script = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::ui::UiSystem* ui = nullptr;

  explicit UiWorld(int width = 200, int height = 300);
  /// Loads a scene file of the fixtures folder as the current scene.
  bool Load(const std::string& resourcePath);
  void Frames(int n = 1);
  /// The number the next frame will have in input scripts.
  int64_t next() const { return world.time().frameCount() + 1; }
  eng::GameObject* Find(const std::string& path) const;
  template <class T>
  T* Get(const std::string& path) const {
    eng::GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
};

/// A root canvas object with a RectTransform (and a child helper for images).
eng::GameObject* MakeCanvas(eng::World& world, const std::string& name, int sortingOrder = 0);
/// A child with a RectTransform of `size` at `anchoredPosition` and a plain image of `color`.
eng::GameObject* MakeImage(eng::GameObject* parent, const std::string& name, eng::Vec2 size,
                           eng::Vec2 anchoredPosition, eng::Color color);

bool ColorNear(eng::Color a, eng::Color b, float tolerance = 0.03f);

}  // namespace uitest

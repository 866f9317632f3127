/*
 * Sets up the world that the interface tests run in and collects what its components see as text
 * lines in one shared log. A UiWorld adds input, renderer and UI system, then empties the log; a
 * test loads a scene or builds objects with the Make helpers, queues input on the script and steps
 * frames. During those frames the recorders append their lines, and LogText turns them into one
 * string to compare. The log outlives each world, so a test that builds a plain World has to clear
 * it itself.
 */
#include "ui_fixture.h"

#include "engine/core/type_builder.h"

namespace uitest {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string LogText() {
  std::string out;
  // The separator goes in only once out holds text, so lines "a" and "b" give "a | b" and an empty
  // log gives an empty string.
  for (const std::string& l : Log()) out += (out.empty() ? "" : " | ") + l;
  return out;
}

ENGINE_REGISTER(Recorder)
void Recorder::Reflect(eng::TypeBuilder<Recorder>& t) {
  t.Method("Note", &Recorder::Note).Method("NoteFlag", &Recorder::NoteFlag);
}
void Recorder::Note(const std::string& text) {
  Log().push_back(text);
}
void Recorder::NoteFlag(bool on) {
  Log().push_back(std::string("flag ") + (on ? "on" : "off"));
}
void Recorder::OnPointerDown(const eng::ui::PointerEventData&) {
  Log().push_back(name() + " down");
}
void Recorder::OnInitializePotentialDrag(eng::ui::PointerEventData& e) {
  // Only ever clears the flag, so without noDragThreshold the event keeps the setting it arrived
  // with.
  if (noDragThreshold) e.useDragThreshold = false;
}
void Recorder::OnPointerUp(const eng::ui::PointerEventData&) {
  Log().push_back(name() + " up");
}
void Recorder::OnPointerClick(const eng::ui::PointerEventData& e) {
  Log().push_back(name() + " click " + std::to_string(e.clickCount));
}
void Recorder::OnBeginDrag(const eng::ui::PointerEventData&) {
  Log().push_back(name() + " begindrag");
}
void Recorder::OnDrag(const eng::ui::PointerEventData& e) {
  lastDragPosition = e.position;
  Log().push_back(name() + " drag");
}
void Recorder::OnEndDrag(const eng::ui::PointerEventData&) {
  Log().push_back(name() + " enddrag");
}

ENGINE_REGISTER(CountEnter)
void CountEnter::Reflect(eng::TypeBuilder<CountEnter>& t) {
  t.Field("label", &CountEnter::label).Field("target", &CountEnter::target);
}
void CountEnter::OnStateEnter(eng::ui::Animator&, const eng::ui::AnimatorState&) {
  ++entered;
  // A plain pointer that does not keep the target alive; read it only while that object exists.
  lastTarget = target.get();
  Log().push_back(label + " entered");
}

UiWorld::UiWorld(int width, int height) : world(eng::WorldOptions{SCOPESHOT_FIXTURES, 1}) {
  input = &world.AddService<eng::Input>(world);
  script =
      static_cast<eng::ScriptedInput*>(&input->AddSource(std::make_unique<eng::ScriptedInput>()));
  eng::RendererOptions o;
  o.headless = true;
  o.width = width;
  o.height = height;
  renderer = &world.AddService<eng::Renderer>(world, o);
  ui = &world.AddService<eng::ui::UiSystem>(world);
  Log().clear();
}

bool UiWorld::Load(const std::string& resourcePath) {
  world.SetSceneList({{"Test", resourcePath}});
  return world.LoadSceneNow(0);
}

void UiWorld::Frames(int n) {
  // A fixed step keeps timing independent of the real clock: 6 frames are 0.1 s of world time.
  for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
}

eng::GameObject* UiWorld::Find(const std::string& path) const {
  return world.Find(path);
}

eng::GameObject* MakeCanvas(eng::World& world, const std::string& name, int sortingOrder) {
  eng::GameObject* o = world.CreateObject(name);
  o->AddComponent<eng::ui::RectTransform>();
  o->AddComponent<eng::ui::Canvas>()->sortingOrder = sortingOrder;
  return o;
}

eng::GameObject* MakeImage(eng::GameObject* parent, const std::string& name, eng::Vec2 size,
                           eng::Vec2 anchoredPosition, eng::Color color) {
  eng::GameObject* o = parent->world().CreateObject(name, parent);
  auto* rt = o->AddComponent<eng::ui::RectTransform>();
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(anchoredPosition);
  o->AddComponent<eng::ui::Image>()->color = color;
  return o;
}

// Compares the first three channels and ignores the fourth. A difference equal to the tolerance
// still passes: with 0.03, 0.98 matches 1 but 0.95 does not.
bool ColorNear(eng::Color a, eng::Color b, float tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

}  // namespace uitest

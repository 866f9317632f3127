// UiSystem: layout, pointer events, animators and drawing of the canvases.

#include "engine/ui/ui_system.h"

#include <algorithm>
#include <utility>

#include "engine/core/reflect.h"
#include "engine/panels/panels.h"
#include "engine/render/render.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

UiSystem::UiSystem(World& world, UiOptions options) : world_(world), options_(options) {
  Hook();
}

UiSystem::~UiSystem() = default;

// Can be called again at will: the two connections are tested separately, so a repeat adds only
// the one that is missing.
void UiSystem::Hook() {
  // The callbacks may keep `this` and the service that calls them: the connections end with
  // this service, and a service that goes first takes its list with it.
  if (!inputListener_.connected())
    if (Input* input = world_.service<Input>())
      inputListener_ = input->AddPolledListener([this, input] { OnPolled(*input); });
  if (!overlaySource_.connected())
    if (Renderer* renderer = world_.service<Renderer>())
      overlaySource_ = renderer->AddOverlaySource([this, renderer] { Draw(*renderer); });
}

void UiSystem::OnPhase(Phase phase) {
  // Services are added while the World is set up, not inside a frame: looking for one that came
  // after this service once a frame, where the frame begins, is enough.
  if (phase == Phase::Input && (!inputListener_.connected() || !overlaySource_.connected())) Hook();
  if (phase == Phase::Animation) RunAnimators();
}

glm::ivec2 UiSystem::screenSize() const {
  if (const Renderer* r = world_.service<Renderer>()) return {r->screenWidth(), r->screenHeight()};
  return options_.screenSize;
}

// Registration -----------------------------------------------------------------------------------

void UiSystem::Register(Canvas* c) {
  // A canvas already listed keeps its sequence number. One that was unregistered and comes back
  // gets a higher number, and so lands on top of others with the same order.
  for (auto& [ref, seq] : canvases_)
    if (ref.get() == c) return;
  canvases_.emplace_back(Ref<Canvas>(c), nextSeq_++);
}

void UiSystem::Unregister(Canvas* c) {
  std::erase_if(canvases_, [c](const auto& e) { return !e.first || e.first.get() == c; });
}

void UiSystem::Register(Animator* a) {
  for (auto& ref : animators_)
    if (ref.get() == a) return;
  animators_.emplace_back(a);
}

void UiSystem::Unregister(Animator* a) {
  std::erase_if(animators_, [a](const Ref<Animator>& r) { return !r || r.get() == a; });
}

void UiSystem::RunAnimators() {
  // Animators made or enabled by a behaviour start in the next phase.
  const std::vector<Ref<Animator>> now = animators_;
  const Clock& clock = world_.time();
  for (const Ref<Animator>& r : now) {
    // Looked up again at its turn, since a behaviour run by an earlier animator may have destroyed
    // or disabled this one.
    Animator* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->unscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime());
  }
  // The loop walks a copy, so Register and Unregister may change animators_ during Advance; dead
  // references are dropped afterwards.
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

// Layout and collection --------------------------------------------------------------------------

namespace {
/// The interface's own kinds of component, told apart by the engine's type information (one
/// walk up the type's bases) rather than by a cast per kind.
enum class Kind { Other, Canvas, Group, Graphic, Selectable };

struct Kinds {
  const TypeInfo* canvas = &Canvas::StaticType();
  const TypeInfo* group = &CanvasGroup::StaticType();
  const TypeInfo* graphic = &Graphic::StaticType();
  const TypeInfo* selectable = &Selectable::StaticType();

  Kind Of(const Component& c) const {
    // Starts at the component's exact type and climbs, so a Button, which has no entry of its own,
    // is recognised through its base Selectable.
    for (const TypeInfo* t = &c.typeInfo(); t; t = t->base) {
      if (t == graphic) return Kind::Graphic;
      if (t == selectable) return Kind::Selectable;
      if (t == group) return Kind::Group;
      if (t == canvas) return Kind::Canvas;
    }
    return Kind::Other;
  }
};

const Kinds& TheKinds() {
  static const Kinds kinds;
  return kinds;
}

/// Every live graphic at and below `o` on active objects (what GetComponentsInChildren finds).
template <class F>
void ForEachGraphicBelow(GameObject* o, F&& f) {
  if (o->doomed() || !o->activeInHierarchy()) return;
  for (const auto& c : o->components())
    if (auto* g = c->As<Graphic>(); g && !c->doomed()) f(g);
  for (int i = 0; i < o->childCount(); ++i) ForEachGraphicBelow(o->GetChild(i), f);
}

void SyncTree(GameObject* o, const Rect& parent) {
  if (o->doomed() || !o->activeInHierarchy()) return;
  // The object's first live RectTransform and first live Canvas, in one look at its components.
  RectTransform* rt = nullptr;
  const Canvas* canvas = nullptr;
  for (const auto& c : o->components()) {
    if (c->doomed()) continue;
    if (!rt && c->Is<RectTransform>())
      rt = static_cast<RectTransform*>(c.get());
    else if (!canvas && c->Is<Canvas>())
      canvas = static_cast<const Canvas*>(c.get());
  }
  // An object without a RectTransform hands its children a zero rectangle at the origin.
  Rect own{};
  if (rt) {
    rt->Sync(parent, canvas);
    // Computed from the size already at hand; rect() would climb the ancestors again for every
    // object. It has to follow the parent's own layout, hence the walk from the top down.
    own = rt->RectIn(parent.size());
  }
  for (int i = 0; i < o->childCount(); ++i) SyncTree(o->GetChild(i), own);
}
}  // namespace

void UiSystem::Layout() {
  // Dead references go first, which lets the loop use ref.get() without a null test.
  std::erase_if(canvases_, [](const auto& e) { return !e.first; });
  for (auto& [ref, seq] : canvases_) {
    Canvas* c = ref.get();
    // Only root canvases start a pass; objects under a nested canvas are reached through the
    // root's tree.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    const Rect screen = c->DriveRoot();
    GameObject* o = c->gameObject();
    for (int i = 0; i < o->childCount(); ++i) SyncTree(o->GetChild(i), screen);
  }
}

// Appends the object and then its children, so a parent stands before its children and an earlier
// sibling before a later one. Drawing reads this order forwards, hit testing backwards. alpha,
// blocks and interactable are passed by value: what a group changes here reaches the descendants
// but not the siblings.
void UiSystem::CollectFrom(GameObject* o, float alpha, bool blocks, bool interactable,
                           Gathered& out, bool isLayerRoot) {
  if (o->doomed() || !o->activeInHierarchy()) return;
  const Kinds& k = TheKinds();
  const size_t graphicsBegin = out.graphics.size();
  const size_t looksBegin = out.looks.size();
  // Whether the groups let things be interactable, as GroupStateOf tells it: every group on the
  // object, and those above unless one of the object's own ignores them.
  bool ownInteractable = true, ignoresAbove = false;
  for (const auto& comp : o->components()) {
    switch (k.Of(*comp)) {
      case Kind::Canvas:
        // A disabled canvas hides what is below it; an overriding one draws in its own layer.
        if (auto* c = static_cast<Canvas*>(comp.get());
            !isLayerRoot && (!c->enabled() || c->overrideSorting)) {
          // Components listed ahead of the canvas may already have added their graphics and looks,
          // so these are cut off again before the branch is left.
          out.graphics.resize(graphicsBegin);
          out.looks.resize(looksBegin);
          return;
        }
        break;
      case Kind::Group: {
        auto* g = static_cast<CanvasGroup*>(comp.get());
        if (!g->enabled() || g->doomed()) break;
        ownInteractable = ownInteractable && g->interactable;
        ignoresAbove = ignoresAbove || g->ignoreParentGroups;
        // Such a group replaces what came from above, others combine with it: an inherited alpha
        // of 0.5 and a group alpha of 0.5 give 0.25, or 0.5 when the group ignores its parents.
        if (g->ignoreParentGroups) {
          alpha = g->alpha;
          blocks = g->blocksRaycasts;
        } else {
          alpha *= g->alpha;
          blocks = blocks && g->blocksRaycasts;
        }
        break;
      }
      case Kind::Graphic:
        out.graphics.push_back(static_cast<Graphic*>(comp.get()));
        break;
      case Kind::Selectable:
        out.looks.push_back({static_cast<Selectable*>(comp.get()), false});
        break;
      case Kind::Other:
        break;
    }
  }
  // Settled after the loop because a group may stand behind a selectable in the component list. If
  // the groups above forbid interaction but one here allows it and ignores its parents, the result
  // is true.
  interactable = ownInteractable && (ignoresAbove || interactable);
  // Fills in the verdict for this object's selectables, which were added with a placeholder false.
  for (size_t i = looksBegin; i < out.looks.size(); ++i) out.looks[i].groupsAllow = interactable;
  // Taken before the children add theirs, so the object's graphics form one unbroken index range.
  // Indices stay valid when the vector reallocates.
  out.elements.push_back({o, alpha, blocks, static_cast<uint32_t>(graphicsBegin),
                          static_cast<uint32_t>(out.graphics.size())});
  // Children are passed as non-roots, so an overriding canvas among them stops this walk and is
  // gathered under its own layer.
  for (int i = 0; i < o->childCount(); ++i)
    CollectFrom(o->GetChild(i), alpha, blocks, interactable, out, false);
}

void UiSystem::Collect(Gathered& out) {
  // Clearing keeps the vectors' capacity, so repeated gathering can reuse the memory.
  out.layers.clear();
  out.elements.clear();
  out.graphics.clear();
  out.looks.clear();
  for (auto& [ref, seq] : canvases_) {
    Canvas* c = ref.get();
    if (!c || !c->isActiveAndEnabled() || !c->ownsLayer()) continue;
    Gathered::Layer layer{};
    layer.order = c->renderOrder();
    layer.seq = seq;
    layer.canvas = c;
    layer.elementsBegin = static_cast<uint32_t>(out.elements.size());
    layer.looksBegin = static_cast<uint32_t>(out.looks.size());
    GameObject* o = c->gameObject();
    // The walk starts at the canvas itself, which may sit deep in a tree, so the effect of the
    // groups above it is brought in here.
    const GroupState above = o->parent() ? GroupStateOf(o->parent()) : GroupState{};
    CollectFrom(o, above.alpha, above.blocksRaycasts, above.interactable, out, true);
    layer.elementsEnd = static_cast<uint32_t>(out.elements.size());
    layer.looksEnd = static_cast<uint32_t>(out.looks.size());
    out.layers.push_back(layer);
  }
  std::stable_sort(out.layers.begin(), out.layers.end(),
                   [](const Gathered::Layer& a, const Gathered::Layer& b) {
                     // Ascending, so the last layer is the topmost; equal orders fall back to
                     // registration, the later one on top.
                     return a.order != b.order ? a.order < b.order : a.seq < b.seq;
                   });
}

GameObject* UiSystem::Raycast(Vec2 p) {
  // Laid out afresh so that the test sees changes made since the last layout, for instance by the
  // handler of an earlier event in the same frame.
  Layout();
  Gathered& g = hitLists_;
  Collect(g);
  // Layers and their elements are both read backwards, so the first hit is the one drawn last.
  for (auto l = g.layers.rbegin(); l != g.layers.rend(); ++l)
    for (uint32_t e = l->elementsEnd; e-- > l->elementsBegin;) {
      const Gathered::Element& el = g.elements[e];
      // Skips this element only; something drawn beneath it can still be hit. The gathered alpha
      // is not consulted, so fading alone does not let the pointer through.
      if (!el.blocksRaycasts) continue;
      for (uint32_t i = el.graphicsBegin; i < el.graphicsEnd; ++i) {
        const Graphic* gr = g.graphics[i];
        if (gr->raycastTarget && gr->isActiveAndEnabled() && !gr->doomed() && gr->HitTest(p))
          return el.object;
      }
    }
  return nullptr;
}

// Drawing ----------------------------------------------------------------------------------------

void UiSystem::Draw(Renderer& renderer) {
  Layout();
  DrawLayers(renderer);
}

void UiSystem::DrawLayers(Renderer& renderer) {
  // Kept apart from the lists Raycast fills, so a raycast made during drawing does not overwrite
  // them.
  Gathered& g = drawLists_;
  Collect(g);
  // Looks first (a button may tint a graphic drawn before it), then the drawing.
  for (Graphic* gr : g.graphics) {
    // Looks are rebuilt from neutral values for each drawing, so one that no longer applies leaves
    // nothing behind.
    gr->stateTint = Color(1.0f);
    gr->stateAlpha = 1.0f;
  }
  for (const Gathered::Layer& l : g.layers)
    for (uint32_t i = l.looksBegin; i < l.looksEnd; ++i) {
      Selectable* s = g.looks[i].selectable;
      // An off toggle hides its graphic even while the toggle component is disabled; the tint
      // below needs an enabled selectable.
      if (auto* t = s->As<Toggle>(); t && !t->isOn)
        if (Graphic* check = t->graphic.get())
          ForEachGraphicBelow(check->gameObject(), [](Graphic* gr) { gr->stateAlpha = 0.0f; });
      // IsInteractable, with the fade groups' verdict already gathered.
      if (s->isActiveAndEnabled())
        if (Graphic* gr = s->TargetGraphic())
          gr->stateTint = s->TintFor(s->interactable && !s->doomed() && g.looks[i].groupsAllow);
    }
  for (const Gathered::Layer& l : g.layers) {
    DrawContext ctx;
    ctx.renderer = &renderer;
    ctx.queue = renderer.drawsThisFrame();
    ctx.order = l.order;
    ctx.scaleFactor = l.canvas->scaleFactor();
    for (uint32_t e = l.elementsBegin; e < l.elementsEnd; ++e) {
      const Gathered::Element& el = g.elements[e];
      // Children are elements of their own, so one whose group ignores its parents is still drawn
      // under a fully faded parent.
      if (el.alpha <= 0.0f) continue;
      ctx.alpha = el.alpha;
      for (uint32_t i = el.graphicsBegin; i < el.graphicsEnd; ++i) {
        const Graphic* gr = g.graphics[i];
        if (gr->isActiveAndEnabled() && !gr->doomed()) gr->Draw(ctx);
      }
    }
  }
}

// Pointer ----------------------------------------------------------------------------------------

Connection UiSystem::AddPointerBlocker(PointerBlocker blocker) {
  return blockers_.Add({nextBlocker_++, std::move(blocker)});
}

bool UiSystem::Blocked(Vec2 p, int& taker) {
  if (const Panels* panels = world_.service<Panels>(); panels && panels->WantsPointer()) {
    // Being nonzero, this marks the press as taken, so its later moves and release are kept from
    // the interface as well.
    taker = -1;
    return true;
  }
  // The highest priority takes it; among equal priorities the blocker added first.
  int best = 0, bestPriority = 0;
  blockers_.ForEach([&](const Blocker& b) {
    // Testing best == 0 admits the first match whatever its priority, negative ones included.
    // contains is asked only of blockers that could still win.
    if ((best == 0 || b.b.priority > bestPriority) && b.b.contains && b.b.contains(p)) {
      best = b.id;
      bestPriority = b.b.priority;
    }
  });
  if (best == 0) return false;
  taker = best;
  return true;
}

// A blocker removed in the middle of a gesture is not found here, and the event is dropped.
void UiSystem::SendToBlocker(int id, PointerPhase phase, Vec2 p) {
  blockers_.ForEach([&](const Blocker& b) {
    if (b.id != id) return true;
    if (b.b.onPointer) b.b.onPointer(phase, p);
    return false;
  });
}

bool UiSystem::IsPointerOverInterface(Vec2 p) {
  int taker = 0;
  // The raycast, with the layout it brings, runs only when no panel or blocker takes the point.
  return Blocked(p, taker) || Raycast(p) != nullptr;
}

bool UiSystem::pointerDownThisFrame() const {
  const Input* in = world_.service<Input>();
  return in && in->pointerDownThisFrame();
}

void UiSystem::OnPolled(const Input& input) {
  pressTaken_ = false;
  // A copy, not a reference: a handler may feed the input (Input::Pointer appends to the list
  // being walked), and the events of this poll are the ones handled.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::vector<PointerEvent> events = input.pointerEvents();
  for (const PointerEvent& e : events) HandlePointer(e.phase, e.position, e.pointer);
}

GameObject* UiSystem::pressedObject() const {
  return presses_.empty() ? nullptr : presses_.front().e.pointerPress.get();
}

UiSystem::Press* UiSystem::PressOf(int id) {
  for (Press& press : presses_)
    if (press.pointer == id) return &press;
  return nullptr;
}

void UiSystem::HandlePointer(PointerPhase phase, Vec2 p, int id) {
  switch (phase) {
    case PointerPhase::Down:
      PointerDown(id, p);
      break;
    case PointerPhase::Move:
      PointerMove(id, p);
      break;
    case PointerPhase::Up:
      PointerUp(id, p);
      break;
  }
}

namespace {
/// Live, enabled components of `o` that implement H.
template <class H>
std::vector<Ref<Component>> HandlersOn(GameObject* o) {
  std::vector<Ref<Component>> out;
  if (!o || o->doomed()) return out;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->doomed())
      out.emplace_back(c.get());
  return out;
}

/// The first of `o` and its ancestors with a handler of H.
template <class H>
GameObject* FindHandler(GameObject* o) {
  // A disabled handler does not count, so the press passes to an ancestor. A button that is
  // enabled but not interactable still takes it.
  for (; o; o = o->parent())
    if (!HandlersOn<H>(o).empty()) return o;
  return nullptr;
}

/// Runs `call` on every handler of H on `o` (still live when its turn comes).
template <class H, class F>
void Send(GameObject* o, F&& call) {
  for (const Ref<Component>& r : HandlersOn<H>(o)) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    call(*dynamic_cast<H*>(c));
  }
}

// The hit object comes first and its outermost ancestor last; no hit gives an empty chain.
std::vector<Ref<GameObject>> ChainOf(GameObject* hit) {
  std::vector<Ref<GameObject>> out;
  for (GameObject* o = hit; o; o = o->parent()) out.emplace_back(o);
  return out;
}
}  // namespace

void UiSystem::UpdateHover(int id, Vec2 p, GameObject* hit, const PointerEventData& base) {
  std::vector<Ref<GameObject>> chain = ChainOf(hit);
  PointerEventData e = base;
  e.position = p;
  e.pointerCurrentRaycast = hit;
  e.pointerId = id;
  auto contains = [](const std::vector<Ref<GameObject>>& v, const Ref<GameObject>& r) {
    return std::find(v.begin(), v.end(), r) != v.end();
  };
  auto mine =
      std::find_if(hovered_.begin(), hovered_.end(), [id](const auto& h) { return h.first == id; });
  if (mine == hovered_.end()) mine = hovered_.insert(hovered_.end(), {id, {}});
  const std::vector<Ref<GameObject>> old = std::exchange(mine->second, chain);
  // An object another pointer is over has had its enter and keeps it.
  auto otherOver = [&](const Ref<GameObject>& o) {
    return std::any_of(hovered_.begin(), hovered_.end(),
                       [&](const auto& h) { return h.first != id && contains(h.second, o); });
  };
  for (const Ref<GameObject>& o : old)
    if (o && !contains(chain, o) && !otherOver(o))
      Send<PointerExitHandler>(o.get(), [&](PointerExitHandler& h) { h.OnPointerExit(e); });
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (*it && !contains(old, *it) && !otherOver(*it))
      Send<PointerEnterHandler>(it->get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void UiSystem::PointerDown(int id, Vec2 p) {
  if (PressOf(id)) {
    PointerMove(id, p);
    return;
  }
  // Handlers below may start or end other presses: the press is looked up by its pointer
  // whenever it is needed again.
  presses_.push_back(Press{});
  presses_.back().pointer = id;
  presses_.back().lastPosition = p;
  presses_.back().e.pointerId = id;
  int taker = 0;
  if (Blocked(p, taker)) {
    presses_.back().blocker = taker;
    pressTaken_ = true;
    UpdateHover(id, p, nullptr, presses_.back().e);
    SendToBlocker(taker, PointerPhase::Down, p);
    return;
  }
  GameObject* hit = Raycast(p);
  if (hit) pressTaken_ = true;
  PointerEventData e = presses_.back().e;
  e.position = p;
  e.pressPosition = p;
  e.pointerCurrentRaycast = hit;
  e.eligibleForClick = true;
  UpdateHover(id, p, hit, e);
  // Who takes the press: the first down handler above the hit, else the first click handler.
  GameObject* pressed = FindHandler<PointerDownHandler>(hit);
  const bool hasDown = pressed != nullptr;
  if (!pressed) pressed = FindHandler<PointerClickHandler>(hit);
  const double now = world_.time().realtimeSinceStartup();
  if (pressed && lastPress_.get() == pressed && now - lastClickTime_ < options_.doubleClickSeconds)
    ++clickCount_;
  else
    clickCount_ = 1;
  lastClickTime_ = now;
  lastPress_ = pressed;
  e.clickCount = clickCount_;
  e.clickTime = now;
  e.pointerPress = pressed;
  e.pointerDrag = FindHandler<DragHandler>(hit);
  if (GameObject* drag = e.pointerDrag.get())
    Send<InitializePotentialDragHandler>(
        drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  if (Press* press = PressOf(id)) press->e = e;
  if (hasDown)
    Send<PointerDownHandler>(pressed, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::PointerMove(int id, Vec2 p) {
  Press* press = PressOf(id);
  if (!press) {
    UpdateHover(id, p, Raycast(p), PointerEventData{.pointerId = id});
    return;
  }
  if (press->blocker != 0) {
    SendToBlocker(press->blocker, PointerPhase::Move, p);
    return;
  }
  press->e.delta = p - press->lastPosition;
  press->lastPosition = p;
  press->e.position = p;
  GameObject* hit = Raycast(p);
  press->e.pointerCurrentRaycast = hit;
  const PointerEventData hover = press->e;
  UpdateHover(id, p, hit, hover);
  if (!(press = PressOf(id))) return;
  PointerEventData& e = press->e;
  GameObject* drag = e.pointerDrag.get();
  const float threshold = e.useDragThreshold ? options_.dragThreshold : 0.0f;
  if (drag && !e.dragging && p != e.pressPosition &&
      glm::length(p - e.pressPosition) >= threshold) {
    e.dragging = true;
    const PointerEventData begin = e;
    Send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(begin); });
    if (!(press = PressOf(id))) return;
    // Dragging moves the press to the drag object: the press object is let go, without a click.
    if (GameObject* pressed = press->e.pointerPress.get(); pressed != drag) {
      press->e.eligibleForClick = false;
      press->e.pointerPress.reset();
      const PointerEventData up = press->e;
      Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(up); });
      if (!(press = PressOf(id))) return;
    }
  }
  if (press->e.dragging && press->e.delta != Vec2(0.0f)) {
    const PointerEventData d = press->e;
    Send<DragHandler>(d.pointerDrag.get(), [&](DragHandler& h) { h.OnDrag(d); });
  }
}

void UiSystem::PointerUp(int id, Vec2 p) {
  Press* press = PressOf(id);
  if (!press) return;
  const Press done = *press;
  std::erase_if(presses_, [id](const Press& q) { return q.pointer == id; });
  if (done.blocker != 0) {
    SendToBlocker(done.blocker, PointerPhase::Up, p);
    return;
  }
  PointerEventData e = done.e;
  e.delta = p - done.lastPosition;
  e.position = p;
  GameObject* hit = Raycast(p);
  e.pointerCurrentRaycast = hit;
  GameObject* pressed = e.pointerPress.get();
  Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
  // A click only when the release is over the object that took the press.
  if (pressed && e.eligibleForClick && FindHandler<PointerClickHandler>(hit) == pressed)
    Send<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
  if (e.dragging)
    Send<EndDragHandler>(e.pointerDrag.get(), [&](EndDragHandler& h) { h.OnEndDrag(e); });
  // The mouse stays over what lies under it; a lifted finger is over nothing.
  if (id == kMousePointer) {
    UpdateHover(id, p, Raycast(p), e);
  } else {
    UpdateHover(id, p, nullptr, e);
    std::erase_if(hovered_, [id](const auto& h) { return h.first == id; });
  }
}

}  // namespace eng::ui

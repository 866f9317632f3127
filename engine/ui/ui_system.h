#pragma once
/// The user-interface service: lays out the canvases, turns every pointer (the mouse, each
/// finger) into pointer events for the interface (engine/ui/events.h), runs the animators, and
/// draws the canvases over the 3D view.
///
/// Each pointer has a press of its own: a finger that holds the joystick keeps dragging it while
/// another finger presses and releases a button, and lifting one finger ends only its own press
/// (its up, click and end of drag).
///
/// Add it once: `world.AddService<eng::ui::UiSystem>(world)`, at any place in the service
/// order. It hooks itself to the Input service (events are dispatched in the Input phase,
/// right after the input sources are polled) and to the Renderer (the canvases are queued
/// before each frame's drawing and into every RenderImage; in a frame nobody sees they are laid
/// out and their looks and texts brought up to date, but no quads are made), whether those were
/// added before or after it: at construction, or at the first phase in which they exist. Both
/// hooks are connections held by this service, so the World may destroy the three in either
/// order.
/// Without the Input service there are no pointer events; without a Renderer nothing is drawn
/// and text has no layout, but rectangles, events fed by HandlePointer and animators still
/// work.
///
/// TAKING THE POINTER FIRST: Dear ImGui panels (the Panels service, when it wants the pointer: it
/// answers for where the pointer was at its last frame, so a first touch that lands on a panel
/// without having moved over it before still reaches the interface) and pointer blockers registered here take a press before the interface when they are under
/// it; the interface then sees nothing of that press, its moves or its release. A blocker is a
/// hit test on screen points with a priority (higher first) and an optional receiver of the
/// press it took (down, every move, up: the pointer stays its own until released). The native
/// stand-in's full-screen overlays register one while they are shown.

#include <functional>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/events.h"

namespace eng {
class Renderer;
}

namespace eng::ui {

class Canvas;
class Animator;
class Graphic;
class Selectable;

struct UiOptions {
  /// Screen size in pixels when the World has no Renderer.
  glm::ivec2 screenSize{1080, 1920};
  /// Pixels the pointer must move from the press point before a drag begins.
  float dragThreshold = 10.0f;
  /// Real seconds between two presses on the same object that make a double click.
  double doubleClickSeconds = 0.3;
};

/// A screen area that takes the pointer before the interface.
struct PointerBlocker {
  /// Higher priorities are asked first.
  int priority = 0;
  /// Whether a screen point (pixels, origin bottom left) is over the blocker. Required.
  std::function<bool(Vec2 screenPoint)> contains;
  /// Optional: receives the presses this blocker took: Down, every Move, Up.
  std::function<void(PointerPhase phase, Vec2 screenPoint)> onPointer;
};

class UiSystem final : public Service {
 public:
  explicit UiSystem(World& world, UiOptions options = {});
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void OnPhase(Phase phase) override;

  World& world() const { return world_; }
  const UiOptions& options() const { return options_; }
  /// Screen size in pixels (the renderer's, else the option).
  glm::ivec2 screenSize() const;

  // Pointer ------------------------------------------------------------------------------------
  /// The blocker is asked while the returned connection lives. One that ends while it holds a
  /// press still keeps the rest of that press (its moves and release) from the interface.
  Connection AddPointerBlocker(PointerBlocker blocker);
  /// The topmost raycast target under a screen point (graphics with raycastTarget, inside
  /// fade groups that block raycasts), or nullptr.
  GameObject* Raycast(Vec2 screenPoint);
  /// Whether a screen point is over a panel, a blocker or a raycast target of the interface.
  bool IsPointerOverInterface(Vec2 screenPoint);
  /// The primary pointer went down in this frame (a mouse press or a first finger), wherever.
  bool pointerDownThisFrame() const;
  /// A press of this frame was taken by a panel, a blocker or the interface (it hit a
  /// raycast target), so gameplay may leave it alone.
  bool pressTakenThisFrame() const { return pressTaken_; }
  /// The object that holds the earliest press still held (absent when none).
  GameObject* pressedObject() const;

  /// Feeds one event of pointer `id` (the Input hook does this for every event of the frame;
  /// tests without an Input service may call it).
  void HandlePointer(PointerPhase phase, Vec2 screenPoint, int id = kMousePointer);

  // Layout and drawing ------------------------------------------------------------------------
  /// Brings every canvas's rectangles and positions up to date.
  void Layout();
  /// Queues the canvases' drawing with the renderer (the renderer's overlay source does this).
  void Draw(Renderer& renderer);

  // Registration (by the components) ------------------------------------------------------------
  void Register(Canvas* c);
  void Unregister(Canvas* c);
  void Register(Animator* a);
  void Unregister(Animator* a);

 private:
  /// What one walk over the canvases finds, in drawing order: the layers (root and overriding
  /// canvases, sorted), their elements in hierarchy order, and for each element its graphics and
  /// its selectables in component order. Ranges index the flat lists.
  struct Gathered {
    struct Element {
      GameObject* object;
      float alpha;
      bool blocksRaycasts;
      uint32_t graphicsBegin, graphicsEnd;
    };
    struct Layer {
      int order;
      uint64_t seq;
      Canvas* canvas;
      uint32_t elementsBegin, elementsEnd;
      uint32_t looksBegin, looksEnd;
    };
    std::vector<Layer> layers;
    std::vector<Element> elements;
    std::vector<Graphic*> graphics;
    struct Look {
      Selectable* selectable;
      bool groupsAllow;  // every fade group at and above its object lets it be interactable
    };
    std::vector<Look> looks;  // buttons and toggles, whose looks tint graphics
  };
  /// Hooks to the Input service and the Renderer when they exist and are not hooked yet.
  void Hook();
  void OnPolled(const Input& input);
  /// Fills `out` (its lists keep their capacity) from the canvases as they are now.
  void Collect(Gathered& out);
  void CollectFrom(GameObject* o, float alpha, bool blocks, bool interactable, Gathered& out,
                   bool isLayerRoot);
  /// Queues the drawing of the laid-out canvases (only their looks and texts when the renderer
  /// does not draw this frame).
  void DrawLayers(Renderer& renderer);
  void RunAnimators();
  /// Whether a panel (taker -1) or a blocker (its id) takes a press at p.
  bool Blocked(Vec2 p, int& taker);
  /// Hands a pointer event to the blocker `id` if it is still there.
  void SendToBlocker(int id, PointerPhase phase, Vec2 p);
  /// Hover of pointer `id`: enter and exit go to objects that no other pointer is over.
  void UpdateHover(int id, Vec2 p, GameObject* hit, const PointerEventData& base);
  void PointerDown(int id, Vec2 p);
  void PointerMove(int id, Vec2 p);
  void PointerUp(int id, Vec2 p);

  World& world_;
  UiOptions options_;

  std::vector<std::pair<Ref<Canvas>, uint64_t>> canvases_;
  std::vector<Ref<Animator>> animators_;
  uint64_t nextSeq_ = 1;

  struct Blocker {
    int id;
    PointerBlocker b;
  };
  ListenerList<Blocker> blockers_;  // in the order added
  int nextBlocker_ = 1;

  // The presses held, one per pointer, in the order they began.
  struct Press {
    int pointer = kMousePointer;
    int blocker = 0;  // id of the blocker that took it (0: none; -1: the panels)
    PointerEventData e;
    Vec2 lastPosition{0.0f};
  };
  std::vector<Press> presses_;
  Press* PressOf(int id);
  // For each pointer seen: the object under it and its ancestors.
  std::vector<std::pair<int, std::vector<Ref<GameObject>>>> hovered_;
  Ref<GameObject> lastPress_;
  double lastClickTime_ = -1e9;
  int clickCount_ = 0;
  bool pressTaken_ = false;

  // Scratch lists of the drawing and of hit tests (kept apart: a hit test never runs inside
  // the drawing, but nothing is lost by not relying on it).
  Gathered drawLists_;
  Gathered hitLists_;

  // Last, so that they end first. Each list calls back only while its service exists.
  Connection inputListener_;
  Connection overlaySource_;
};

}  // namespace eng::ui

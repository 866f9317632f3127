#pragma once
/// Immediate-mode panels (Dear ImGui) for components that ask for them (`wantsGUI()` true:
/// their `OnGUI` runs every frame inside one ImGui frame), and for code panels added here.
/// A component whose type overrides `wantsGUI` is a panel hook of its World from its Awake
/// until it is destroyed (World::panelHooks); each frame visits those hooks alone, never the
/// whole scene, and a frame in which no hook wants a panel and no code panel is added makes no
/// ImGui frame.
///
/// Panels are drawn over the game's overlay by the renderer's pass; headless, the same panel
/// code runs (layout, clicks from the input service) and nothing is drawn. ImGui starts on the
/// first frame that has a panel, so a game without panels pays nothing.
///
/// The panel font is the renderer's CJK font, holding ASCII, ImGui's common simplified Chinese
/// set and every character passed to `AddGlyphs` (that set misses characters such as 帧).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/connection.h"
#include "engine/core/world.h"

namespace eng {

struct PanelsGl;

class Panels final : public Service {
 public:
  /// Add after the Renderer (it registers a pass with it) and the Input service.
  explicit Panels(World& world);
  ~Panels() override;

  /// True when a panel is under the pointer or holds it (last frame): the game's own interface
  /// should then leave the pointer alone.
  bool WantsPointer() const { return wantsPointer_; }
  /// Characters the panel font must hold (UTF-8); the font is rebuilt before the next frame.
  void AddGlyphs(std::string_view utf8);
  /// A panel drawn by code every frame (ImGui calls). Returns an id for RemovePanel.
  int AddPanel(std::function<void()> panel);
  void RemovePanel(int id);
  /// Panels run in the last frame (components and code panels).
  int panelsRun() const { return panelsRun_; }
  /// ImGui frames made since the service began (frames in which some panel ran).
  int64_t framesMade() const { return framesMade_; }
  /// Panel hooks looked at since the service began, over all frames: what the panels cost a
  /// frame that draws none.
  int64_t hooksVisited() const { return hooksVisited_; }

 private:
  void Frame(bool gl);
  bool Start(bool gl);
  void BuildFont();

  World& world_;
  Connection pass_;  // the renderer's pass; ends before the ImGui context goes
  bool started_ = false;
  const PanelsGl* glBackend_ = nullptr;  // the ImGui GL backend started, if any
  bool fontDirty_ = true;
  bool wantsPointer_ = false;
  int panelsRun_ = 0;
  int64_t framesMade_ = 0;
  int64_t hooksVisited_ = 0;
  std::vector<Ref<Component>> hooks_;  // this frame's hooks that want a panel (kept buffer)
  std::string glyphText_;
  std::string fontPath_;
  struct Panel {
    int id;
    std::function<void()> fn;
  };
  std::vector<Panel> panels_;
  int nextPanel_ = 1;
  void* context_ = nullptr;  // ImGuiContext
};

/// Panel drawing for code that does not speak ImGui itself; call it only while panels run (a
/// component's `OnGUI`, a code panel). A bare button alone in a borderless window exactly its
/// size, at `x`, `y` pixels from the top left of the view, so that only the button takes the
/// pointer from the game. `window` names that window (one name per button). True in the frame
/// the button is pressed.
bool PanelButton(const std::string& window, const std::string& label, float x, float y, float width,
                 float height);

}  // namespace eng

/*
 * Runs immediate-mode panel code in the renderer's pass and draws the result over the game view.
 * The constructor registers Frame with the renderer; Frame gathers the components that want a
 * panel, gives ImGui the screen size and input, runs component and code panels, then hands the
 * draw lists to the GL backend. Start creates the context and backend on the first frame that has
 * a panel, and BuildFont runs whenever the font is dirty, both before ImGui::NewFrame. ImGui works
 * on a current context, so Frame and the destructor set it first.
 */
#include "engine/panels/panels.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/panels/imgui_gles3.h"
#include "engine/render/render.h"
#include "engine/render/text.h"

namespace eng {

/// ImGui's GL renderer backend for the context's flavour: the desktop one of libimgui, or the
/// same backend built for GLES 3.
struct PanelsGl {
  bool (*Init)(const char* glslVersion);
  const char* glslVersion;
  void (*Shutdown)();
  void (*NewFrame)();
  void (*RenderDrawData)(ImDrawData* drawData);
  bool (*CreateFontsTexture)();
  void (*DestroyFontsTexture)();
};

namespace {
constexpr PanelsGl kDesktopGl{ImGui_ImplOpenGL3_Init,
                              "#version 330 core",
                              ImGui_ImplOpenGL3_Shutdown,
                              ImGui_ImplOpenGL3_NewFrame,
                              ImGui_ImplOpenGL3_RenderDrawData,
                              ImGui_ImplOpenGL3_CreateFontsTexture,
                              ImGui_ImplOpenGL3_DestroyFontsTexture};
constexpr PanelsGl kGles3{ImGui_ImplGles3_Init,
                          "#version 300 es",
                          ImGui_ImplGles3_Shutdown,
                          ImGui_ImplGles3_NewFrame,
                          ImGui_ImplGles3_RenderDrawData,
                          ImGui_ImplGles3_CreateFontsTexture,
                          ImGui_ImplGles3_DestroyFontsTexture};

// Slots in ImGui's key table for the keys panels use.
constexpr int kImKeys[][2] = {
    {ImGuiKey_Tab, static_cast<int>(Key::Tab)},
    {ImGuiKey_LeftArrow, static_cast<int>(Key::Left)},
    {ImGuiKey_RightArrow, static_cast<int>(Key::Right)},
    {ImGuiKey_UpArrow, static_cast<int>(Key::Up)},
    {ImGuiKey_DownArrow, static_cast<int>(Key::Down)},
    {ImGuiKey_Backspace, static_cast<int>(Key::Backspace)},
    {ImGuiKey_Delete, static_cast<int>(Key::Delete)},
    {ImGuiKey_Enter, static_cast<int>(Key::Return)},
    {ImGuiKey_Escape, static_cast<int>(Key::Escape)},
    {ImGuiKey_Space, static_cast<int>(Key::Space)},
    {ImGuiKey_A, 'a'},
    {ImGuiKey_C, 'c'},
    {ImGuiKey_V, 'v'},
    {ImGuiKey_X, 'x'},
    {ImGuiKey_Z, 'z'},
};

}  // namespace

Panels::Panels(World& world) : world_(world) {
  Renderer* r = world_.service<Renderer>();
  if (!r) {
    log::Warning("Panels: no renderer; panels do not run");
    return;
  }
  pass_ = r->AddPass([this](bool gl) { Frame(gl); });
}

// The pass goes first so that Frame cannot run on a context being destroyed. The backend keeps its
// data in the current context, so Shutdown has to come before DestroyContext.
Panels::~Panels() {
  pass_.Disconnect();
  if (context_) {
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    if (glBackend_) glBackend_->Shutdown();
    ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
  }
}

// Only marks the font dirty: ImGui locks its atlas between NewFrame and Render, and a panel may
// call this while it runs.
void Panels::AddGlyphs(std::string_view utf8) {
  glyphText_ += utf8;
  fontDirty_ = true;
}

// Ids count up from 1 and are not reused, so removing an id twice changes nothing.
int Panels::AddPanel(std::function<void()> panel) {
  panels_.push_back({nextPanel_, std::move(panel)});
  return nextPanel_++;
}

void Panels::RemovePanel(int id) {
  std::erase_if(panels_, [id](const Panel& p) { return p.id == id; });
}

bool Panels::Start(bool gl) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Each ImGui key maps to its own index, which lets Frame fill KeysDown by ImGuiKey instead of by
  // engine key code.
  for (auto [slot, key] : kImKeys) io.KeyMap[slot] = slot;
  if (Renderer* r = world_.service<Renderer>()) {
    fontPath_ = r->text().available() ? r->text().fontPath() : "";
    if (gl) {
      const PanelsGl& backend = r->gles() ? kGles3 : kDesktopGl;
      if (backend.Init(backend.glslVersion))
        glBackend_ = &backend;
      else
        log::Warning("Panels: cannot start the ImGui GL backend; panels are not drawn");
    }
  }
  // Set even when the backend failed to start: panels then still run without being drawn, and the
  // start is not tried again each frame.
  started_ = true;
  return true;
}

void Panels::BuildFont() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  bool loaded = false;
  if (!fontPath_.empty()) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.AddRanges(io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
    builder.AddText(glyphText_.c_str());
    static ImVector<ImWchar> ranges;  // must outlive the atlas build
    ranges.clear();
    builder.BuildRanges(&ranges);
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    loaded =
        io.Fonts->AddFontFromFileTTF(fontPath_.c_str(), 18.0f, &config, ranges.Data) != nullptr;
  }
  if (!loaded) io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Builds the atlas. This is needed without a backend too, since NewFrame expects a built font;
  // the pixels returned are not used here.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (glBackend_) {
    glBackend_->DestroyFontsTexture();
    glBackend_->CreateFontsTexture();
  }
  fontDirty_ = false;
}

void Panels::Frame(bool gl) {
  // Only the components that declare a panel are visited: nothing walks the scenes, and with
  // no hook and no code panel a frame costs this check and no ImGui frame.
  hooks_.clear();
  for (Component* c : world_.panelHooks()) {
    ++hooksVisited_;
    // Kept as Refs because one panel's code may destroy a component whose turn comes later; the
    // loop that runs them skips a Ref that reads as null.
    if (!c->doomed() && c->isActiveAndEnabled() && c->wantsGUI()) hooks_.emplace_back(c);
  }
  panelsRun_ = 0;
  if (hooks_.empty() && panels_.empty()) {
    // Otherwise the value from the last frame with a panel would stick and keep the game's
    // interface off the pointer.
    wantsPointer_ = false;
    return;
  }
  if (!started_ && !Start(gl)) return;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  if (fontDirty_) BuildFont();

  ImGuiIO& io = ImGui::GetIO();
  Renderer* r = world_.service<Renderer>();
  const float h = r ? static_cast<float>(r->screenHeight()) : 1.0f;
  io.DisplaySize = ImVec2(r ? static_cast<float>(r->screenWidth()) : 1.0f, h);
  // ImGui needs a time step above zero, so a frame of 0 s counts as 0.0001 s.
  io.DeltaTime = std::max(world_.time().unscaledDeltaTime(), 1e-4f);
  if (Input* in = world_.service<Input>()) {
    const Vec2 p = in->pointerPosition();
    // The pointer's rows run from the bottom, ImGui's from the top: with a height of 1080, row 0
    // becomes 1079 and row 1079 becomes 0.
    io.MousePos = ImVec2(p.x, h - 1.0f - p.y);
    // A press that began this frame counts even if it also ended in it.
    io.MouseDown[0] = in->pointerHeld() || in->pointerDownThisFrame();
    io.MouseWheel = in->scrollDelta();
    if (!in->textInput().empty()) io.AddInputCharactersUTF8(in->textInput().c_str());
    for (auto [slot, key] : kImKeys) io.KeysDown[slot] = in->GetKey(static_cast<Key>(key));
    io.KeyCtrl = in->GetKey(Key::LeftControl);
    io.KeyShift = in->GetKey(Key::LeftShift);
    io.KeyAlt = in->GetKey(Key::LeftAlt);
  }
  if (glBackend_) glBackend_->NewFrame();
  ImGui::NewFrame();
  ++framesMade_;
  for (Ref<Component>& c : hooks_)
    if (Component* live = c.get()) {
      live->OnGUI();
      ++panelsRun_;
    }
  // Panels may add or remove panels while they run, so the ids are copied first and each is looked
  // up again. One added now waits for the next frame; one removed before its turn is skipped.
  std::vector<int> ids;
  for (const Panel& p : panels_) ids.push_back(p.id);
  for (int id : ids)
    for (const Panel& p : panels_)
      if (p.id == id) {
        // The copy keeps the function alive if the panel removes itself. The call may also
        // reallocate panels_, so the loop must break afterwards rather than advance.
        auto fn = p.fn;
        fn();
        ++panelsRun_;
        break;
      }
  ImGui::Render();
  wantsPointer_ = io.WantCaptureMouse;
  if (gl && glBackend_) {
    ImDrawData* draw = ImGui::GetDrawData();
    if (r && draw) {
      // Panels lie on the game view: draw into the whole window with the view's offset (ImGui's
      // rows run from the top).
      const PixelRect v = r->viewRect();
      const glm::ivec2 win = r->windowSize();
      // In a 1920x1200 window with a 1920x1080 view at y 60, the top bar is 1200 - 60 - 1080 = 60
      // rows, so DisplayPos.y is -60 and a panel at y 0 is drawn 60 rows down.
      draw->DisplayPos =
          ImVec2(static_cast<float>(-v.x), static_cast<float>(-(win.y - v.y - v.height)));
      draw->DisplaySize = ImVec2(static_cast<float>(win.x), static_cast<float>(win.y));
      // A panel larger than the view stops at its edges, off the bars.
      const ImVec4 viewClip(0.0f, 0.0f, static_cast<float>(v.width), static_cast<float>(v.height));
      for (int i = 0; i < draw->CmdListsCount; ++i)
        for (ImDrawCmd& cmd : draw->CmdLists[i]->CmdBuffer)
          cmd.ClipRect =
              ImVec4(std::max(cmd.ClipRect.x, viewClip.x), std::max(cmd.ClipRect.y, viewClip.y),
                     std::min(cmd.ClipRect.z, viewClip.z), std::min(cmd.ClipRect.w, viewClip.w));
    }
    glBackend_->RenderDrawData(draw);
  }
}

bool PanelButton(const std::string& window, const std::string& label, float x, float y, float width,
                 float height) {
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  const ImVec2 size(width, height);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // ImGui's default minimum is 32x32, which would give a 20x20 button a larger window that takes
  // the pointer around it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::Begin(window.c_str(), nullptr, kFlags);
  const bool pressed = ImGui::Button(label.c_str(), size);
  // ImGui wants End whatever Begin returned, and the pop count must match the three pushes above.
  ImGui::End();
  ImGui::PopStyleVar(3);
  return pressed;
}

}  // namespace eng

#pragma once
/// The renderer: one engine service that owns the window (or none, headless), the textures,
/// the font atlas and the frame's draw lists, and draws every enabled camera in depth order
/// in the Render phase, then the screen-space overlay, then the panel passes, then presents.
///
/// INDEX
///   GlApi              the GL flavour a window asks for: GL 3.3 core or GLES 3.0
///   RendererOptions    window size, full screen, headless, GL flavour, font override
///   Image, TextureId   captured pixels; textures for screen-space quads
///   OverlayQuad        a textured quad in screen pixels at a sorting order (the UI draws these)
///   Renderer           the service: screen size, main camera, captures, overlay and text
///
/// Screen points are pixels of the game view with the origin at its bottom left. The game view
/// is the window, or, with `RendererOptions::viewAspect`, the largest rectangle of that aspect
/// centred in it (black bars beside or above it); everything but the window code works in view
/// pixels. Components (Camera,
/// MeshRenderer, Light, ParticleSystem) register themselves with the renderer of their World;
/// without a renderer they keep their state and draw nothing.
///
/// Headless: no GL at all. The same objects and frame run; particles simulate; captures are
/// drawn by a small software rasterizer from the same draw lists, so a headless screenshot
/// shows the scene too (without panels). A headless frame with no capture queued is seen by
/// nobody: its draw lists are not built and what is queued for it is dropped (see
/// drawsThisFrame), unless SetDrawUnseenFrames asks for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace eng {

class Camera;
class MeshRenderer;
class Light;
class Sky;
class ParticleSystem;
class TextEngine;
struct TextLayout;

/// How a camera starts its drawing.
enum class CameraClearFlags {
  SolidColor,  ///< clear colour and depth: the background colour
  Depth,       ///< clear depth only: draws over the cameras before it
  Nothing,     ///< clears nothing
};

/// The kind of GL context a window is opened with. Both draw the same pixels; GLES 3.0 is what
/// a phone's GPU speaks, GL 3.3 core what a desktop driver offers.
enum class GlApi {
  Gl33Core,  ///< OpenGL 3.3 core profile (GLES 3.0 only where no core context can be had)
  Gles3,     ///< OpenGL ES 3.0 (or a later ES 3.x the driver gives for it), nothing else
};

/// The name of a GL flavour as settings write it: "gl33" or "gles3".
const char* GlApiName(GlApi api);
/// The flavour of a name written by GlApiName; false for any other text.
bool ParseGlApi(std::string_view name, GlApi& api);

struct RendererOptions {
  /// No window and no GL (tests, autoplay). A window that cannot be opened also ends headless.
  bool headless = true;
  /// Window size in pixels, or the fixed screen size of a headless run. Portrait by default.
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  /// The GL context a window asks for (no effect headless).
  GlApi api = GlApi::Gl33Core;
  /// Width over height that the game view keeps inside the window or the headless screen,
  /// pillarboxed or letterboxed and centred; 0: the view is the whole window.
  float viewAspect = 0.0f;
  std::string title = "ScopeShot";
  /// A TrueType font file for text; empty: a CJK font found on the system at run time.
  std::string fontPath;
  /// Face index inside a font collection (.ttc).
  int fontIndex = 0;
};

/// Pixels in RGBA8, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  /// The pixel at (x, y) in screen convention (origin at the bottom left).
  Color PixelAt(int x, int y) const;
  /// Writes a PNG; alpha is written as 255. False (error logged) when the file cannot be written.
  bool WritePng(const std::string& path) const;
  /// Reads a PNG; empty on failure.
  static Image ReadPng(const std::string& path);
};

/// A texture of the renderer. 0 is the built-in white texture (plain coloured quads).
using TextureId = uint32_t;

/// A quad in screen pixels (origin bottom left), corners in the order bottom-left, bottom-right,
/// top-right, top-left, so that rotated and scaled rectangles can be drawn.
struct OverlayQuad {
  Vec2 corners[4];
  Vec2 uvMin{0, 0};  ///< texture coordinates of the bottom-left corner (v grows downwards in
  Vec2 uvMax{1, 1};  ///< the image: uvMin.y is the bottom row)
  TextureId texture = 0;
  Color color{1.0f};
  /// Later orders draw on top; equal orders draw in submission order.
  int order = 0;
};

/// A rectangle of whole pixels in the window (origin bottom left).
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

/// The game view inside a window of `window` pixels: the largest centred rectangle of the
/// aspect `aspect` (width over height), at least 1x1; the whole window for `aspect` <= 0.
PixelRect FitView(glm::ivec2 window, float aspect);

/// What a frame drew (for benchmarks and tests).
struct RenderStats {
  /// False when the frame's draw lists were not built (headless, no capture queued): the counts
  /// below are then all 0.
  bool drawn = false;
  int cameras = 0;
  int drawCalls = 0;
  int meshItems = 0;
  int particles = 0;
  int overlayQuads = 0;
};

namespace render {
class Backend;
struct FrameDesc;
struct TextureData;
}  // namespace render

class Renderer final : public Service {
 public:
  Renderer(World& world, RendererOptions options);
  ~Renderer() override;

  void OnPhase(Phase phase) override;

  World& world() const { return world_; }
  /// True when there is no GL context (headless run, or the window could not be opened).
  bool headless() const;
  /// "OpenGL 4.5 (Core Profile) Mesa ..." or "headless".
  std::string description() const;
  /// True when the GL context is OpenGL ES (false headless).
  bool gles() const;

  // Screen ---------------------------------------------------------------------------------------
  /// The game view's size in pixels: what cameras, the interface and the pointer work in.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  /// The window's drawable size (the headless screen's), pixels.
  glm::ivec2 windowSize() const { return window_; }
  /// Where the game view lies in the window, window pixels.
  PixelRect viewRect() const { return view_; }
  /// Width over height the view keeps (0: the whole window).
  float viewAspect() const { return options_.viewAspect; }
  /// Whether a point of the game view lies on it (not in a bar).
  bool OnScreen(Vec2 screenPoint) const;
  void SetFullscreen(bool on);
  bool fullscreen() const;
  /// Changes the window size (or the headless screen size).
  void SetScreenSize(int width, int height);

  // Cameras -----------------------------------------------------------------------------------
  /// The first enabled camera (active object) tagged "MainCamera"; nullptr if none.
  Camera* mainCamera() const;
  /// Enabled cameras on active objects in drawing order (depth, then the order they came in).
  std::vector<Camera*> cameras() const;
  /// The same list written into `out` (emptied first), for a caller that asks every frame and
  /// keeps its buffer: nothing is allocated once the buffer has grown.
  void CamerasInto(std::vector<const Camera*>& out) const;

  // Captures ----------------------------------------------------------------------------------
  /// Writes the screen to a PNG file at the end of this frame's drawing: at scale 1 the
  /// window's own pixels, at scale k > 1 the frame drawn again k times larger in each direction
  /// (both with the bars beside the game view). A relative path is taken from the working folder.
  void CaptureScreenshot(std::string path, int scale = 1);
  /// Draws the current state of the game view now (cameras and overlay, not the panels, no
  /// bars) at `scale` and returns the pixels. Empty (error logged) when the image would be too large.
  Image RenderImage(int scale = 1);
  // Screen-space drawing (this frame only) -----------------------------------------------------
  /// Queues a quad for this frame's overlay, drawn over every camera.
  void DrawQuad(const OverlayQuad& quad);
  /// A plain rectangle (x, y = bottom-left corner in pixels).
  void DrawRect(Vec2 min, Vec2 size, Color color, int order);
  /// Queues a laid-out text: glyph positions are taken from `origin` along the axes `xAxis` and
  /// `yAxis` (unit vectors for an unrotated, unscaled text).
  void DrawText(const TextLayout& text, Vec2 origin, Color color, int order, Vec2 xAxis = {1, 0},
                Vec2 yAxis = {0, 1});

  /// Sources of screen-space drawing (the user interface): run at the start of the Render
  /// phase, before the frame's draw lists are built, and by RenderImage; they queue their quads
  /// with DrawQuad/DrawText. Service order does not matter. The source stays while the returned
  /// connection lives; keep it in the object the source captures.
  Connection AddOverlaySource(std::function<void()> source);
  /// False while the overlay sources run for a frame that nobody sees (headless, no capture
  /// queued): what they queue then is dropped, so a source may skip making its quads. It must
  /// still do everything else it does, text layout above all: the order in which texts are
  /// first laid out decides where their glyphs sit in the atlas, and so the exact pixels of a
  /// later capture.
  bool drawsThisFrame() const { return !discarding_; }
  /// Also build the draw lists of frames that nobody sees (headless without a queued capture),
  /// as a window would: for tests and tools that read lastStats or compare with such frames.
  void SetDrawUnseenFrames(bool on) { drawUnseenFrames_ = on; }

  // Textures ----------------------------------------------------------------------------------
  /// A texture from RGBA8 pixels (rows from the top).
  TextureId CreateTexture(int width, int height, const uint8_t* rgba, bool linearFilter = true);
  /// Replaces a rectangle of a texture (rows from the top).
  void UpdateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba);
  /// A PNG under the assets folder by resource path (without extension), loaded once; 0 (error
  /// logged) when missing or unreadable.
  TextureId LoadTexture(std::string_view resourcePath);
  /// Size in pixels; (0, 0) for an unknown id.
  glm::ivec2 textureSize(TextureId id) const;
  /// Alpha (0 .. 1) of the texel at texture coordinates `uv` (v down, as in OverlayQuad), for
  /// alpha hit tests; 0 outside [0, 1] or for an unknown id.
  float TextureAlphaAt(TextureId id, Vec2 uv) const;

  // Text --------------------------------------------------------------------------------------
  /// The text engine (CJK font, glyph atlas); works headless as well.
  TextEngine& text();

  // Panels and statistics ---------------------------------------------------------------------
  /// A pass run every frame after the overlay and before presenting. `gl` is true when a GL
  /// context is current (draw then); headless passes only prepare. The pass stays while the
  /// returned connection lives.
  Connection AddPass(std::function<void(bool gl)> pass);
  const RenderStats& lastStats() const { return stats_; }
  /// Ambient light used when no Light of type Ambient is in the scene.
  void SetDefaultAmbient(Color c) { defaultAmbient_ = c; }

  // Registration by the components ------------------------------------------------------------
  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(MeshRenderer* m);
  void Unregister(MeshRenderer* m);
  void Register(Light* l);
  void Unregister(Light* l);
  void Register(ParticleSystem* p);
  void Unregister(ParticleSystem* p);
  void Register(Sky* s);
  void Unregister(Sky* s);

  /// Internal: texture pixels for the backends.
  const std::vector<render::TextureData>& textures() const { return textures_; }

 private:
  void AdoptExisting();
  /// Takes the window's size from the backend and places the view in it.
  void UpdateView();
  /// Fills `frame` from the components and the queued overlay; `takeOverlay` moves the queued
  /// quads into it (the frame's own drawing), else they are copied and stay queued.
  void BuildFrame(render::FrameDesc& frame, bool takeOverlay);
  /// Loads the textures the drawn materials name (once each, a failure logged once).
  void PrepareMaterialTextures();
  /// The texture loaded for a material's texture path; 0 when none or not loadable.
  TextureId MaterialTexture(const std::string& path) const;
  void SimulateParticles();
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T* item);

  World& world_;
  RendererOptions options_;
  std::unique_ptr<render::Backend> backend_;
  int width_ = 0;
  int height_ = 0;
  glm::ivec2 window_{0, 0};
  PixelRect view_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshes_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Sky*> skies_;
  std::unordered_map<std::string, TextureId> materialTextures_;
  std::vector<OverlayQuad> overlay_;
  std::vector<render::TextureData> textures_;
  std::vector<std::pair<std::string, TextureId>> loadedTextures_;
  std::unique_ptr<TextEngine> text_;
  ListenerList<std::function<void(bool)>> passes_;
  ListenerList<std::function<void()>> overlaySources_;
  bool drawUnseenFrames_ = false;
  bool discarding_ = false;  // the overlay sources run for a frame that is not drawn
  struct CaptureRequest {
    std::string path;
    int scale;
  };
  std::vector<CaptureRequest> captures_;
  std::unique_ptr<render::FrameDesc> frame_;  // the last frame's draw lists
  RenderStats stats_;
  Color defaultAmbient_{0.4f, 0.4f, 0.45f, 1.0f};
};

}  // namespace eng

#pragma once
/// Drawing backends of the renderer (internal): OpenGL in a window, and the software
/// rasterizer used headless and for headless captures.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame.h"
#include "engine/render/render.h"

struct SDL_Window;

namespace eng::render {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool hasGl() const = 0;
  /// True when the GL context is OpenGL ES.
  virtual bool gles() const { return false; }
  virtual std::string description() const = 0;
  /// The drawable size in pixels (the window's; the fixed size headless).
  virtual glm::ivec2 drawableSize() const = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  /// Draws the frame on screen (GL) or does nothing (headless). Counts draw calls in `stats`.
  virtual void DrawToScreen(const FrameDesc& frame, const std::vector<TextureData>& textures,
                            RenderStats& stats) = 0;
  /// Draws the frame into an image `scale` times larger in each direction.
  virtual Image DrawToImage(const FrameDesc& frame, const std::vector<TextureData>& textures,
                            int scale) = 0;
  /// The pixels of the screen as last drawn (GL: the back buffer before presenting).
  virtual Image ReadScreen(const FrameDesc& frame, const std::vector<TextureData>& textures) = 0;
  virtual void Present() = 0;
};

/// The size of the window's drawable as the window system has it (X11 with GLX), which may
/// differ from SDL's idea of it after a full-screen switch that no window manager carried out.
/// False where it cannot be asked.
bool WindowSystemDrawableSize(SDL_Window* window, glm::ivec2& size);

/// Software rasterizer: no window, draws only into images.
std::unique_ptr<Backend> MakeSoftwareBackend(int width, int height);
/// An SDL window with the GL context `options.api` asks for (GL 3.3 core, falling back to
/// GLES 3 where no core context is offered; or GLES 3 alone); nullptr with `error` set when no
/// window or context can be had.
std::unique_ptr<Backend> MakeGlBackend(const RendererOptions& options, std::string& error);

/// The sky's colour in a direction whose height (the y of the unit vector) is `up`; both
/// backends use this formula.
inline Vec3 SkyColorAt(const SkyState& sky, float up) {
  const auto ramp = [](float a, float b, float x) { return glm::smoothstep(a, b, x); };
  if (up >= 0) return glm::mix(Vec3(sky.horizon), Vec3(sky.zenith), ramp(0.0f, 0.55f, up));
  return glm::mix(Vec3(sky.horizon), Vec3(sky.ground), ramp(0.0f, 0.08f, -up));
}

/// Lifted above the shadow plane so that the shadow wins the depth test against the ground.
constexpr float kShadowLift = 0.02f;  // metres

/// A world camera: one that clears to a colour and looks in perspective; it draws the sky,
/// the fog and the shadows (the others draw over it, such as a rifle's own camera).
inline bool IsWorldCamera(const CameraView& cam) {
  return cam.clear == CameraClearFlags::SolidColor && cam.projection[3][3] == 0.0f;
}

/// A drawing of the frame's game view `scale` times larger, placed in an image of the window at
/// that scale with black bars around it; the drawing itself when the view is the whole window.
Image PlaceInWindow(Image view, const FrameDesc& frame, int scale);

/// The software drawing of a frame (shared by both backends for reference and tests).
Image RasterizeFrame(const FrameDesc& frame, const std::vector<TextureData>& textures, int scale);

}  // namespace eng::render

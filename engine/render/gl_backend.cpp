// The OpenGL backend: an SDL window with a GL 3.3 core context (GLES 3 where that is what the
// platform offers, or where it is asked for), instanced drawing of the built-in shapes (one draw
// per shape kind and camera), round billboards for particles, and batched screen-space quads.
// World cameras draw their meshes, then the sky gradient where nothing was drawn, and the planar
// shadows of the casters (each pixel darkened once, by the stencil).

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/backend.h"
#include "engine/render/mesh_data.h"

namespace eng::render {

namespace {

// One instance is 28 floats, 112 bytes. Four places must agree on this layout: the vertex shaders'
// attribute locations, the attribute table in UploadShape, the loop in SetInstancePointers and the
// add lambda in Upload. The texture vec4 uses two of its floats; add fills the other two with
// zero.
constexpr int kInstanceFloats =
    28;  // model 16, base 4, emission 4 (w: lit), texture 4 (x: repeats per metre, y: on)

// The cofactor matrix equals the inverse transpose times the determinant, so it needs no division.
// A scale of (2,1,1) gives diag(1,2,2), which is diag(0.5,1,1) doubled. The sign factor handles
// mirrored models, whose negative determinant would otherwise turn normals inward. The result
// isn't unit length; the fragment shader normalizes it. MeshItem::normalMatrix is not uploaded,
// since the shader derives its own.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iBase;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iTexture;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vBase;
out vec4 vEmission;
out vec3 vWorld;
out vec4 vTexture;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 world = m * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vWorld = world.xyz;
  vTexture = iTexture;
  // The normal matrix (inverse transpose of the model's 3x3) up to a scale: its cofactors.
  vec3 c0 = iM0.xyz, c1 = iM1.xyz, c2 = iM2.xyz;
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  vNormal = cof * aNormal * sign(dot(c0, cross(c1, c2)));
  vBase = iBase;
  vEmission = iEmission;
}
)";

// The flags arrive as floats and are tested against 0.5: vTexture.y turns texturing on,
// vEmission.w turns lighting on. An unlit surface shows base plus emission. With vTexture.x at
// 0.25 the texture repeats every 4 metres. Fog keeps exp(-density * distance) of the surface
// colour: at density 0.01 and 100 metres about 37% remains and the rest is fog colour. Output
// alpha is fixed at 1, so the base alpha has no effect here.
const char* kMeshFs = R"(
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2D uTex;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
in vec3 vNormal;
in vec4 vBase;
in vec4 vEmission;
in vec3 vWorld;
in vec4 vTexture;
out vec4 oColor;
void main() {
  vec3 base = vBase.rgb;
  if (vTexture.y > 0.5) {
    // Projected along the axis the surface faces most.
    vec3 a = abs(vNormal);
    vec2 uv = a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
    base *= texture(uTex, uv * vTexture.x).rgb;
  }
  vec3 c = base;
  if (vEmission.w > 0.5) {
    float d = max(dot(normalize(vNormal), uTowardLight), 0.0);
    c = base * (uAmbient + uLightColor * d);
  }
  c += vEmission.rgb;
  if (uFogDensity > 0.0) c = mix(uFogColor, c, exp(-uFogDensity * length(vWorld - uEye)));
  oColor = vec4(c, 1.0);
}
)";

// Slides each vertex along the light onto the plane. With the plane at 0 and uTowardLight (0.5, 1,
// 0), a vertex at height 2 moves by -1 in x. Vertices below the plane are first raised to it, so
// they get no sideways shift. The division needs a uTowardLight.y other than zero. uLift raises
// the result slightly, so that it does not tie in depth with a surface lying on the plane.
// Instance locations match the mesh shader's, which lets both share UploadShape.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uViewProj;
uniform vec3 uTowardLight;
uniform float uPlaneHeight;
uniform float uLift;
void main() {
  vec3 p = (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)).xyz;
  p.y = max(p.y, uPlaneHeight);
  float up = p.y - uPlaneHeight;
  p = vec3(p.x - uTowardLight.x / uTowardLight.y * up, uPlaneHeight + uLift, p.z - uTowardLight.z / uTowardLight.y * up);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Black with alpha uStrength: under the blending set in DrawShadows a pixel keeps 1 - uStrength of
// its colour, so at 0.5 a value of 0.8 becomes 0.4.
const char* kShadowFs = R"(
uniform float uStrength;
out vec4 oColor;
void main() { oColor = vec4(0.0, 0.0, 0.0, uStrength); }
)";

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), one triangle that covers the whole clip
// square without any vertex buffer. With z equal to w the depth is exactly 1.0, the cleared value,
// so the sky passes just where no mesh wrote depth, provided the test is GL_LEQUAL.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The same gradient as SkyColorAt.
const char* kSkyFs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
in vec2 vNdc;
out vec4 oColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.55, dir.y))
                        : mix(uHorizon, uGround, smoothstep(0.0, 0.08, -dir.y));
  oColor = vec4(c, 1.0);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  gl_Position = uViewProj * vec4(p, 1.0);
  vUv = aCorner + 0.5;
  vColor = iColor;
}
)";

// r is 0 at the centre and 1 at the middle of an edge. Alpha is full up to 0.7 and fades to
// nothing at 1, so the corners, where r is about 1.41, vanish and the quad looks round.
const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.7, 1.0, r)));
}
)";

// Maps screen pixels to clip space with the origin at the bottom left: on an 800x600 screen the
// point (200, 300) becomes (-0.5, 0). No y flip happens here, so quad corners must already count
// upward.
const char* kOverlayVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The texel is multiplied by the vertex colour, alpha included, so a white opaque texel yields the
// plain quad colour.
const char* kOverlayFs = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// GL objects of one shape. The names start at 0, which the glDelete calls ignore, so the
// destructor can run over entries that were never uploaded.
struct ShapeMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  // Number of indices, not triangles, as glDrawElementsInstanced expects it.
  GLsizei indexCount = 0;
};

// Owns the SDL window, the GL context and the GL objects made in it. Open must succeed before
// other methods are used, and calls belong on the thread where the context is current.
// DrawToScreen and DrawToImage both go through Draw, which first has Upload pack the instances of
// all cameras into shared buffers and lists of batches, then renders camera by camera from those
// batches and finishes with the overlay. The drawing helpers pass GL state on to one another, so a
// helper that changes culling or the depth function must put it back.
class GlBackend final : public Backend {
 public:
  // Also cleans up after an Open that failed halfway, since each stage is guarded by the member
  // that stage sets. The order matters: GL objects go while the context still exists, then the
  // context, then the window it was made for, then SDL video.
  ~GlBackend() override {
    if (context_) {
      // Entries for textures that were never drawn hold name 0, which glDeleteTextures ignores.
      for (auto& [tex, version] : glTextures_) glDeleteTextures(1, &tex);
      for (auto& [tex, version] : meshTextures_) glDeleteTextures(1, &tex);
      for (ShapeMesh& m : shapes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
      }
      for (ShapeMesh& m : shadowShapes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
      }
      GLuint buffers[] = {instanceVbo_, particleCornerVbo_, particleVbo_, overlayVbo_};
      glDeleteBuffers(4, buffers);
      GLuint vaos[] = {particleVao_, overlayVao_, skyVao_};
      glDeleteVertexArrays(3, vaos);
      for (GLuint p :
           {meshProgram_, particleProgram_, overlayProgram_, shadowProgram_, skyProgram_})
        glDeleteProgram(p);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Tries the context flavours in turn until one yields both a window and a context, then prepares
  // shaders and meshes. On false, error tells why and the object is fit only for destruction; the
  // destructor releases whatever was already made.
  bool Open(const RendererOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    // Set after success, so that the destructor's SDL_QuitSubSystem balances an init that really
    // took place; SDL counts these per subsystem.
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fullscreen_ = o.fullscreen;
    struct Flavour {
      int profile, major, minor;
      bool es;
    };
    constexpr Flavour kCore{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false};
    constexpr Flavour kEs{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
    // GLES asked for is GLES or nothing: a desktop context would hide what a phone lacks.
    std::vector<Flavour> flavours{kEs};
    // Desktop GL is tried first and GLES is the fallback, in that order.
    if (o.api == GlApi::Gl33Core) flavours = {kCore, kEs};
    for (Flavour f : flavours) {
      // Attributes persist between attempts, so each flavour starts from SDL's defaults. They have
      // to be set before the window is created, because SDL chooses the pixel format along with
      // the window.
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, f.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, f.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, f.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      // DrawShadows needs stencil bits to darken a pixel once.
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
      window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 o.width, o.height, flags);
      if (!window_) {
        // A window for one kind of context may be refused where the other is offered.
        error = std::string("cannot open a window: ") + SDL_GetError();
        // window_ is null here, so there is nothing to destroy before the next flavour.
        continue;
      }
      context_ = SDL_GL_CreateContext(window_);
      if (context_) {
        es_ = f.es;
        break;
      }
      error = std::string("cannot create a GL context: ") + SDL_GetError();
      // The next flavour may need another pixel format, so it gets a window of its own. Clearing
      // the pointer keeps the destructor from destroying this one a second time if no flavour
      // works.
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    // All flavours failed; error holds the message of the last attempt.
    if (!context_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    if (o.fullscreen) {
      // Leaving full screen gives the window its asked size, centred on its display.
      restoreSize_ = {o.width, o.height};
      // The index falls back to display 0 when SDL cannot tell where the window is. On a display
      // 1920 wide starting at x = 0, a window asked to be 1280 wide is restored at x = 320. If the
      // bounds cannot be read, restorePos_ stays at (0, 0).
      SDL_Rect b;
      if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &b) == 0)
        restorePos_ = {b.x + (b.w - o.width) / 2, b.y + (b.h - o.height) / 2};
      checkFrames_ = kFullscreenCheckFrames;
    }
    // glGetString can return null, hence the "?" used below in place of either string.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // An ES context's version names its API itself ("OpenGL ES 3.2 Mesa ...").
    const std::string api = es_ ? "OpenGL ES " : "OpenGL ";
    std::string shown = version ? version : "?";
    // rfind with position 0 tests the beginning of the string alone. A desktop version such as
    // "3.3.0" becomes "OpenGL 3.3.0", while an ES string that already names its API is left as it
    // is.
    if (shown.rfind(api, 0) != 0) shown = api + shown;
    description_ = shown + " (" + (renderer ? renderer : "?") + ")";
    if (!BuildPrograms(error)) return false;
    BuildMeshes();
    return true;
  }

  bool hasGl() const override { return true; }
  bool gles() const override { return es_; }
  std::string description() const override { return description_; }
  // Measured in pixels, which on a high-DPI display can be more than the window size in SDL's
  // window units.
  glm::ivec2 drawableSize() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
  }
  // Takes SDL's window units, which can differ from the pixels that drawableSize returns.
  void SetSize(int w, int h) override { SDL_SetWindowSize(window_, w, h); }
  // Changes fullscreen_ only once SDL has accepted the switch, so after a failure the flag still
  // describes the window. Entering also starts the countdown in Present that leads to
  // CheckFullscreen.
  void SetFullscreen(bool on) override {
    if (on == fullscreen_) return;
    if (on) {
      // Taken before the switch, since afterwards SDL would report the full-screen size and place.
      SDL_GetWindowSize(window_, &restoreSize_.x, &restoreSize_.y);
      SDL_GetWindowPosition(window_, &restorePos_.x, &restorePos_.y);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log::Warning(std::string("Window: cannot switch to full screen: ") + SDL_GetError());
        return;
      }
      fullscreen_ = true;
      checkFrames_ = kFullscreenCheckFrames;
      return;
    }
    // In this state CheckFullscreen has already left SDL's own full-screen mode, so only the
    // border has to come back; size and place are restored below, as for the ordinary case.
    if (borderless_) {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      borderless_ = false;
    } else if (SDL_SetWindowFullscreen(window_, 0) != 0) {
      log::Warning(std::string("Window: cannot leave full screen: ") + SDL_GetError());
      return;
    }
    fullscreen_ = false;
    // Drops a measurement still pending from entering full screen, which would have nothing to
    // measure now.
    checkFrames_ = 0;
    if (restoreSize_.x <= 0) return;
    // Without a window manager nothing gives the window back its size and place: set them.
    SDL_SetWindowSize(window_, restoreSize_.x, restoreSize_.y);
    SDL_SetWindowPosition(window_, restorePos_.x, restorePos_.y);
    // Read back from SDL because the requests above may not be honoured; a mismatch is logged and
    // otherwise accepted.
    glm::ivec2 size{0, 0}, pos{0, 0};
    SDL_GetWindowSize(window_, &size.x, &size.y);
    SDL_GetWindowPosition(window_, &pos.x, &pos.y);
    if (size != restoreSize_ || pos != restorePos_)
      log::Warning("Window: restored to " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                   " at " + std::to_string(pos.x) + "," + std::to_string(pos.y) + ", not " +
                   std::to_string(restoreSize_.x) + "x" + std::to_string(restoreSize_.y) + " at " +
                   std::to_string(restorePos_.x) + "," + std::to_string(restorePos_.y));
  }
  bool fullscreen() const override { return fullscreen_; }

  // Draws into the window's back buffer, with the view placed inside the window. Nothing shows
  // until Present swaps.
  void DrawToScreen(const FrameDesc& f, const std::vector<TextureData>& t,
                    RenderStats& stats) override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Comparing sizes is enough to find bars: in a 1920x1200 window, a 1920x1080 view at y = 60
    // leaves 60 black rows above and below.
    const bool bars = f.view.width != f.window.x || f.view.height != f.window.y;
    if (bars) {
      // Black bars around the view; the cameras' clears stay inside it.
      glDisable(GL_SCISSOR_TEST);
      glViewport(0, 0, f.window.x, f.window.y);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      // glClear ignores the viewport but obeys the scissor, so without this a camera's background
      // colour would spill over the bars.
      glEnable(GL_SCISSOR_TEST);
      glScissor(f.view.x, f.view.y, f.view.width, f.view.height);
    }
    Draw(f, t, f.view.x, f.view.y, f.width, f.height, stats);
    // Left on, the scissor would also clip later drawing, such as the offscreen target of
    // DrawToImage or the next full-window clear.
    if (bars) glDisable(GL_SCISSOR_TEST);
  }

  // Renders the frame again into an offscreen target and reads it back: a 640x360 frame at scale 2
  // gives a 1280x720 image. The overlay still fits because DrawOverlay divides by the unscaled
  // f.width and f.height. On failure the returned Image is left as default-constructed and the
  // reason is logged.
  Image DrawToImage(const FrameDesc& f, const std::vector<TextureData>& t, int scale) override {
    Image img;
    const int w = f.width * scale, h = f.height * scale;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Also turns away an empty frame or a scale of zero or less, which would make a target without
    // pixels.
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
      log::Error("Capture: " + std::to_string(w) + "x" + std::to_string(h) +
                 " is larger than this GL can draw (" + std::to_string(maxSize) + ")");
      return img;
    }
    GLuint fbo = 0, rb[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    // Depth and stencil together, because Draw runs the same shadow pass here as on screen.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // A capture must not add its draw calls to the statistics of the frame on screen.
      RenderStats ignored;
      Draw(f, t, 0, 0, w, h, ignored);
      // Has to happen while the framebuffer is still bound, as glReadPixels reads from the bound
      // one.
      img = Read(w, h);
    } else {
      log::Error("Capture: cannot make an offscreen target of " + std::to_string(w) + "x" +
                 std::to_string(h));
    }
    // Reached by success and failure alike, so the temporary objects are released either way and
    // later drawing goes to the window again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    return img;
  }

  // Reads the whole drawable, black bars included, out of what was last drawn. Call it before
  // Present: after a swap the contents of the back buffer are undefined.
  Image ReadScreen(const FrameDesc&, const std::vector<TextureData>&) override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const glm::ivec2 s = drawableSize();
    return Read(s.x, s.y);
  }

  // Counts down after each swap: with checkFrames_ set to 10, the check runs right after the tenth
  // frame, once, as the counter then rests at 0.
  void Present() override {
    SDL_GL_SwapWindow(window_);
    if (checkFrames_ > 0 && --checkFrames_ == 0) CheckFullscreen();
  }

 private:
  // A window manager sizes a full-screen window; without one the window keeps its size while
  // SDL reports the display's. Measured some frames after the switch, the drawable tells.
  void CheckFullscreen() {
    // Nothing to do if full screen was left meanwhile, the borderless fallback is already active,
    // the real size cannot be obtained, or it agrees with SDL's figure.
    glm::ivec2 real{0, 0};
    if (!fullscreen_ || borderless_ || !WindowSystemDrawableSize(window_, real) ||
        real == drawableSize())
      return;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
    log::Info("Window: the window system left the window at " + std::to_string(real.x) + "x" +
              std::to_string(real.y) + "; covering the display with it instead");
    // SDL's full-screen mode is left first, so that the border, position and size set next apply
    // to an ordinary window. fullscreen_ stays true, since to callers the window is still full
    // screen; borderless_ tells SetFullscreen how to undo it.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    borderless_ = true;
  }

  // Reads RGBA8 pixels from the bound framebuffer and turns them over: GL delivers the bottom row
  // first, the image wants the top row first. With h = 3, GL row 0 goes to image row 2 and row 2
  // to image row 0.
  Image Read(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // The factors are widened before multiplying, so that a large capture does not overflow int.
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::vector<uint8_t> rows(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
      std::memcpy(&img.rgba[static_cast<size_t>(h - 1 - y) * stride],
                  &rows[static_cast<size_t>(y) * stride], stride);
    return img;
  }

  // Puts the version line in front of the body, where GLSL requires it; that is why the shader
  // strings above carry none. Returns 0 on failure and appends to error, so that messages of
  // several shaders add up.
  GLuint Compile(GLenum type, const char* body, std::string& error) {
    // GLSL ES has no default float precision in fragment shaders and a low one for samplers:
    // both are asked for in full, so that the two flavours compute alike.
    const std::string src =
        std::string(es_ ? "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n"
                        : "#version 330 core\n") +
        body;
    GLuint s = glCreateShader(type);
    if (!s) {
      error += "shader: cannot create a shader object";
      return 0;
    }
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      // Longer logs are cut to 1023 characters and a terminating zero.
      char msg[1024] = {};
      glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
      error += std::string("shader: ") + msg;
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Compiles both stages before testing either, so that one run reports the mistakes of both.
  // Returns a program the caller owns, or 0 with the reason appended to error.
  GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    GLuint p = v && f ? glCreateProgram() : 0;
    if (!p) {
      // The one that did compile goes too (deleting 0 does nothing).
      glDeleteShader(v);
      glDeleteShader(f);
      if (v && f) error += "program: cannot create a program object";
      return 0;
    }
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached, they live as long as the program; deleting the program frees them.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char msg[1024] = {};
      glGetProgramInfoLog(p, sizeof msg, nullptr, msg);
      error += std::string("program: ") + msg;
      glDeleteProgram(p);
      return 0;
    }
    return p;
  }

  // Links all five programs before checking them, so that error lists every broken one. Those that
  // did link are kept in their members and freed by the destructor.
  bool BuildPrograms(std::string& error) {
    meshProgram_ = Link(kMeshVs, kMeshFs, error);
    particleProgram_ = Link(kParticleVs, kParticleFs, error);
    overlayProgram_ = Link(kOverlayVs, kOverlayFs, error);
    shadowProgram_ = Link(kShadowVs, kShadowFs, error);
    skyProgram_ = Link(kSkyVs, kSkyFs, error);
    if (!meshProgram_ || !particleProgram_ || !overlayProgram_ || !shadowProgram_ || !skyProgram_)
      return false;
    uEye_ = glGetUniformLocation(meshProgram_, "uEye");
    uFogColor_ = glGetUniformLocation(meshProgram_, "uFogColor");
    uFogDensity_ = glGetUniformLocation(meshProgram_, "uFogDensity");
    // glUniform calls act on the program in use, so it must be bound first. The sampler reads unit
    // 0, the unit DrawMeshes makes active before binding textures; the setting stays with the
    // program, so once is enough.
    glUseProgram(meshProgram_);
    glUniform1i(glGetUniformLocation(meshProgram_, "uTex"), 0);
    uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProj");
    uShadowTowardLight_ = glGetUniformLocation(shadowProgram_, "uTowardLight");
    uShadowPlane_ = glGetUniformLocation(shadowProgram_, "uPlaneHeight");
    uShadowLift_ = glGetUniformLocation(shadowProgram_, "uLift");
    uShadowStrength_ = glGetUniformLocation(shadowProgram_, "uStrength");
    uSkyInvViewProj_ = glGetUniformLocation(skyProgram_, "uInvViewProj");
    uSkyEye_ = glGetUniformLocation(skyProgram_, "uEye");
    uSkyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    uSkyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    uSkyGround_ = glGetUniformLocation(skyProgram_, "uGround");
    uMeshViewProj_ = glGetUniformLocation(meshProgram_, "uViewProj");
    uTowardLight_ = glGetUniformLocation(meshProgram_, "uTowardLight");
    uLightColor_ = glGetUniformLocation(meshProgram_, "uLightColor");
    uAmbient_ = glGetUniformLocation(meshProgram_, "uAmbient");
    uParticleViewProj_ = glGetUniformLocation(particleProgram_, "uViewProj");
    uRight_ = glGetUniformLocation(particleProgram_, "uRight");
    uUp_ = glGetUniformLocation(particleProgram_, "uUp");
    uScreen_ = glGetUniformLocation(overlayProgram_, "uScreen");
    // Same as for the mesh program: unit 0 is fixed here, and DrawOverlay binds its textures
    // there.
    glUseProgram(overlayProgram_);
    glUniform1i(glGetUniformLocation(overlayProgram_, "uTex"), 0);
    return true;
  }

  void BuildMeshes() {
    // The instance buffer has to exist before the first UploadShape call, since every shape's
    // vertex array refers to it. It gets its contents later, from Upload.
    glGenBuffers(1, &instanceVbo_);
    for (int s = 0; s < kShapeCount; ++s) {
      UploadShape(BuiltinMesh(static_cast<Shape>(s)), shapes_[static_cast<size_t>(s)]);
      UploadShape(BuiltinShadowMesh(static_cast<Shape>(s)), shadowShapes_[static_cast<size_t>(s)]);
    }
    BuildQuads();
  }

  /// A shape's vertex and index buffers, with the per-instance attributes read from the
  /// instance buffer.
  void UploadShape(const MeshData& md, ShapeMesh& m) {
    // Interleaves six floats per vertex, position then normal. normals must be at least as long as
    // positions.
    std::vector<float> v;
    for (size_t i = 0; i < md.positions.size(); ++i)
      v.insert(v.end(), {md.positions[i].x, md.positions[i].y, md.positions[i].z, md.normals[i].x,
                         md.normals[i].y, md.normals[i].z});
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &m.ebo);
    // The element buffer binding is stored in the bound vertex array, which is why the draw calls
    // never bind it again. The array buffer binding is not; instead each glVertexAttribPointer
    // call records the buffer bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(md.indices.size() * sizeof(uint32_t)), md.indices.data(),
                 GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(md.indices.size());
    // From here on the attribute pointers refer to the shared instance buffer instead of this
    // shape's vertices.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    struct Attr {
      GLuint loc;
      GLint size;
      int offset;
    };
    // Offsets are in floats: four columns of the matrix at 0, 4, 8 and 12, then base at 16,
    // emission at 20 and texture at 24. The pointers set here start at instance 0;
    // SetInstancePointers moves them for each batch.
    for (Attr a : {Attr{2, 4, 0}, Attr{3, 4, 4}, Attr{4, 4, 8}, Attr{5, 4, 12}, Attr{6, 4, 16},
                   Attr{7, 4, 20}, Attr{8, 4, 24}}) {
      glEnableVertexAttribArray(a.loc);
      glVertexAttribPointer(a.loc, a.size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(static_cast<size_t>(a.offset) * sizeof(float)));
      // A divisor of 1 advances the attribute once per instance rather than once per vertex.
      glVertexAttribDivisor(a.loc, 1);
    }
  }

  void BuildQuads() {
    // Particles: one quad, instanced.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    // The corner positions never change, so they sit in a static buffer; position, size and colour
    // come from particleVbo_, eight floats per particle, which Upload refills.
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleCornerVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleCornerVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    // Overlay: position, uv, colour per vertex.
    glGenVertexArrays(1, &overlayVao_);
    // Nothing is instanced here: DrawOverlay writes six full vertices of eight floats per quad.
    glBindVertexArray(overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    // Sky: a screen-filling triangle made from the vertex index alone.
    glGenVertexArrays(1, &skyVao_);
    // Unbinds the last vertex array, so that later attribute or element-buffer calls do not alter
    // it by accident.
    glBindVertexArray(0);
  }

  /// A texture for meshes: repeating, with mipmaps (a ground plane shows it at every distance).
  GLuint MeshTextureFor(TextureId id, const std::vector<TextureData>& textures) {
    // An unknown id falls back to texture 0, so textures must not be empty.
    if (id >= textures.size()) id = 0;
    // New entries start with version 0 while TextureData starts at 1, so a texture is uploaded the
    // first time it is drawn. The resize comes before the reference below is taken, as it may move
    // the elements.
    if (meshTextures_.size() < textures.size()) meshTextures_.resize(textures.size(), {0u, 0u});
    auto& [tex, version] = meshTextures_[id];
    const TextureData& d = textures[id];
    if (!tex) glGenTextures(1, &tex);
    // Bound even when nothing is uploaded: DrawMeshes relies on this call for the binding and
    // ignores the returned name.
    glBindTexture(GL_TEXTURE_2D, tex);
    if (version != d.version) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   d.rgba.data());
      // Made anew after each upload, since the minifying filter below reads the smaller levels and
      // would otherwise show old or missing ones. linearFilter plays no part for mesh textures.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      version = d.version;
    }
    return tex;
  }

  // The overlay's counterpart, with a GL texture of its own because wrapping and filtering belong
  // to the texture object. Edges are clamped, so a quad does not pick up the opposite side. It
  // binds only when it uploads, so the caller must bind the returned name.
  GLuint TextureFor(TextureId id, const std::vector<TextureData>& textures) {
    if (id >= textures.size()) id = 0;
    if (glTextures_.size() < textures.size()) glTextures_.resize(textures.size(), {0u, 0u});
    auto& [tex, version] = glTextures_[id];
    const TextureData& d = textures[id];
    if (!tex) glGenTextures(1, &tex);
    if (version != d.version) {
      glBindTexture(GL_TEXTURE_2D, tex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   d.rgba.data());
      // Neither filter uses mipmaps, and none are made here; GL's default minifying filter would
      // need them.
      const GLint filter = d.linearFilter ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      version = d.version;
    }
    return tex;
  }

  /// A run of instances of one shape (or of particles) for one camera in the frame's buffers.
  struct Batch {
    // Index into FrameDesc::cameras, by which the drawing methods pick their own batches out of
    // the shared list.
    size_t camera;
    Shape shape;
    // Counted in instances, not floats or bytes, from the start of the buffer.
    GLsizei first;
    GLsizei count;
    TextureId texture = 0;
  };

  /// Fills the instance buffers of every camera at once: one upload per frame, so that the
  /// driver is never asked to replace a buffer that queued draws still read.
  void Upload(const FrameDesc& f) {
    // clear keeps the capacity, so the vectors settle at the size a frame needs and stop
    // allocating.
    meshBatches_.clear();
    shadowBatches_.clear();
    particleBatches_.clear();
    instances_.clear();
    // Appends one instance in the order of kInstanceFloats. glm stores matrices by column, which
    // matches the iM0 to iM3 attributes.
    auto add = [this](const MeshItem& m) {
      const float* model = &m.model[0][0];
      instances_.insert(instances_.end(), model, model + 16);
      instances_.insert(
          instances_.end(),
          {m.base.r, m.base.g, m.base.b, m.base.a, m.emission.r, m.emission.g, m.emission.b,
           m.lit ? 1.0f : 0.0f, m.textureScale, m.texture != 0 ? 1.0f : 0.0f, 0.0f, 0.0f});
    };
    auto instanceCount = [this] {
      return static_cast<GLsizei>(instances_.size() / kInstanceFloats);
    };
    // Meshes are copied anew for each camera that may draw them, because a batch has to be one
    // contiguous run and the culling masks differ. The outer walk takes one run of equal shapes at
    // a time; this is why FrameDesc wants meshes sorted by shape, as unsorted ones would split
    // into more batches.
    for (size_t c = 0; c < f.cameras.size(); ++c) {
      const uint32_t mask = f.cameras[c].cullingMask;
      size_t i = 0;
      while (i < f.meshes.size()) {
        const Shape shape = f.meshes[i].shape;
        size_t end = i;
        while (end < f.meshes.size() && f.meshes[end].shape == shape) ++end;
        // One batch per texture within the shape (a level uses a handful).
        textureList_.clear();
        for (size_t k = i; k < end; ++k)
          if ((f.meshes[k].layerBit & mask) && std::find(textureList_.begin(), textureList_.end(),
                                                         f.meshes[k].texture) == textureList_.end())
            textureList_.push_back(f.meshes[k].texture);
        for (TextureId tex : textureList_) {
          // Gathers items with the same texture, wherever they stand in the run. Three boxes with
          // textures 0, 5 and 0 give one batch of two instances at 0 and one of a single instance
          // at 2. A shape the camera cannot see leaves the texture list empty and adds no batch.
          const GLsizei first = instanceCount();
          for (size_t k = i; k < end; ++k)
            if ((f.meshes[k].layerBit & mask) && f.meshes[k].texture == tex) add(f.meshes[k]);
          meshBatches_.push_back({c, shape, first, instanceCount() - first, tex});
        }
        // Casters are copied a second time into a run of their own: the shadow shader ignores
        // textures, so one batch per shape does, and items that cast nothing must be left out.
        if (f.shadow.on && IsWorldCamera(f.cameras[c])) {
          const GLsizei first = instanceCount();
          for (size_t k = i; k < end; ++k)
            if ((f.meshes[k].layerBit & mask) && f.meshes[k].castShadow) add(f.meshes[k]);
          if (instanceCount() > first)
            shadowBatches_.push_back({c, shape, first, instanceCount() - first});
        }
        i = end;
      }
    }
    // Replaces the whole store with the data for every camera, mesh and shadow batches alike.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)),
                 instances_.data(), GL_STREAM_DRAW);
    // glBufferData has copied the mesh data, so the vector can serve again for particles, now with
    // eight floats per entry instead of kInstanceFloats.
    instances_.clear();
    for (size_t c = 0; c < f.cameras.size(); ++c) {
      const auto first = static_cast<GLsizei>(instances_.size() / 8);
      for (const ParticleItem& p : f.particles)
        if (p.layerBit & f.cameras[c].cullingMask)
          instances_.insert(instances_.end(), {p.position.x, p.position.y, p.position.z, p.size,
                                               p.color.r, p.color.g, p.color.b, p.color.a});
      const auto count = static_cast<GLsizei>(instances_.size() / 8) - first;
      // At most one batch per camera, which DrawParticles counts on. Shape::Quad merely fills the
      // field; DrawParticles does not read it.
      if (count > 0) particleBatches_.push_back({c, Shape::Quad, first, count});
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)),
                 instances_.data(), GL_STREAM_DRAW);
  }

  // Draws the frame into the bound framebuffer, in the rectangle x, y, w, h. Within a camera the
  // order is fixed: meshes write depth, the sky fills what they left open, shadows darken the
  // result, and particles blend over it. Later cameras draw over earlier ones, and the overlay
  // comes last.
  void Draw(const FrameDesc& f, const std::vector<TextureData>& textures, int x, int y, int w,
            int h, RenderStats& stats) {
    Upload(f);
    glViewport(x, y, w, h);
    // glClear obeys the depth mask, so a mask left off would keep the old depth values.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    // If no camera clears the colour first, the previous contents would show through, so the
    // target starts out black.
    if (f.cameras.empty() || f.cameras[0].clear != CameraClearFlags::SolidColor) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (size_t c = 0; c < f.cameras.size(); ++c) {
      const CameraView& cam = f.cameras[c];
      glDepthMask(GL_TRUE);
      const bool worldCamera = IsWorldCamera(cam);
      if (cam.clear == CameraClearFlags::SolidColor) {
        glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
        // The shadow pass counts in the stencil from 0, so the stencil must start each such camera
        // at 0. Like depth, its clear obeys the write mask, hence the full mask first.
        glClearStencil(0);
        glStencilMask(0xff);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      } else if (cam.clear == CameraClearFlags::Depth) {
        // Keeps the colours of the earlier cameras but forgets their depth, so this camera's
        // meshes land on top.
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      const Mat4 vp = cam.projection * cam.view;
      // Cameras that are not world cameras, or a scene without sky, get density 0, which switches
      // the fog off in the shader.
      DrawMeshes(f, c, vp, textures, worldCamera && f.sky.on ? f.sky.fogDensity : 0.0f, cam, stats);
      // After the meshes, on the far plane: only the pixels nothing covers run the sky's shader.
      if (worldCamera && f.sky.on) DrawSky(f.sky, cam, vp, stats);
      if (worldCamera && f.shadow.on) DrawShadows(f, c, vp, stats);
      DrawParticles(c, cam, vp, stats);
    }
    DrawOverlay(f, textures, stats);
  }

  void DrawSky(const SkyState& sky, const CameraView& cam, const Mat4& vp, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1.0, equal to the cleared value; GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    // The shader uses the inverse to turn a screen position into a point on the far plane, and
    // from there into a direction seen from the eye.
    const Mat4 inv = glm::inverse(vp);
    glUniformMatrix4fv(uSkyInvViewProj_, 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(uSkyEye_, 1, &cam.position[0]);
    glUniform3fv(uSkyZenith_, 1, &sky.zenith[0]);
    glUniform3fv(uSkyHorizon_, 1, &sky.horizon[0]);
    glUniform3fv(uSkyGround_, 1, &sky.ground[0]);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    // Put back because DrawParticles enables the depth test without choosing a function.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
  }

  void DrawShadows(const FrameDesc& f, size_t camera, const Mat4& vp, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Shadows are tested against depth, so that meshes above the plane hide them, but leave the
    // depth values as the meshes wrote them.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The second pair of factors keeps the target's alpha unchanged while the colour is darkened.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Flattening can turn a triangle's winding around, so both sides are drawn; the stencil takes
    // care of the doubled pixels.
    glDisable(GL_CULL_FACE);
    // Each pixel darkens once, however many casters overlap there.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    // A fragment passes while the stencil is 0 and, if it also passes the depth test, raises it to
    // 1. A second one on that pixel then fails the comparison. The count starts from the clear in
    // Draw.
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(uShadowTowardLight_, 1, &f.light.towardLight[0]);
    glUniform1f(uShadowPlane_, f.shadow.planeHeight);
    glUniform1f(uShadowLift_, kShadowLift);
    glUniform1f(uShadowStrength_, f.shadow.strength);
    // SetInstancePointers records whichever array buffer is bound; one binding serves the loop, as
    // binding a vertex array does not change it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (const Batch& b : shadowBatches_) {
      if (b.camera != camera) continue;
      const ShapeMesh& mesh = shadowShapes_[static_cast<size_t>(b.shape)];
      glBindVertexArray(mesh.vao);
      SetInstancePointers(static_cast<size_t>(b.first) * kInstanceFloats * sizeof(float));
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
      ++stats.drawCalls;
    }
    // Back to what the following passes expect: DrawMeshes for the next camera does not set the
    // stencil test or culling itself.
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  // Draws this camera's mesh batches, one instanced call each. It sets depth and blending itself
  // but takes back-face culling from Draw.
  void DrawMeshes(const FrameDesc& f, size_t camera, const Mat4& vp,
                  const std::vector<TextureData>& textures, float fogDensity, const CameraView& cam,
                  RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(uMeshViewProj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(uTowardLight_, 1, &f.light.towardLight[0]);
    glUniform3fv(uLightColor_, 1, &f.light.color[0]);
    glUniform3fv(uAmbient_, 1, &f.light.ambient[0]);
    glUniform3fv(uEye_, 1, &cam.position[0]);
    glUniform3fv(uFogColor_, 1, &f.sky.horizon[0]);
    glUniform1f(uFogDensity_, fogDensity);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : meshBatches_) {
      if (b.camera != camera) continue;
      const ShapeMesh& mesh = shapes_[static_cast<size_t>(b.shape)];
      // Untextured batches leave the previous texture bound, which does no harm as their flag
      // keeps the shader from sampling it.
      if (b.texture != 0) MeshTextureFor(b.texture, textures);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      glBindVertexArray(mesh.vao);
      SetInstancePointers(static_cast<size_t>(b.first) * kInstanceFloats * sizeof(float));
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
      ++stats.drawCalls;
    }
  }

  // Moves the seven instance attributes to the start of a batch, because GL 3.3 and GLES 3.0 have
  // no draw call that takes a first instance. The shape's vertex array and instanceVbo_ must both
  // be bound. base is in bytes: a batch starting at instance 10 begins at 10 * 28 * 4 = 1120.
  static void SetInstancePointers(size_t base) {
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (GLuint k = 0; k < 7; ++k)
      glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
  }

  void DrawParticles(size_t camera, const CameraView& cam, const Mat4& vp, RenderStats& stats) {
    const Batch* batch = nullptr;
    for (const Batch& b : particleBatches_)
      if (b.camera == camera) batch = &b;
    // Upload makes no batch for a camera without visible particles, so no state is touched.
    if (!batch) return;
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by nearer meshes but write no depth, since a transparent edge would
    // otherwise cut holes into particles drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The alpha factors add up coverage: drawing 0.5 over 0.5 leaves 0.75 in the target.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(uParticleViewProj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(uRight_, 1, &cam.right[0]);
    glUniform3fv(uUp_, 1, &cam.up[0]);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // In bytes, at eight floats a particle: a batch starting at particle 5 begins at 160.
    const size_t base = static_cast<size_t>(batch->first) * 8 * sizeof(float);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(base + 4 * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, batch->count);
    ++stats.drawCalls;
    // The next camera's meshes need culling again, and its depth clear needs depth writes.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  // Draws the quads in list order without a depth test, so later ones cover earlier ones.
  void DrawOverlay(const FrameDesc& f, const std::vector<TextureData>& textures,
                   RenderStats& stats) {
    if (f.overlay.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProgram_);
    // The unscaled frame size, not the viewport's, so a scaled capture shows the quads at the same
    // relative places.
    glUniform2f(uScreen_, static_cast<float>(f.width), static_cast<float>(f.height));
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glActiveTexture(GL_TEXTURE0);
    // The particle data has already gone to its buffer, so the vector is free to be reused.
    instances_.clear();
    for (const OverlayQuad& q : f.overlay) {
      // Pairs texture coordinates with corners, so q.corners must go around the quad in this
      // order: min/min, max/min, max/max, min/max. The index list below splits it into the
      // triangles 0-1-2 and 0-2-3.
      const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
      for (int k : {0, 1, 2, 0, 2, 3})
        instances_.insert(instances_.end(), {q.corners[k].x, q.corners[k].y, uv[k].x, uv[k].y,
                                             q.color.r, q.color.g, q.color.b, q.color.a});
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)),
                 instances_.data(), GL_STREAM_DRAW);
    // Consecutive quads with the same texture draw in one call.
    size_t begin = 0;
    // Merging just neighbours preserves the drawing order. Textures 3, 3, 5 give two calls, 12
    // vertices from 0 and 6 from 12; textures 3, 5, 3 need three.
    while (begin < f.overlay.size()) {
      size_t end = begin + 1;
      while (end < f.overlay.size() && f.overlay[end].texture == f.overlay[begin].texture) ++end;
      glBindTexture(GL_TEXTURE_2D, TextureFor(f.overlay[begin].texture, textures));
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(begin * 6),
                   static_cast<GLsizei>((end - begin) * 6));
      ++stats.drawCalls;
      begin = end;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;
  // Chosen once in Open; Compile picks the GLSL header by it.
  bool es_ = false;
  bool fullscreen_ = false;
  glm::ivec2 restoreSize_{0, 0};  // the window's size and place before full screen
  glm::ivec2 restorePos_{0, 0};
  // Full screen as a borderless window over the display, where the window system did not
  // carry out the full-screen request (no window manager).
  bool borderless_ = false;
  // Frames until the full-screen switch is measured (0: nothing to measure).
  static constexpr int kFullscreenCheckFrames = 10;
  // Set on entering full screen, counted down in Present, and zeroed on leaving.
  int checkFrames_ = 0;
  std::string description_;
  GLuint meshProgram_ = 0, particleProgram_ = 0, overlayProgram_ = 0, shadowProgram_ = 0,
         skyProgram_ = 0;
  // Uniform locations, here and below, are looked up once in BuildPrograms. A uniform the linker
  // dropped stays at -1, which glUniform calls silently ignore.
  GLint uEye_ = -1, uFogColor_ = -1, uFogDensity_ = -1;
  GLint uShadowViewProj_ = -1, uShadowTowardLight_ = -1, uShadowPlane_ = -1, uShadowLift_ = -1,
        uShadowStrength_ = -1;
  GLint uSkyInvViewProj_ = -1, uSkyEye_ = -1, uSkyZenith_ = -1, uSkyHorizon_ = -1, uSkyGround_ = -1;
  GLuint skyVao_ = 0;
  // GL name and uploaded version, indexed by TextureId. glTextures_ is the same for the overlay,
  // so a texture used both ways exists twice on the GPU.
  std::vector<std::pair<GLuint, uint32_t>> meshTextures_;
  // Scratch list for Upload, kept as a member so that its memory is reused.
  std::vector<TextureId> textureList_;
  std::vector<Batch> shadowBatches_;
  GLint uMeshViewProj_ = -1, uTowardLight_ = -1, uLightColor_ = -1, uAmbient_ = -1;
  GLint uParticleViewProj_ = -1, uRight_ = -1, uUp_ = -1, uScreen_ = -1;
  std::array<ShapeMesh, kShapeCount> shapes_{};
  std::array<ShapeMesh, kShapeCount> shadowShapes_{};
  GLuint instanceVbo_ = 0, particleVao_ = 0, particleCornerVbo_ = 0, particleVbo_ = 0;
  GLuint overlayVao_ = 0, overlayVbo_ = 0;
  std::vector<std::pair<GLuint, uint32_t>> glTextures_;
  // Scratch vertex data shared in turn by meshes, particles and the overlay; its contents matter
  // only until the glBufferData call that follows.
  std::vector<float> instances_;
  std::vector<Batch> meshBatches_;
  std::vector<Batch> particleBatches_;
};

}  // namespace

// Returns a backend that is ready to draw, or null with the reason in error. On failure the
// half-opened object is destroyed on return, which closes whatever Open had started.
std::unique_ptr<Backend> MakeGlBackend(const RendererOptions& options, std::string& error) {
  auto b = std::make_unique<GlBackend>();
  if (!b->Open(options, error)) return nullptr;
  return b;
}

}  // namespace eng::render

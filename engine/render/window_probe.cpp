// What the window system itself says about the window's drawable, apart from what SDL assumes
// (kept apart: the X11 headers define names that clash with the rest of the renderer).

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

#include <cstring>
#include <glm/vec2.hpp>

// Declared in engine/render/backend.h, which cannot be included after the X11 headers.

namespace eng::render {

bool WindowSystemDrawableSize(SDL_Window* window, glm::ivec2& size);

bool WindowSystemDrawableSize(SDL_Window* window, glm::ivec2& size) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!display || !epoxy_has_glx(display)) return false;
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!drawable) return false;
  unsigned int w = 0, h = 0;
  glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
  glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
  if (w == 0 || h == 0) return false;
  size = {static_cast<int>(w), static_cast<int>(h)};
  return true;
}

}  // namespace eng::render

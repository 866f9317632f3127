// Dear ImGui's OpenGL 3 backend, compiled from the source Debian ships with libimgui-dev for
// OpenGL ES 3 (see imgui_gles3.h). The GL entry points come from libepoxy, which finds the ES
// ones of the current context; the backend's own GLES header is kept out, and so are the desktop
// names that would make it call what ES lacks (glPolygonMode, the clip-origin query).

#include <epoxy/gl.h>
#undef GL_POLYGON_MODE
#undef GL_CLIP_ORIGIN
#define __gles2_gl3_h_ 1

#include "engine/panels/imgui_gles3.h"

// The shipped backend under names of its own, so that it sits beside the desktop one of libimgui.
#define ImGui_ImplOpenGL3_Data ImGui_ImplGles3_Data
#define ImGui_ImplOpenGL3_GetBackendData ImGui_ImplGles3_GetBackendData
#define ImGui_ImplOpenGL3_Init ImGui_ImplGles3_Init
#define ImGui_ImplOpenGL3_Shutdown ImGui_ImplGles3_Shutdown
#define ImGui_ImplOpenGL3_NewFrame ImGui_ImplGles3_NewFrame
#define ImGui_ImplOpenGL3_RenderDrawData ImGui_ImplGles3_RenderDrawData
#define ImGui_ImplOpenGL3_SetupRenderState ImGui_ImplGles3_SetupRenderState
#define ImGui_ImplOpenGL3_CreateFontsTexture ImGui_ImplGles3_CreateFontsTexture
#define ImGui_ImplOpenGL3_DestroyFontsTexture ImGui_ImplGles3_DestroyFontsTexture
#define ImGui_ImplOpenGL3_CreateDeviceObjects ImGui_ImplGles3_CreateDeviceObjects
#define ImGui_ImplOpenGL3_DestroyDeviceObjects ImGui_ImplGles3_DestroyDeviceObjects
#define IMGUI_IMPL_OPENGL_ES3

// Not our code: its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include SCOPESHOT_IMGUI_OPENGL3_SOURCE
#pragma GCC diagnostic pop

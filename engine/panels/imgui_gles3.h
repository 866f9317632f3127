#pragma once
/// Dear ImGui's OpenGL 3 renderer backend built for OpenGL ES 3 (internal to the panels).
///
/// Debian's libimgui carries that backend built for desktop GL only; imgui_gles3.cpp builds the
/// backend's shipped source once more for GLES 3, with libepoxy as its GL loader, under these
/// names. Each call does what the ImGui_ImplOpenGL3_ function of the same suffix does; only one
/// of the two backends is started in an ImGui context.

struct ImDrawData;

bool ImGui_ImplGles3_Init(const char* glslVersion);
void ImGui_ImplGles3_Shutdown();
void ImGui_ImplGles3_NewFrame();
void ImGui_ImplGles3_RenderDrawData(ImDrawData* drawData);
bool ImGui_ImplGles3_CreateFontsTexture();
void ImGui_ImplGles3_DestroyFontsTexture();

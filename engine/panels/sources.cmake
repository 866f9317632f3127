# Immediate-mode panels: Dear ImGui from Debian (its GL3 backend is inside libimgui.a). The
# engine library holds ImGui's code; game code that draws panels gets the headers through the
# engine and calls that one copy.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
if(NOT TARGET engine_imgui_headers)
  add_library(engine_imgui_headers INTERFACE)
  target_include_directories(engine_imgui_headers INTERFACE ${IMGUI_INCLUDE_DIRS})
endif()
list(APPEND ENGINE_SERVICE_SOURCES panels/panels.cpp)
list(APPEND ENGINE_SERVICE_DEPS engine_imgui_headers)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS PkgConfig::IMGUI)

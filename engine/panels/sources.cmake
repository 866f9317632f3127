# Immediate-mode panels: Dear ImGui from Debian (its GL3 backend is inside libimgui.a). The
# engine library holds ImGui's code, and only the panel service's own source sees its headers:
# no engine header includes ImGui, and game code draws what it needs through
# engine/panels/panels.h. Tests that draw panels of their own link engine_imgui_headers and call
# the engine's one copy.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
if(NOT TARGET engine_imgui_headers)
  add_library(engine_imgui_headers INTERFACE)
  target_include_directories(engine_imgui_headers INTERFACE ${IMGUI_INCLUDE_DIRS})
endif()
list(APPEND ENGINE_SERVICE_SOURCES panels/panels.cpp)
set_property(SOURCE panels/panels.cpp APPEND PROPERTY INCLUDE_DIRECTORIES ${IMGUI_INCLUDE_DIRS})
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS $<LINK_ONLY:PkgConfig::IMGUI>)

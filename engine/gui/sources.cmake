# Immediate-mode panels: Dear ImGui from Debian (its GL3 backend is inside libimgui.a).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
list(APPEND ENGINE_SERVICE_SOURCES gui/gui.cpp)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS PkgConfig::IMGUI)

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
# The GL3 backend inside libimgui.a is built for desktop GL; on GLES 3 the panels draw through
# the same backend's shipped source built for ES (panels/imgui_gles3.cpp).
find_file(SCOPESHOT_IMGUI_OPENGL3_SOURCE imgui_impl_opengl3.cpp
          PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH)
if(NOT SCOPESHOT_IMGUI_OPENGL3_SOURCE)
  message(FATAL_ERROR "the panels need Dear ImGui's backend source imgui_impl_opengl3.cpp "
                      "(/usr/share/doc/libimgui-dev/examples/backends, from libimgui-dev)")
endif()
find_path(SCOPESHOT_IMGUI_BACKENDS_DIR imgui_impl_opengl3.h PATHS ${IMGUI_INCLUDE_DIRS}
          PATH_SUFFIXES backends NO_DEFAULT_PATH REQUIRED)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/imgui_gles3.cpp PROPERTIES
  COMPILE_DEFINITIONS "SCOPESHOT_IMGUI_OPENGL3_SOURCE=\"${SCOPESHOT_IMGUI_OPENGL3_SOURCE}\""
  INCLUDE_DIRECTORIES "${IMGUI_INCLUDE_DIRS};${SCOPESHOT_IMGUI_BACKENDS_DIR}")
list(APPEND ENGINE_SERVICE_SOURCES panels/panels.cpp panels/imgui_gles3.cpp)
set_property(SOURCE panels/panels.cpp APPEND PROPERTY INCLUDE_DIRECTORIES ${IMGUI_INCLUDE_DIRS})
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS $<LINK_ONLY:PkgConfig::IMGUI>)

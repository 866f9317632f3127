# Rendering: SDL2 window, OpenGL 3.3 / GLES 3 through libepoxy, SDL2_ttf text, stb PNG files.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET GLOBAL stb)
foreach(t SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  get_target_property(_global ${t} IMPORTED_GLOBAL)
  if(NOT _global)
    set_target_properties(${t} PROPERTIES IMPORTED_GLOBAL TRUE)
  endif()
endforeach()

list(APPEND ENGINE_SERVICE_SOURCES
  render/components.cpp
  render/gl_backend.cpp
  render/mesh_data.cpp
  render/renderer.cpp
  render/soft_backend.cpp
  render/text.cpp
  render/window_probe.cpp
)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS SDL2::SDL2 SDL2_ttf::SDL2_ttf PkgConfig::EPOXY PkgConfig::STB)

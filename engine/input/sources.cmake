# Input: keys and the primary pointer from SDL events or a script.
find_package(SDL2 CONFIG REQUIRED)
get_target_property(_sdl_global SDL2::SDL2 IMPORTED_GLOBAL)
if(NOT _sdl_global)
  set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_GLOBAL TRUE)
endif()
list(APPEND ENGINE_SERVICE_SOURCES input/input.cpp)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS SDL2::SDL2)

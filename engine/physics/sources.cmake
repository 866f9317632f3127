# Physics on Bullet (the float build, found through pkg-config; Bullet's own CMake package is
# broken on Debian). Bullet stays out of the public header, so it is a private dependency.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
list(APPEND ENGINE_SERVICE_SOURCES
  physics/components.cpp
  physics/physics_world.cpp
)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS PkgConfig::BULLET)

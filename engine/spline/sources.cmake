# Spline paths and path followers (components).
list(APPEND ENGINE_SERVICE_SOURCES
  spline/spline.cpp
)

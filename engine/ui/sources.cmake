# User interface: canvases, rectangles, images, text, buttons, toggles, fade groups, pointer
# events and window animators, drawn through the renderer's overlay.
list(APPEND ENGINE_SERVICE_SOURCES
  ui/animator.cpp
  ui/canvas.cpp
  ui/graphic.cpp
  ui/rect_transform.cpp
  ui/selectable.cpp
  ui/ui_system.cpp
)

# Position tweens with easing curves (Debian's header-only tweeny supplies the curves).
list(APPEND ENGINE_SERVICE_SOURCES
  tween/tween.cpp
)

# The native part's interface: the current activity and replies delivered to objects by name.
list(APPEND ENGINE_SERVICE_SOURCES
  native/native.cpp
)

# Settings declared by their owners, given by settings files and the command line.
list(APPEND ENGINE_SERVICE_SOURCES
  settings/settings.cpp
)

# The preferences store on SQLite.
find_package(SQLite3 REQUIRED)
list(APPEND ENGINE_SERVICE_SOURCES
  prefs/prefs.cpp
)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS SQLite::SQLite3)

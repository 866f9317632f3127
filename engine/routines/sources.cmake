# Waiting routines (C++20 coroutines) and delayed calls by operation name.
list(APPEND ENGINE_SERVICE_SOURCES
  routines/routines.cpp
  routines/delayed_calls.cpp
)

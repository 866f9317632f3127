# HTTP GET requests on libcurl's multi interface, polled from the frame loop.
find_package(CURL REQUIRED)
get_target_property(_curl_global CURL::libcurl IMPORTED_GLOBAL)
if(NOT _curl_global)
  set_target_properties(CURL::libcurl PROPERTIES IMPORTED_GLOBAL TRUE)
endif()
list(APPEND ENGINE_SERVICE_SOURCES
  http/http.cpp
)
list(APPEND ENGINE_SERVICE_PRIVATE_DEPS CURL::libcurl)

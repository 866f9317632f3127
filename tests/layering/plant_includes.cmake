# The layer check on a scratch copy of the tree's sources: the copy passes as it is (with a few
# allowed relative includes added), and fails with each kind of forbidden include planted in it,
# naming the planted file and its line.
#   cmake -DROOT=<source tree> -DSCRATCH=<folder to copy into> -DCHECK=<check_layers.cmake>
#         -P plant_includes.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v ROOT SCRATCH CHECK)
  if(NOT ${v})
    message(FATAL_ERROR "usage: cmake -DROOT=<tree> -DSCRATCH=<folder> -DCHECK=<script> -P plant_includes.cmake")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
foreach(folder engine framework ui gameplay platform ads runtime app tools tests bench)
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(COPY ${ROOT}/${folder} DESTINATION ${SCRATCH}
         FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.cpp" PATTERN "*.cc")
  endif()
endforeach()

set(failures "")
function(run_check out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# Includes that stay within what their folder may use, written in the forms that are planted
# below as forbidden ones.
set(allowed
  "runtime/autoplay/planted_allowed.cpp|#include \"../recipe.h\""
  "gameplay/planted_allowed.cpp|#include <ui/advert_port.h>"
  "engine/render/planted_allowed.cpp|#include \"../core/log.h\""
  "engine/ui/planted_allowed.cpp|#include \"engine/panels/panels.h\""
  "tests/platform/planted_allowed.cpp|#include \"../http/local_server.h\""
)
foreach(entry ${allowed})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 include)
  file(WRITE ${SCRATCH}/${file} "${include}\n")
endforeach()
run_check(result output)
if(NOT result EQUAL 0)
  string(APPEND failures "the clean copy (with allowed includes added) fails:\n${output}\n")
endif()

# Each kind of forbidden include: the planted file, its line, and what the check says the
# file's folder may use.
set(planted
  "gameplay/planted.cpp|#include \"runtime/recipe.h\"|gameplay/ may include only"
  "gameplay/planted.cpp|#include <runtime/recipe.h>|gameplay/ may include only"
  "gameplay/planted.cpp|#include \"../runtime/recipe.h\"|gameplay/ may include only"
  "gameplay/deeper/planted.h|  #  include \"../../platform/game_entry.h\"|gameplay/ may include only"
  "framework/planted.cpp|#include \"engine/../ui/ui_mgr.h\"|framework/ may include only"
  "app/planted.cpp|#include <tools/levelcheck/levelcheck.h>|app/ may include only"
  "engine/core/planted.cpp|#include \"engine/render/render.h\"|engine/core/ may include only: engine/core"
  "engine/core/planted.h|#include \"../input/input.h\"|engine/core/ may include only: engine/core"
  "engine/core/planted.h|#include <engine/ui/ui.h>|engine/core/ may include only: engine/core"
  "engine/audio/planted.cpp|#include \"engine/render/render.h\"|engine/audio/ may include only: engine/core"
)
foreach(entry ${planted})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 include)
  list(GET entry 2 says)
  file(WRITE ${SCRATCH}/${file} "// planted\n${include}\n")
  run_check(result output)
  file(REMOVE ${SCRATCH}/${file})
  string(STRIP "${include}" shown)
  string(FIND "${output}" "${file}: ${shown} (${says}" at)
  if(result EQUAL 0)
    string(APPEND failures "${file}: ${shown} passes the check\n")
  elseif(at EQUAL -1)
    string(APPEND failures "${file}: ${shown} fails the check without naming it:\n${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the check passes the clean copy and catches every planted include")

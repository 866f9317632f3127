# Checks the direction of the includes between the top folders of the tree:
#   cmake -DROOT=<source tree> -P check_layers.cmake
# Every "folder/..." include of a project file must name a folder its own folder may use (the
# table below); anything else is reported with file and line, and the check fails.
#
#   engine <- framework <- ui <- gameplay, platform <- ads <- runtime <- app, tools
#
# ui (windows, dialogs, scene switching) serves both gameplay and platform; those two are
# siblings and do not include each other (ads sees all three; gameplay reaches the adverts
# through a port it declares itself). Nothing below runtime knows runtime,
# app or tools; app includes nothing from tools. Tests and benchmarks may use every layer but
# the game executable.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

set(folders engine framework ui gameplay platform ads runtime app tools tests bench)
set(may_engine engine)
set(may_framework engine framework)
set(may_ui engine framework ui)
set(may_gameplay engine framework ui gameplay)
set(may_platform engine framework ui platform)
set(may_ads engine framework ui gameplay platform ads)
set(may_runtime engine framework ui gameplay platform ads runtime)
set(may_app engine framework ui gameplay platform ads runtime app)
set(may_tools engine framework ui gameplay platform ads runtime tools)
set(may_tests engine framework ui gameplay platform ads runtime tools tests)
set(may_bench engine framework ui gameplay platform ads runtime bench)

set(broken "")
set(checked 0)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH where ${ROOT} ${source})
    # The broken tree that this check's own test runs on is not part of the project.
    if(where MATCHES "^tests/layering/fixtures/")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
        set(used ${CMAKE_MATCH_1})
        if(used IN_LIST folders AND NOT used IN_LIST may_${folder})
          string(STRIP "${line}" line)
          string(REPLACE ";" ", " may "${may_${folder}}")
          string(APPEND broken "  ${where}: ${line} (${folder}/ may include only: ${may})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${ROOT}")
endif()
if(broken)
  message(FATAL_ERROR "includes against the direction of the layers:\n${broken}")
endif()
message(STATUS "${checked} files include only what their layer may use")


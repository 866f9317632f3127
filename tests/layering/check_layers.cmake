# Checks the direction of the includes between the top folders of the tree, and between the
# folders of the engine:
#   cmake -DROOT=<source tree> -P check_layers.cmake
# Every include of a project file is resolved the way the compiler finds it: a quoted include
# first beside the including file (so "../runtime/recipe.h" and "./x.h" are taken from there),
# then from the tree's root, the one include directory of the project; an include in angle
# brackets from the root. ".." steps are folded. The folder the include lands in must be one the
# including folder may use (the tables below); anything else is reported with file and line, and
# the check fails. An include that lands in no folder of the tables (the standard library,
# third-party headers, a file of the same folder) is not a layer's business.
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
cmake_path(ABSOLUTE_PATH ROOT NORMALIZE)
string(REGEX REPLACE "/$" "" ROOT "${ROOT}")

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

# Inside the engine: core (objects, scenes, the frame loop) knows no service; a service knows
# core and the few services named here. A folder not named here may use core only. Every folder
# may use itself.
set(engine_may_core core)
set(engine_may_http core settings)
set(engine_may_prefs core settings)
set(engine_may_input core render settings)
set(engine_may_jni core native)
set(engine_may_panels core input render)
set(engine_may_ui core input panels render)

# Folder ("engine", "gameplay"...) and, in the engine, its service folder ("core", "render"...)
# of a path relative to the root; empty when the path is in no folder of the table.
function(layer_of path out_folder out_service)
  set(folder "")
  set(service "")
  if(path MATCHES "^([^/]+)/(.*)$")
    set(top ${CMAKE_MATCH_1})
    set(rest ${CMAKE_MATCH_2})
    if(top IN_LIST folders)
      set(folder ${top})
      if(top STREQUAL "engine" AND rest MATCHES "^([^/]+)/")
        set(service ${CMAKE_MATCH_1})
      endif()
    endif()
  endif()
  set(${out_folder} "${folder}" PARENT_SCOPE)
  set(${out_service} "${service}" PARENT_SCOPE)
endfunction()

# The path (relative to the root) that an include names, as the compiler would find it; empty
# when it leaves the tree.
function(resolve_include source_dir form name out)
  set(candidates "")
  if(form STREQUAL "\"")
    list(APPEND candidates "${source_dir}/${name}")
  endif()
  list(APPEND candidates "${ROOT}/${name}")
  set(found "")
  foreach(candidate ${candidates})
    cmake_path(NORMAL_PATH candidate)
    # A name that starts with "." or ".." always means the including file's folder, whether or
    # not the file is there (the check also runs on small trees that lack it).
    if(EXISTS "${candidate}" OR (form STREQUAL "\"" AND name MATCHES "^\\.\\.?/"))
      set(found "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT found)
    list(GET candidates -1 found)
    cmake_path(NORMAL_PATH found)
  endif()
  string(LENGTH "${ROOT}/" root_length)
  string(SUBSTRING "${found}" 0 ${root_length} head)
  if(head STREQUAL "${ROOT}/")
    string(SUBSTRING "${found}" ${root_length} -1 relative)
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(broken "")
set(checked 0)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp
       ${ROOT}/${folder}/*.cc)
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH where ${ROOT} ${source})
    # The broken tree that this check's own test runs on is not part of the project.
    if(where MATCHES "^tests/layering/fixtures/")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    layer_of("${where}" own_folder own_service)
    get_filename_component(source_dir "${source}" DIRECTORY)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(form "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      resolve_include("${source_dir}" "${form}" "${name}" target)
      layer_of("${target}" used used_service)
      if(NOT used)
        continue()
      endif()
      string(STRIP "${line}" shown)
      if(NOT used IN_LIST may_${folder})
        string(REPLACE ";" ", " may "${may_${folder}}")
        string(APPEND broken "  ${where}: ${shown} (${folder}/ may include only: ${may})\n")
      elseif(folder STREQUAL "engine" AND used STREQUAL "engine" AND used_service
             AND NOT used_service STREQUAL own_service)
        if(DEFINED engine_may_${own_service})
          set(may ${engine_may_${own_service}})
        else()
          set(may core)
        endif()
        if(NOT used_service IN_LIST may)
          list(TRANSFORM may PREPEND "engine/")
          string(REPLACE ";" ", " may "${may}")
          string(APPEND broken
                 "  ${where}: ${shown} (engine/${own_service}/ may include only: ${may})\n")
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

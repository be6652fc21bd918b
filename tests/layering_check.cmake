# The layers of the source tree, checked on its #include lines and CMake
# files (cmake -DINKBAND_SOURCE_DIR=<tree> -P layering_check.cmake):
#
# - front ends (everything outside host/: the tools, the printer app, the
#   CUPS filter, fuzz targets, benchmarks, tests) include the host library
#   through its public headers (inkband/...), never its src/ folders;
# - the host library's public headers include only public headers: the
#   host's own, the decoder's and the module's include/inkband/;
# - host/ includes nothing from tools/ and its CMake names no tool target,
#   and of the module's src/ it includes only the mode tables that the
#   module's inkband_mode_facts target offers;
# - no front end's CMake but the tool's own names the CLI's library.

cmake_minimum_required(VERSION 3.20)

if(NOT INKBAND_SOURCE_DIR)
  message(FATAL_ERROR "give -DINKBAND_SOURCE_DIR=<source tree>")
endif()
set(root ${INKBAND_SOURCE_DIR})

# What the host may include of the module's src/: inkband_mode_facts's headers.
set(mode_facts_headers mode/layout_selection.h mode/plane_depth.h commands/plane_lists.h)

set(faults "")
function(fault text)
  set(faults "${faults}  ${text}\n" PARENT_SCOPE)
endfunction()

# The quoted or bracketed names a file includes.
function(included_names file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# A fault for every line of a CMake file, comments aside, that matches `regex`.
function(cmake_lines_matching file regex what)
  file(STRINGS ${root}/${file} lines REGEX "${regex}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^#")
      fault("${file} ${what}: ${line}")
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

function(sources_under directory out)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/${directory}/*.h ${root}/${directory}/*.hpp
       ${root}/${directory}/*.c ${root}/${directory}/*.cc ${root}/${directory}/*.cpp ${root}/${directory}/*.cpp.in)
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The top-level folders outside host/, without build trees and hidden ones.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
set(outside "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${root}/${entry} AND NOT entry STREQUAL "host" AND NOT entry MATCHES "^\\."
     AND NOT EXISTS ${root}/${entry}/CMakeCache.txt)
    list(APPEND outside ${entry})
  endif()
endforeach()

# Front ends: no host/src folder by name.
foreach(directory IN LISTS outside)
  sources_under(${directory} files)
  foreach(file IN LISTS files)
    included_names(${root}/${file} names)
    foreach(name IN LISTS names)
      if(name MATCHES "^(common|image|inspect|modes|print)/")
        fault("${file} includes \"${name}\", a private header of the host library; use its public header under host/include/inkband/")
      endif()
    endforeach()
  endforeach()
endforeach()
# Public headers: only public headers.
set(public_roots host/include decode/include include/inkband include host/readers/include)
foreach(directory IN ITEMS host/include decode/include)
  sources_under(${directory} files)
  foreach(file IN LISTS files)
    included_names(${root}/${file} names)
    foreach(name IN LISTS names)
      if(NOT name MATCHES "/" AND NOT name MATCHES "\\.h$")
        continue()  # a standard header
      endif()
      set(found OFF)
      foreach(public IN LISTS public_roots)
        if(EXISTS ${root}/${public}/${name})
          set(found ON)
        endif()
      endforeach()
      if(NOT found AND name MATCHES "^inkband/")
        fault("${file} includes \"${name}\", which no public include folder holds")
      elseif(NOT found AND (EXISTS ${root}/host/src/${name} OR EXISTS ${root}/src/${name} OR EXISTS ${root}/tools/${name}))
        fault("${file} is a public header and includes \"${name}\", a private one")
      endif()
    endforeach()
  endforeach()
endforeach()

# host/: nothing from tools/, of the module's src/ only the mode tables.
file(GLOB_RECURSE tool_headers RELATIVE ${root}/tools ${root}/tools/*.h)
sources_under(host files)
foreach(file IN LISTS files)
  included_names(${root}/${file} names)
  foreach(name IN LISTS names)
    foreach(header IN LISTS tool_headers)
      if(header STREQUAL name OR header MATCHES "/${name}$")
        fault("${file} includes \"${name}\" from tools/ (tools/${header}); the host library is below the tools")
        break()
      endif()
    endforeach()
    if(EXISTS ${root}/src/${name} AND NOT name IN_LIST mode_facts_headers)
      fault("${file} includes \"${name}\" of the module's src/; the host has only inkband_mode_facts's headers (${mode_facts_headers}) and the module's exports")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE host_cmake_files RELATIVE ${root} ${root}/host/CMakeLists.txt ${root}/host/*/CMakeLists.txt
     ${root}/host/*.cmake)
foreach(file IN LISTS host_cmake_files)
  cmake_lines_matching(${file} "tools/|inkband_tool|inkband_cli" "reaches into the tools")
endforeach()

# The CLI's library is the tool's own: other front ends and their tests share
# code through the host library or test helpers, not through another front end.
foreach(directory IN LISTS outside)
  if(directory STREQUAL "tools")
    continue()
  endif()
  file(GLOB_RECURSE cmake_files RELATIVE ${root} ${root}/${directory}/CMakeLists.txt ${root}/${directory}/*.cmake)
  list(FILTER cmake_files EXCLUDE REGEX "/node_modules/")
  list(REMOVE_ITEM cmake_files tests/layering_check.cmake)  # names it to look for it
  foreach(file IN LISTS cmake_files)
    cmake_lines_matching(${file} "inkband_tool([^_a-z]|$)" "links the CLI's library")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The layers of the source tree are crossed:\n${faults}")
endif()
message(STATUS "layering: front ends include only the host library's public headers")

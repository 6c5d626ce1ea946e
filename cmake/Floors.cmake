# The core is built in floors, one static library each, and a floor uses only the floors below
# it. The link graph states the order; kv_floor also refuses, when CMake runs, a source that
# includes a header of a floor it may not use (every header is included by its folder's name,
# and a plain "X.h" is the file's own folder), so an include running up a floor is a configure
# error rather than a hidden knot.

# kv_floor(TARGET FOLDER [USES FOLDER...] [SOURCES FILE...] [EXCLUDE REGEX]): the static library
# TARGET of the sources under FOLDER (but those matching EXCLUDE) and SOURCES, whose files may
# include headers of FOLDER and the USES folders only. Link TARGET to those floors yourself.
function(kv_floor target folder)
  cmake_parse_arguments(PARSE_ARGV 2 floor "" "EXCLUDE" "USES;SOURCES")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(floor_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${floor_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${sources} ${floor_SOURCES})
  set(allowed ${folder} ${floor_USES})
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" used "${line}")
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${used} AND NOT used IN_LIST allowed)
        message(FATAL_ERROR "${source} (floor ${folder}) includes a header of ${used}: ${line}\n"
          "${folder} may use: ${allowed}")
      endif()
    endforeach()
  endforeach()
endfunction()

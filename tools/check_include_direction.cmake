# Checks that includes point down the layers: the core never includes the UI, and each UI
# folder includes only itself and the folders before it in
#   kit -> sketches -> forms -> shell -> architecture
# (the entry point in app may include anything). The library links enforce the same order
# for definitions; this also catches a header-only reach upwards.
#
#   cmake -DSOURCE_DIR=<folder holding src/> -P tools/check_include_direction.cmake
# Lists every offending include and fails when there is one.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Give the folder holding src/ as -DSOURCE_DIR=...")
endif()

set(ui_layers kit sketches forms shell architecture)
set(violations "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" top "${source}")
  if(top STREQUAL "core")
    set(allowed_ui "")
  elseif(top STREQUAL "ui")
    string(REGEX MATCH "^ui/([^/]+)" _ "${source}")
    set(folder "${CMAKE_MATCH_1}")
    list(FIND ui_layers "${folder}" level)
    if(level LESS 0)
      list(APPEND violations "${source}: folder ui/${folder} has no place in the layer order")
      continue()
    endif()
    list(SUBLIST ui_layers 0 ${level} allowed_ui)
    list(APPEND allowed_ui "${folder}")
  else()
    continue()
  endif()

  file(STRINGS ${SOURCE_DIR}/src/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"ui/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"ui/([^/\"]+)" _ "${line}")
    set(target "${CMAKE_MATCH_1}")
    list(FIND allowed_ui "${target}" found)
    if(found LESS 0)
      string(STRIP "${line}" line)
      list(APPEND violations "src/${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "${count} include(s) against the layer order:\n  ${listed}")
endif()
message(STATUS "Includes follow the layer order")

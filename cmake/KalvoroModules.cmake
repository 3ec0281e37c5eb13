# One static library per source folder, so a folder's tests build and link only what
# that folder depends on. Sources are globbed: adding a file needs no CMake edit.
function(kalvoro_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${dir_sources})
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test executable per tests/<dir>/test_*.cpp file, linked to the given libraries.
# UI tests get a main that builds a QApplication; all tests run headless in a private
# temporary APPDATA/HOME set up by the shared test main.
function(kalvoro_tests dir)
  cmake_parse_arguments(ARG "UI" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/test_*.cpp)
  string(REPLACE "/" "_" prefix ${dir})
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src})
    if(ARG_UI)
      target_link_libraries(${target} PRIVATE kalvoro_test_main_ui ${ARG_DEPS})
    else()
      target_link_libraries(${target} PRIVATE kalvoro_test_main ${ARG_DEPS})
    endif()
    # Each test links the libraries whole: with their debug sections a full build
    # took over 30 GB, so tests keep symbols only in the objects.
    target_link_options(${target} PRIVATE -Wl,-S)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE KALVORO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(${target} kalvoro_data)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${target}."
      WORKING_DIRECTORY ${KALVORO_BIN_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endforeach()
endfunction()

# Project-wide compile settings and helpers.
add_library(vornix_options INTERFACE)
target_compile_options(vornix_options INTERFACE -Wall -Wextra)
if(VORNIX_WERROR)
  target_compile_options(vornix_options INTERFACE -Werror)
  # GCC 12 reports false overlaps in std::string concatenation at -O3 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(vornix_options INTERFACE -Wno-error=restrict)
  endif()
endif()
if(VORNIX_SANITIZE)
  target_compile_options(vornix_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vornix_options INTERFACE -fsanitize=address,undefined)
endif()

# vornix_library(<name> DIR <folder> [DEPS <targets...>])
# A static library made of every source below <folder>; its include root is the
# folder's parent layer (platform/ or client/), so headers are included as
# "engine/core/GameObject.h" or "core/Setting.h".
function(vornix_library name)
  cmake_parse_arguments(ARG "" "DIR;ROOT" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${ARG_ROOT})
    target_link_libraries(${name} PUBLIC vornix_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE ${hdrs})
    target_include_directories(${name} INTERFACE ${ARG_ROOT})
    target_link_libraries(${name} INTERFACE vornix_options ${ARG_DEPS})
  endif()
endfunction()

# vornix_folder_library(<name> <root> <dir> <list-var> [deps...])
# A library for <root>/<dir> when the folder exists; deps that are not (yet) targets are
# skipped. The library's name is appended to the cache list <list-var>.
function(vornix_folder_library name root dir listvar)
  if(NOT EXISTS ${root}/${dir})
    return()
  endif()
  set(deps)
  foreach(d ${ARGN})
    if(TARGET ${d} OR d MATCHES "::")
      list(APPEND deps ${d})
    endif()
  endforeach()
  vornix_library(${name} DIR ${root}/${dir} ROOT ${root} DEPS ${deps})
  set(${listvar} ${${listvar}} ${name} CACHE INTERNAL "")
endfunction()

# vornix_test(<name> DIR <folder> DEPS <targets...>)
# One GoogleTest executable for every *.cpp below <folder>.
function(vornix_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE vornix_options vornix_testsupport ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VORNIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

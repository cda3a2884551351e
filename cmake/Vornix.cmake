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

# vornix_library(<name> DIR <folder> ROOT <layer> [PUBLIC <targets...>] [PRIVATE <targets...>]
#                [EXCLUDE <files...>])
# A static library made of every source below <folder>. Headers are included from the folder's
# layer (platform/ or client/) as "engine/core/GameObject.h" or "core/Setting.h", but each
# library's include root holds its own folder only (a link in the build tree), so a file sees
# the headers of its own library and of the libraries it links: an include from a library that
# is not linked does not compile. PUBLIC: libraries its headers include; PRIVATE: the others.
# Targets given before PUBLIC or PRIVATE are PUBLIC. EXCLUDE: sources (relative to <folder>)
# left out, for a module built from them (vornix_module).
function(vornix_library name)
  cmake_parse_arguments(ARG "" "DIR;ROOT" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  list(APPEND ARG_PUBLIC ${ARG_UNPARSED_ARGUMENTS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${ARG_DIR}/${x})
  endforeach()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  file(RELATIVE_PATH rel ${ARG_ROOT} ${ARG_DIR})
  set(inc ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${inc}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(REMOVE ${inc}/${rel})
  file(CREATE_LINK ${ARG_DIR} ${inc}/${rel} SYMBOLIC)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${inc})
    target_link_libraries(${name} PUBLIC vornix_options ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE ${hdrs})
    target_include_directories(${name} INTERFACE ${inc})
    target_link_libraries(${name} INTERFACE vornix_options ${ARG_PUBLIC} ${ARG_PRIVATE})
  endif()
endfunction()

# vornix_folder_library(<name> <root> <dir> <list-var> [PUBLIC deps...] [PRIVATE deps...])
# A library for <root>/<dir> when the folder exists; deps that are not (yet) targets are
# skipped. The library's name is appended to the cache list <list-var>.
function(vornix_folder_library name root dir listvar)
  if(NOT EXISTS ${root}/${dir})
    return()
  endif()
  set(deps)
  set(excluding OFF)
  foreach(d ${ARGN})
    if(d STREQUAL "EXCLUDE")
      set(excluding ON)
    elseif(d STREQUAL "PUBLIC" OR d STREQUAL "PRIVATE")
      set(excluding OFF)
    endif()
    if(excluding OR d STREQUAL "PUBLIC" OR d STREQUAL "PRIVATE" OR TARGET ${d} OR d MATCHES "::")
      list(APPEND deps ${d})
    endif()
  endforeach()
  vornix_library(${name} DIR ${root}/${dir} ROOT ${root} ${deps})
  set(${listvar} ${${listvar}} ${name} CACHE INTERNAL "")
endfunction()

# vornix_module(<name> DIR <folder> SOURCES <files...> [INCLUDES <targets...>] [LINKS <targets...>])
# A module the executables load at run time (dlopen): <name>.so in lib/vornix of the build
# (../lib/vornix from bin/, tests/ and bench/, as installed) made of <files> (relative to
# <folder>). INCLUDES: libraries whose headers it uses (their code is not linked: what the
# module needs from the engine, it gets from the program that loads it); LINKS: what it links.
# Only its entry symbol is exported, and every reference must resolve at link time.
function(vornix_module name)
  cmake_parse_arguments(ARG "" "DIR" "SOURCES;INCLUDES;LINKS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${ARG_DIR}/)
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib/vornix
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
  foreach(t ${ARG_INCLUDES})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${t},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${t},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_link_libraries(${name} PRIVATE vornix_options ${ARG_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY VORNIX_MODULES ${name})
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
  add_dependencies(${name} vornix_modules)  # loaded from ../lib/vornix when a test draws
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VORNIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

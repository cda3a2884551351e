# Every third-party library the project links, as `dep::<name>` targets.
# All come from Debian packages installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(vornix_pkg name module)
  if(NOT TARGET dep::${name})
    pkg_check_modules(VX_${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    add_library(dep::${name} ALIAS PkgConfig::VX_${name})
  endif()
endfunction()

vornix_pkg(fmt fmt)
vornix_pkg(json nlohmann_json)
vornix_pkg(cli11 CLI11)
vornix_pkg(pugixml pugixml)
vornix_pkg(crypto libcrypto)
vornix_pkg(ssl libssl)
vornix_pkg(curl libcurl)
vornix_pkg(zip libzip)
vornix_pkg(lua lua5.4)
vornix_pkg(protobuf protobuf)
vornix_pkg(bullet bullet)
vornix_pkg(box2d box2d)
vornix_pkg(fribidi fribidi)
vornix_pkg(freetype freetype2)
vornix_pkg(png libpng)
vornix_pkg(sdl2 sdl2)
vornix_pkg(egl egl)
vornix_pkg(gl gl)
vornix_pkg(glesv2 glesv2)
vornix_pkg(sndfile sndfile)
# glTF import in the content build (Debian ships tinygltf as a shared library). Linked "as
# needed": programs that never import (the client itself) do not load it.
set(CMAKE_LINK_LIBRARY_USING_VX_AS_NEEDED "LINKER:--push-state,--as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_VX_AS_NEEDED_SUPPORTED TRUE)
pkg_check_modules(VX_tinygltf REQUIRED IMPORTED_TARGET GLOBAL tinygltf)
add_library(dep_tinygltf INTERFACE)
target_include_directories(dep_tinygltf SYSTEM INTERFACE ${VX_tinygltf_INCLUDE_DIRS})
target_link_libraries(dep_tinygltf INTERFACE "$<LINK_LIBRARY:VX_AS_NEEDED,${VX_tinygltf_LINK_LIBRARIES}>")
add_library(dep::tinygltf ALIAS dep_tinygltf)

# The headers alone of the libraries the client opens at run time (engine/core/SharedLibrary.h).
foreach(name sdl2 sndfile curl)
  add_library(dep_${name}_headers INTERFACE)
  target_include_directories(dep_${name}_headers SYSTEM INTERFACE
                             $<TARGET_PROPERTY:PkgConfig::VX_${name},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(dep_${name}_headers INTERFACE $<TARGET_PROPERTY:PkgConfig::VX_${name},INTERFACE_COMPILE_OPTIONS>)
  add_library(dep::${name}_headers ALIAS dep_${name}_headers)
endforeach()

# Header-only libraries.
add_library(dep_glm INTERFACE)
target_compile_definitions(dep_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_library(dep::glm ALIAS dep_glm)
add_library(dep_asio INTERFACE)
# ASIO_DISABLE_STD_ALIGNED_ALLOC: asio picks aligned_alloc/free or new/delete by a libstdc++
# macro that is only defined once a standard header was included, so two files could pair
# them differently (a mismatched free). One choice for every file.
target_compile_definitions(dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(dep_asio INTERFACE Threads::Threads)
add_library(dep::asio ALIAS dep_asio)
# Debian builds cpp-httplib as a library (libcpp-httplib, with OpenSSL, zlib and Brotli):
# its classes are compiled there, so link it through its pkg-config file.
vornix_pkg(httplib cpp-httplib)
target_link_libraries(PkgConfig::VX_httplib INTERFACE Threads::Threads)
add_library(dep_stb INTERFACE)
target_include_directories(dep_stb SYSTEM INTERFACE /usr/include/stb)
add_library(dep::stb ALIAS dep_stb)

if(VORNIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VORNIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

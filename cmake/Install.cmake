# `cmake --install` and the Debian package (cpack): the client and the packer in bin/, the
# modules it loads when a run needs them in lib/vornix/ (../lib/vornix from bin/), the
# built-in content in share/vornix/ (where an installed vornix looks for it, ../share/vornix from
# its own folder), the docs in share/doc/vornix/, the manual pages, the desktop entry and the
# icon.
include(GNUInstallDirs)

set(vx_pkg_dir ${PROJECT_BINARY_DIR}/packaging)
file(STRINGS ${PROJECT_SOURCE_DIR}/content/Builtin/AssetBundles/app_version.bytes vx_pkg_version LIMIT_COUNT 1)
string(STRIP "${vx_pkg_version}" vx_pkg_version)
set(vx_maintainer "The Vornix team <dev@vornix.invalid>")

# The icon is drawn by a script; the changelog (compressed, as Debian wants it) names the
# version the build carries. Both are made when the build is configured, so installing needs
# only the programs and the content.
execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${vx_pkg_dir}/vornix.svg -P ${PROJECT_SOURCE_DIR}/packaging/make-icon.cmake
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/make-icon.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C git log -1 "--date=format:%a, %d %b %Y %H:%M:%S %z" --format=%ad WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE vx_pkg_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT vx_pkg_date)
  string(TIMESTAMP vx_pkg_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
file(WRITE ${vx_pkg_dir}/changelog.in
  "vornix (${vx_pkg_version}) unstable; urgency=medium\n\n"
  "  * Release ${vx_pkg_version} of the Vornix client.\n\n"
  " -- ${vx_maintainer}  ${vx_pkg_date}\n")
execute_process(COMMAND gzip -9nc ${vx_pkg_dir}/changelog.in OUTPUT_FILE ${vx_pkg_dir}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
# The manual pages, compressed likewise.
foreach(page vornix.6 vornix-pack.1)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${page} OUTPUT_FILE ${vx_pkg_dir}/${page}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${page})
endforeach()

set(vx_file_perms OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(vx_dir_perms OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vx_dir_perms})

install(TARGETS vornix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vornix-pack)
  install(TARGETS vornix-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
get_property(vx_modules GLOBAL PROPERTY VORNIX_MODULES)
install(TARGETS ${vx_modules} LIBRARY DESTINATION lib/vornix PERMISSIONS ${vx_file_perms})
install(DIRECTORY ${PROJECT_BINARY_DIR}/data/builtin/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vornix
        FILE_PERMISSIONS ${vx_file_perms} DIRECTORY_PERMISSIONS ${vx_dir_perms})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${vx_pkg_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${vx_file_perms})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILE_PERMISSIONS ${vx_file_perms} DIRECTORY_PERMISSIONS ${vx_dir_perms})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vornix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        PERMISSIONS ${vx_file_perms})
install(FILES ${vx_pkg_dir}/vornix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 PERMISSIONS ${vx_file_perms})
install(FILES ${vx_pkg_dir}/vornix-pack.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 PERMISSIONS ${vx_file_perms})
install(FILES ${vx_pkg_dir}/vornix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        PERMISSIONS ${vx_file_perms})

# cpack (scripts/package): a Debian package whose dependencies dpkg-shlibdeps computes from
# the libraries the binaries link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornix)
set(CPACK_PACKAGE_VERSION ${vx_pkg_version})
set(CPACK_PACKAGE_CONTACT ${vx_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual phone-repair game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vornix is a casual game about repairing phones: replace chips and batteries,\n"
  "clean screens and backs, apply a glass film, unlock and charge. This package\n"
  "holds the native client with its sample content and vornix-pack, the content\n"
  "packer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section wants its programs in /usr/games, and the client lives in bin/.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time by name (engine/platform/Sdl2.h, engine/assets/SndFile.h, engine/web), so
# dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libsndfile1, libcurl4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vx_dir_perms})
include(CPack)

# What `cmake --install` puts where on Linux, in the layout a desktop and a package manager expect.
# Three components, one per Debian package:
#   game:   the game and the gallery, the desktop entry, icons, AppStream metadata, man pages;
#   server: the score server, its systemd unit, its configuration file and man page;
#   dev:    the kit and Orbel as static libraries with their headers, the skin and the CMake
#           package that find_package(Orbel) reads.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Debian's packages keep games in /usr/games; a plain install puts them with the other programs.
set(QUORVANE_GAME_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the game and the gallery are installed, under the prefix")
set(QUORVANE_SYSTEMD_UNIT_DIR lib/systemd/system
    CACHE STRING "Where the score server's systemd unit is installed (relative: under the prefix)")
# /etc for the prefix /usr, else etc under the prefix.
if(CMAKE_INSTALL_FULL_SYSCONFDIR MATCHES "^${CMAKE_INSTALL_PREFIX}/")
  set(config_dir ${CMAKE_INSTALL_SYSCONFDIR}/quorvane-scored)
else()
  set(config_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/quorvane-scored)
endif()
set(linux_files ${PROJECT_SOURCE_DIR}/packaging/linux)

# Each component's licence, where Debian keeps a package's.
foreach(component_package IN ITEMS game:quorvane server:quorvane-scored dev:liborbel-dev)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${linux_files}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# --- the game ---------------------------------------------------------------------------------
install(TARGETS quorvane orbel-gallery RUNTIME DESTINATION ${QUORVANE_GAME_BINDIR} COMPONENT game)
set(QUORVANE_GAME_FULL_BINDIR ${CMAKE_INSTALL_PREFIX}/${QUORVANE_GAME_BINDIR})
configure_file(${linux_files}/quorvane.desktop.in ${CMAKE_BINARY_DIR}/packaging/quorvane.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(DIRECTORY ${linux_files}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
configure_file(${linux_files}/org.quorvane.Quorvane.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/org.quorvane.Quorvane.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.quorvane.Quorvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${linux_files}/quorvane.6 ${linux_files}/orbel-gallery.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# --- the score server -------------------------------------------------------------------------
set(QUORVANE_SCORED_CONFIG ${CMAKE_INSTALL_FULL_SYSCONFDIR}/quorvane-scored/quorvane-scored.conf)
configure_file(${linux_files}/quorvane-scored.service.in ${CMAKE_BINARY_DIR}/packaging/quorvane-scored.service @ONLY)
# The server runs the game's replay verifier, which it looks for beside itself.
install(TARGETS quorvane-scored quorvane-verify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quorvane-scored.service DESTINATION ${QUORVANE_SYSTEMD_UNIT_DIR} COMPONENT server)
# Readable by root only: it may name a database URL. systemd reads it before the service starts.
install(FILES ${linux_files}/quorvane-scored.conf DESTINATION ${config_dir}
        PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT server)
install(FILES ${linux_files}/quorvane-scored.8 ${linux_files}/quorvane-verify.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)

# --- the kit and Orbel for other programs -----------------------------------------------------
set(orbel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Orbel)
set(ORBEL_SKIN_DIR ${CMAKE_INSTALL_DATADIR}/orbel/skin)
# project_warnings goes along only because the static libraries name it; it carries no flags out.
install(TARGETS kit_headless kit orbel project_warnings EXPORT OrbelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/kit ${PROJECT_SOURCE_DIR}/gui/include/orbel
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT OrbelTargets NAMESPACE Orbel:: DESTINATION ${orbel_cmake_dir} COMPONENT dev)
# The skin as one folder, laid out as the toolkit looks its files up.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ORB_Graphics DESTINATION ${ORBEL_SKIN_DIR} COMPONENT dev)
install(DIRECTORY ${CMAKE_BINARY_DIR}/orbel_skin_root/ DESTINATION ${ORBEL_SKIN_DIR} COMPONENT dev)  # fonts, sounds
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrbelConfig.cmake.in ${CMAKE_BINARY_DIR}/packaging/OrbelConfig.cmake
                              INSTALL_DESTINATION ${orbel_cmake_dir} PATH_VARS ORBEL_SKIN_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/OrbelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
# The example programs, each a CMake project of its own built against the installed package.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/liborbel-dev/examples
        COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/packaging/OrbelConfig.cmake ${CMAKE_BINARY_DIR}/packaging/OrbelConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/EmbedAssets.cmake ${PROJECT_SOURCE_DIR}/cmake/KitDependencies.cmake
        DESTINATION ${orbel_cmake_dir} COMPONENT dev)

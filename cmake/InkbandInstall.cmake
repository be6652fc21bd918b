# What `cmake --install` puts where (GNUInstallDirs), in four components that
# become the Debian packages (cmake/InkbandPackaging.cmake):
#   lib          the shared library
#   dev          the headers, the import library or .so link, the CMake package, inkband.pc
#   tools        the inkband command-line tool
#   printer_app  inkband-printer-app, its systemd unit, the CUPS filter and its PPD
# Nothing of the host library, the tests or src/ is installed.

include(CMakePackageConfigHelpers)

option(INKBAND_DEBIAN_LAYOUT
  "Documentation in one folder per Debian package, each with copyright and changelog.gz (set by ./run package-test)" OFF)

set(INKBAND_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/inkband)

# --- the library, its headers, the CMake package and pkg-config -------------

install(TARGETS inkband EXPORT inkbandTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/inkband/output_api.h
              ${PROJECT_BINARY_DIR}/include/inkband/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/inkband COMPONENT dev)

install(EXPORT inkbandTargets NAMESPACE inkband:: DESTINATION ${INKBAND_CMAKE_PACKAGE_DIR}
        COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/inkbandConfig.cmake.in
  ${PROJECT_BINARY_DIR}/inkbandConfig.cmake INSTALL_DESTINATION ${INKBAND_CMAKE_PACKAGE_DIR})
# Any 0.x satisfies a request for 0.2: the exports and records are fixed by the host.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/inkbandConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/inkbandConfig.cmake ${PROJECT_BINARY_DIR}/inkbandConfigVersion.cmake
        DESTINATION ${INKBAND_CMAKE_PACKAGE_DIR} COMPONENT dev)

file(RELATIVE_PATH INKBAND_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" INKBAND_PC_TO_PREFIX "${INKBAND_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/inkband.pc.in ${PROJECT_BINARY_DIR}/inkband.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/inkband.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

if(WIN32)
  # The Windows zip is staged by scripts/windows-package.sh from the cross build.
  return()
endif()

# --- the programs -----------------------------------------------------------

# Programs installed outside the loader's own folders find libinkband through
# a relative RPATH; in /usr (the packages) they need none.
list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} INKBAND_LIBDIR_IS_SYSTEM)
function(inkband_install_program target destination component)
  if(INKBAND_LIBDIR_IS_SYSTEM EQUAL -1)
    file(RELATIVE_PATH to_lib /prefix/${destination} /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} COMPONENT ${component})
endfunction()

# Documentation: one folder for a plain install, one per Debian package
# (named as the package, with its copyright and changelog.gz) for the packages.
find_program(INKBAND_GZIP gzip REQUIRED)
set(INKBAND_DEBIAN_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${INKBAND_DEBIAN_CHANGELOG_GZ}
  COMMAND ${INKBAND_GZIP} -9nc ${PROJECT_BINARY_DIR}/packaging/changelog > ${INKBAND_DEBIAN_CHANGELOG_GZ}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
set(INKBAND_INSTALLED_FILES ${INKBAND_DEBIAN_CHANGELOG_GZ})

function(inkband_install_docs component package)
  if(INKBAND_DEBIAN_LAYOUT)
    set(dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${dir} RENAME copyright COMPONENT ${component})
    install(FILES ${INKBAND_DEBIAN_CHANGELOG_GZ} DESTINATION ${dir} COMPONENT ${component})
  else()
    set(dir ${CMAKE_INSTALL_DOCDIR})
  endif()
  if(ARGN)
    install(FILES ${ARGN} DESTINATION ${dir} COMPONENT ${component})
  endif()
endfunction()

# Man pages, compressed as Debian ships them.
function(inkband_install_man page component)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${INKBAND_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  set(INKBAND_INSTALLED_FILES ${INKBAND_INSTALLED_FILES} ${gz} PARENT_SCOPE)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

inkband_install_docs(lib libinkband0)
inkband_install_docs(dev libinkband-dev ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/docs/hardening.md ${PROJECT_SOURCE_DIR}/docs/windows.md)
if(NOT INKBAND_DEBIAN_LAYOUT)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lib)
endif()

if(TARGET inkband_cli)
  inkband_install_program(inkband_cli ${CMAKE_INSTALL_BINDIR} tools)
  inkband_install_man(inkband.1 tools)
  inkband_install_docs(tools inkband-tools ${PROJECT_SOURCE_DIR}/docs/cli.md)
endif()

if(TARGET inkband_printer_app)
  inkband_install_program(inkband_printer_app ${CMAKE_INSTALL_BINDIR} printer_app)
  inkband_install_man(inkband-printer-app.1 printer_app)
  set(INKBAND_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
      "systemd's unit folder, relative to the prefix or absolute")
  configure_file(${PROJECT_SOURCE_DIR}/printer-app/inkband-printer-app.service.in
                 ${PROJECT_BINARY_DIR}/inkband-printer-app.service @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/inkband-printer-app.service
          DESTINATION ${INKBAND_SYSTEMD_UNIT_DIR} COMPONENT printer_app)
  set(printer_app_docs ${PROJECT_SOURCE_DIR}/docs/printer-app.md)
endif()

if(TARGET rastertoinkband)
  # CUPS's own folders, as cups-config names them, relative to CUPS's prefix
  # so that they follow this install's prefix.
  find_program(INKBAND_CUPS_CONFIG cups-config)
  set(serverbin lib/cups)
  set(datadir share/cups)
  if(INKBAND_CUPS_CONFIG)
    execute_process(COMMAND ${INKBAND_CUPS_CONFIG} --serverbin OUTPUT_VARIABLE serverbin
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${INKBAND_CUPS_CONFIG} --datadir OUTPUT_VARIABLE datadir
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE "^/usr/" "" serverbin "${serverbin}")
    string(REGEX REPLACE "^/usr/" "" datadir "${datadir}")
  endif()
  set(INKBAND_CUPS_SERVERBIN ${serverbin} CACHE STRING "CUPS's server-bin folder (filters in its filter/)")
  set(INKBAND_CUPS_DATADIR ${datadir} CACHE STRING "CUPS's data folder (PPDs in its model/)")
  inkband_install_program(rastertoinkband ${INKBAND_CUPS_SERVERBIN}/filter printer_app)
  if(TARGET inkband_ppd)
    install(FILES ${PROJECT_BINARY_DIR}/cups/ppd/inkband.ppd DESTINATION ${INKBAND_CUPS_DATADIR}/model/inkband COMPONENT printer_app)
  endif()
  list(APPEND printer_app_docs ${PROJECT_SOURCE_DIR}/docs/cups-filter.md)
endif()

if(TARGET inkband_printer_app OR TARGET rastertoinkband)
  inkband_install_docs(printer_app inkband-printer-app ${printer_app_docs})
endif()

add_custom_target(inkband_install_files ALL DEPENDS ${INKBAND_INSTALLED_FILES})

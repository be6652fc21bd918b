# Debian packages through CPack, one per install component
# (cmake/InkbandInstall.cmake): `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr -DINKBAND_DEBIAN_LAYOUT=ON (./run package-test).

if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME inkband)
set(CPACK_PACKAGE_VENDOR "The inkband developers")
set(CPACK_PACKAGE_CONTACT "The inkband developers <inkband@inkband.dev>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://inkband.dev/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs and libraries stripped.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies on Debian's libraries come from dpkg-shlibdeps; the one on
# libinkband0 from the component dependencies below, at the exact version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Everything is set before include(CPack), which writes CPackConfig.cmake.
include(CPackComponent)
set(CPACK_COMPONENTS_ALL lib dev)

cpack_add_component(lib DISPLAY_NAME "inkband library")
set(CPACK_DEBIAN_LIB_PACKAGE_NAME libinkband0)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION "inkband output module of an inkjet printer driver
A library that takes raster rows split into colour planes and hands back
the printer's command stream, through ten exported C functions. It does no
I/O of its own, starts no threads and keeps no global state.")
# A shlibs file, so that dpkg-shlibdeps of other packages can depend on it
# (only this package holds a shared library), and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)

cpack_add_component(dev DISPLAY_NAME "inkband development files" DEPENDS lib)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libinkband-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "inkband output module: development files
The C and C++ headers of the inkband output module (<inkband/output_api.h>,
<inkband/version.h>), its CMake package (find_package(inkband), target
inkband::inkband) and its pkg-config file (inkband.pc).")

if(TARGET inkband_cli)
  cpack_add_component(tools DISPLAY_NAME "inkband command-line tool" DEPENDS lib)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME inkband-tools)
  set(CPACK_DEBIAN_TOOLS_DESCRIPTION "inkband output module: command-line tool
The inkband tool prints PNG, PDF, JPEG and TIFF files through the inkband
output module into the printer's command stream, placed on the paper, and
inspects and previews command streams.")
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()

if(TARGET inkband_printer_app OR TARGET rastertoinkband)
  cpack_add_component(printer_app DISPLAY_NAME "inkband printer application" DEPENDS lib)
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_NAME inkband-printer-app)
  set(CPACK_DEBIAN_PRINTER_APP_DESCRIPTION "inkband output module: printer application and CUPS filter
inkband-printer-app is an IPP Everywhere printer application (PAPPL) whose
printers print PWG and Apple raster, JPEG, PNG and PDF through the inkband
output module, with a systemd unit. The package also holds the CUPS raster
filter rastertoinkband and its PPD.")
  # The maintainer scripts make and, on purge, remove the service's account
  # and folders (packaging/debian/printer-app/); adduser is what they use.
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_DEPENDS adduser)
  # DNS-SD announcements; the app runs without it (docs/printer-app.md).
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_RECOMMENDS avahi-daemon)
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/printer-app/postinst
      ${PROJECT_SOURCE_DIR}/packaging/debian/printer-app/prerm ${PROJECT_SOURCE_DIR}/packaging/debian/printer-app/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  list(APPEND CPACK_COMPONENTS_ALL printer_app)
endif()

include(CPack)

# Desktop integration (desktop file, AppStream metainfo, icons, man page), its
# install rules, and the Debian package made by `cpack -G DEB`.
#
# The package holds the install component "quibra" only: the program, the
# sealed app.pak and the desktop files, never the package writer, a key file or
# a web root in the clear (a check run before packaging refuses those).

if(NOT QUIBRA_BUILD_SHELL)
  return()
endif()
include(GNUInstallDirs)

set(QUIBRA_RELEASE_DATE "2026-12-13")
set(QUIBRA_APP_ID app.quibra.Quibra)
set(_src ${CMAKE_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
# The icons go where the build tree's share/ mirrors the installed one, so an
# uninstalled build finds them too.
set(_icons ${CMAKE_BINARY_DIR}/share/icons/hicolor)

configure_file(${_src}/${QUIBRA_APP_ID}.metainfo.xml.in ${_out}/${QUIBRA_APP_ID}.metainfo.xml @ONLY)
configure_file(${_src}/quibra.1.in ${_out}/quibra.1 @ONLY)
configure_file(${_src}/quibra.svg ${_icons}/scalable/apps/quibra.svg COPYONLY)

# Debian keeps man pages compressed; -n leaves out the time stamp.
add_custom_command(
  OUTPUT ${_out}/quibra.1.gz
  COMMAND gzip -9 -n -c ${_out}/quibra.1 > ${_out}/quibra.1.gz
  DEPENDS ${_out}/quibra.1
  VERBATIM)
set(_outputs ${_out}/quibra.1.gz)

# PNG icons at the sizes menus and docks ask for, drawn from the SVG.
set(QUIBRA_ICON_SIZES 16 24 32 48 64 128 256 512)
find_program(QUIBRA_RSVG_CONVERT rsvg-convert)
set(_pngs "")
if(QUIBRA_RSVG_CONVERT)
  foreach(s ${QUIBRA_ICON_SIZES})
    set(_png ${_icons}/${s}x${s}/apps/quibra.png)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_icons}/${s}x${s}/apps
      COMMAND ${QUIBRA_RSVG_CONVERT} -w ${s} -h ${s} -o ${_png} ${_src}/quibra.svg
      DEPENDS ${_src}/quibra.svg
      VERBATIM)
    list(APPEND _pngs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps COMPONENT quibra)
  endforeach()
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the scalable icon is installed")
endif()
add_custom_target(quibra_desktop_files ALL DEPENDS ${_outputs} ${_pngs})

install(FILES ${_src}/${QUIBRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT quibra)
install(FILES ${_out}/${QUIBRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT quibra)
install(FILES ${_icons}/scalable/apps/quibra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT quibra)
install(FILES ${_out}/quibra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quibra)

# cpack -G DEB → quibra_<version>_amd64.deb in the build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibra)
set(CPACK_PACKAGE_VENDOR quibra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PDF workbench: merge, reorder, rotate and extract pages")
set(CPACK_PACKAGE_DESCRIPTION
    "quibra shows the pages of PDF documents as thumbnails and lets you\n"
    "reorder, rotate, delete and select them, merge several documents and\n"
    "extract pages into a new one, then save the result or keep it in its\n"
    "archive. Its interface is a web application sealed inside the package\n"
    "and shown in a WebKitGTK window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "quibra <${QUIBRA_SUPPORT_MAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};quibra;quibra;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUIBRA_SITE_BASE})
# Runtime dependencies come from the shared libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackagingCheck.cmake)
set(CPACK_QUIBRA_DISTRIBUTION ${QUIBRA_DISTRIBUTION})
set(CPACK_QUIBRA_SEAL ${QUIBRA_SEAL})
include(CPack)

# The Debian package (cpack -G DEB): the installed layout under /usr, with its
# dependencies read from the shared libraries the program links.
set(CPACK_PACKAGE_NAME "orvanta-mcp-server")
set(CPACK_PACKAGE_CONTACT "${PROJECT_NAME} maintainers <maintainers@orvanta.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MCP endpoint for Orvanta's build runs")
set(CPACK_PACKAGE_DESCRIPTION
  "A tray application that lets AI assistants ask about a user's build runs\n"
  "through the Model Context Protocol. It serves five read-only tools over\n"
  "streamable HTTP on 127.0.0.1:8723/mcp and forwards every question to the\n"
  "Orvanta companion application over a local socket.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme")

# Every install carries the copyright file: the code compiled into the program
# comes under licences that ask for their notices to go with every copy.
set(package_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${package_doc_dir}")

# The Debian changelog speaks of the package's own revisions, and lintian's
# overrides of the package's checks, so only the package carries them: their
# component is left out of a plain install, and the package is made of all
# components in one.
set(changelog_source "${PROJECT_SOURCE_DIR}/packaging/changelog.Debian")
set(changelog "${PROJECT_BINARY_DIR}/packaging/changelog.Debian")
add_custom_command(OUTPUT "${changelog}.gz"
  COMMAND "${CMAKE_COMMAND}" -E copy "${changelog_source}" "${changelog}"
  COMMAND "${GZIP_EXECUTABLE}" -n -9 -f "${changelog}"
  DEPENDS "${changelog_source}"
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(orvanta-package-changelog ALL DEPENDS "${changelog}.gz")
# The package check builds only the targets whose files are installed: the
# changelog is written with the manual page, the package's other document.
if(TARGET orvanta-man-page)
  add_dependencies(orvanta-man-page orvanta-package-changelog)
endif()
install(FILES "${changelog}.gz" DESTINATION "${package_doc_dir}" COMPONENT DebianPackage EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/lintian-overrides"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${CPACK_PACKAGE_NAME}"
  COMPONENT DebianPackage EXCLUDE_FROM_ALL)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

# The design library is the program's alone, in a folder the dynamic linker
# never searches, so no ldconfig call is wanted. CPackDeb writes a postinst and
# a postrm calling ldconfig whenever a shared object lies up to one folder below
# /usr/lib, and leaves each out only when CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
# brings the package's own: ours, which have nothing to do.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/packaging/postinst;${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

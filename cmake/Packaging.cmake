# The Debian package (cpack -G DEB): the installed layout under /usr, with its
# dependencies read from the shared libraries the program links.
set(CPACK_PACKAGE_NAME "orvanta-mcp-server")
set(CPACK_PACKAGE_CONTACT "OrvantaMCPServer maintainers <maintainers@orvanta.invalid>")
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

include(CPack)

# The Debian package: the program, its desktop entry and icon, the web-process extensions
# beside its library folder and the copyright file, with the libraries they need declared by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "zavel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Área de trabalho Velto no ambiente de trabalho")
set(CPACK_PACKAGE_DESCRIPTION
    "Aloja a área de trabalho Velto numa janela própria e dá-lhe ficheiros, pastas, impressão para PDF e PDF/A.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zavel <zavel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program and the web-process extensions go without their symbols and debug information,
# as Debian ships them (the build folder keeps both for debugging).
set(CPACK_STRIP_FILES ON)
# Fonts the PDF work falls back to; the Portuguese dictionary of the spelling suggestions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-pt-pt")
include(CPack)

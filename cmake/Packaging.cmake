# The Debian package: `cpack -G DEB` in the build folder makes imgrectify_<version>_amd64.deb
# from the install rules.
set(CPACK_PACKAGE_NAME imgrectify)
set(CPACK_PACKAGE_VENDOR "Xinghe Software Studio")
set(CPACK_PACKAGE_CONTACT "imgrectify maintainers <imgrectify@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "straighten a perspective-distorted region of a picture")
# The description names the saved formats from the format table: the build writes it
# (data/PackageDescription.cmake.in) and cpack reads it when it packs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/data/PackageDescription.cmake)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(SiteHost)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${SiteHost}/")
endif()
# The libraries come from dpkg-shlibdeps, except libheif, which is loaded only when a HEIF or
# AVIF file is read and so is no link dependency; the Chinese captions need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libheif1 (>= 1.15)")
# The links open through xdg-open; Qt's own dialogs speak the window's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")

include(CPack)

# The Debian package: `cpack -G DEB` in the build folder makes imgrectify_<version>_amd64.deb
# from the install rules.
set(CPACK_PACKAGE_NAME imgrectify)
set(CPACK_PACKAGE_VENDOR "Xinghe Software Studio")
set(CPACK_PACKAGE_CONTACT "imgrectify maintainers <imgrectify@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "straighten a perspective-distorted region of a picture")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop tool with a Chinese or English window that straightens a page, sign or screen\n"
  "photographed at an angle: outline the region, pull the outline's corners onto its corners\n"
  "and the region becomes an upright picture, saved as JPEG, PNG or BMP. The command line\n"
  "program imgrectify-cli does the same for scripts and batches.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(SiteHost)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${SiteHost}/")
endif()
# The libraries come from dpkg-shlibdeps; the Chinese captions need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
# The links open through xdg-open; Qt's own dialogs speak the window's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")

include(CPack)

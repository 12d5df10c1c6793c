# `cmake --build build --target package` makes vlanalyse_VERSION_ARCH.deb from the install
# rules. Its Depends come from the libraries the program links (dpkg-shlibdeps, in dpkg-dev).
set(VL_MAINTAINER "Vantelle Theme Analyser maintainers <maintainers@vlanalyse.example>"
    CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vlanalyse)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantelle Theme Analyser maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "outline a Vantelle theme's objects with their comments and image files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VL_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary is the package's short description; this text is its long one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A tool for people who build themes for the Vantelle desktop product. It reads
a theme's .INI description, works out which object sits inside which, and
shows the objects as an outline tree annotated with their comments. Each
object's image files are listed under it; bitmaps are previewed and opened in
the desktop's picture editor, and the outline can be exported to a text file.
A batch mode prints the outline without a window.")
include(CPack)

# `cmake --build build --target package` makes vlanalyse_VERSION_ARCH.deb from the install
# rules. Its Depends come from the libraries the program links (dpkg-shlibdeps, in dpkg-dev).
set(VL_MAINTAINER "Vantelle Theme Analyser maintainers <maintainers@vlanalyse.example>"
    CACHE STRING "The Debian package's Maintainer field")

# What Debian wants in the package's documentation folder: the licence in the machine-readable
# copyright format, and the changelog, compressed. The version carries no Debian revision, so
# the package is a native one and its changelog is changelog.gz.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(VL_LICENSE_TEXT)
set(license_body OFF)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(license_body ON)
  endif()
  if(NOT license_body)
    continue() # the title and the copyright line: the copyright file has fields for them
  elseif(line STREQUAL "")
    string(APPEND VL_LICENSE_TEXT " .\n")
  else()
    string(APPEND VL_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" VL_LICENSE_TEXT "${VL_LICENSE_TEXT}")
configure_file(data/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)

execute_process(COMMAND date -u -R -d "${VL_RELEASE_DATE}" OUTPUT_VARIABLE VL_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(data/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${GZIP} -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${VL_DOC_DIR})

# A stripped install (the package's) also drops the compiler's notes, as Debian's own
# packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vlanalyse\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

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

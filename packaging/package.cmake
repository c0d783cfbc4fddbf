# The manual page, the Debian documentation files and the .deb (tools/package builds it with
# CPack's DEB generator from a Release build).

# The package's Maintainer: the project's owner as "Name <address>". Nobody is named by default;
# the package then says so, and lintian's complaint about it is overridden with that reason.
set(KOVRA_MAINTAINER "" CACHE STRING "The .deb's Maintainer field: the project owner's \"Name <address>\"")
if(KOVRA_MAINTAINER)
  set(KOVRA_PACKAGE_MAINTAINER "${KOVRA_MAINTAINER}")
else()
  set(KOVRA_PACKAGE_MAINTAINER "not named (build with -DKOVRA_MAINTAINER)")
endif()

# The version is project()'s; the metainfo's newest release carries it with its date, which
# dates the manual page too (tests/packaging checks that they agree).
file(READ ${CMAKE_SOURCE_DIR}/data/se.harvlund.kovra.metainfo.xml kovra_metainfo)
string(REGEX MATCH "<release version=\"[^\"]*\" date=\"([0-9-]+)\"" kovra_release "${kovra_metainfo}")
set(KOVRA_RELEASE_DATE "${CMAKE_MATCH_1}")

set(kovra_doc ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/data/kovra.1.in ${kovra_doc}/kovra.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${kovra_doc}/changelog @ONLY)
# -n: no name or time stamp inside, so the same text gives the same bytes.
foreach(page kovra.1 changelog)
  add_custom_command(OUTPUT ${kovra_doc}/${page}.gz
                     COMMAND gzip -9n -f -k ${page}
                     DEPENDS ${kovra_doc}/${page}
                     WORKING_DIRECTORY ${kovra_doc} VERBATIM)
endforeach()
add_custom_target(kovra_doc ALL DEPENDS ${kovra_doc}/kovra.1.gz ${kovra_doc}/changelog.gz)

install(FILES ${kovra_doc}/kovra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${kovra_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# For the package only (component deb, which a plain cmake --install leaves out).
if(NOT KOVRA_MAINTAINER)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides-unnamed DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME kovra COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};kovra;ALL;/;${CMAKE_BINARY_DIR};kovra;deb;/")
set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KOVRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password-protected launcher for a few personal tools")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kovra asks for a password and then opens one person's tools: a vocabulary
trainer, a higher-or-lower card game with a high-score table, a notes window,
a plain text editor, a two-list organiser and two small calculators. Its
texts are Swedish. All data stays in small text files in one folder of the
user's home directory.")
# The libraries come from dpkg-shlibdeps; what no library links but the windows need is added:
# the DejaVu fonts and Qt's Swedish texts for the dialogs Qt draws.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/folder_modes.cmake)
include(CPack)

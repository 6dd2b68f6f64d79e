# Install rules and the Debian package: the executable, the desktop entry, icons drawn by the
# game itself, the AppStream metainfo and the man page. `cmake --install build --prefix DIR`
# lays them out; `cpack -G DEB` in the build folder makes bowlful_<version>_<arch>.deb.

include(GNUInstallDirs)

set(BOWLFUL_APP_ID "com.bowlful.game")  # the desktop entry's, the icon's and the metainfo's name
set(BOWLFUL_HOMEPAGE "https://bowlful.com" CACHE STRING "The game's web page (the metainfo's screenshots live under it)")
# The release's date, for the metainfo and the man page: the last commit's, so a rebuild of
# the same source writes the same files.
execute_process(COMMAND git log -1 --format=%cs WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE BOWLFUL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT BOWLFUL_RELEASE_DATE)
  string(TIMESTAMP BOWLFUL_RELEASE_DATE "%Y-%m-%d" UTC)
endif()

set(BOWLFUL_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/desktop)
set(BOWLFUL_GENERATED ${PROJECT_BINARY_DIR}/desktop)
configure_file(${BOWLFUL_DESKTOP_DIR}/${BOWLFUL_APP_ID}.metainfo.xml.in
               ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml @ONLY)
configure_file(${BOWLFUL_DESKTOP_DIR}/bowlful.6.in ${BOWLFUL_GENERATED}/bowlful.6 @ONLY)
# Man pages are installed compressed; -n keeps the file the same from build to build.
add_custom_command(OUTPUT ${BOWLFUL_GENERATED}/bowlful.6.gz
                   COMMAND gzip -n -9 -c ${BOWLFUL_GENERATED}/bowlful.6 > ${BOWLFUL_GENERATED}/bowlful.6.gz
                   DEPENDS ${BOWLFUL_GENERATED}/bowlful.6 VERBATIM)
add_custom_target(bowlful_man ALL DEPENDS ${BOWLFUL_GENERATED}/bowlful.6.gz)

# The hicolor icons, drawn from the game's art when the build runs (no binaries checked in).
set(BOWLFUL_ICONS ${BOWLFUL_GENERATED}/icons)
add_custom_command(OUTPUT ${BOWLFUL_ICONS}/512x512/apps/${BOWLFUL_APP_ID}.png
                   COMMAND bowlful_make_icons ${BOWLFUL_ICONS} ${BOWLFUL_APP_ID}
                   DEPENDS bowlful_make_icons
                   COMMENT "Drawing the game's icons")
add_custom_target(bowlful_icons ALL DEPENDS ${BOWLFUL_ICONS}/512x512/apps/${BOWLFUL_APP_ID}.png)

install(TARGETS bowlful RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BOWLFUL_DESKTOP_DIR}/${BOWLFUL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${BOWLFUL_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BOWLFUL_GENERATED}/bowlful.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# --- the Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bowlful)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Bowlful studio")
set(CPACK_PACKAGE_CONTACT "The Bowlful studio <games@bowlful.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ball sorting puzzle game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Sort the coloured balls so every bowl holds one colour. A ball lands on an empty bowl, "
       "or on a ball of its own colour in a bowl that is not full. Win coins, fill the gift meter "
       "and spend the coins on ball skins, bowl skins and backgrounds; levels never run out.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BOWLFUL_HOMEPAGE})
# The shared libraries' packages come from dpkg-shlibdeps; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

# The suite checks the layout, the validators and the package (once: not again for the
# sanitizer build, whose binary no package carries).
if(NOT BOWLFUL_SANITIZE)
  add_test(NAME desktop_install_layout COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR})
  add_test(NAME debian_package COMMAND bash ${PROJECT_SOURCE_DIR}/tests/deb_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(desktop_install_layout debian_package PROPERTIES TIMEOUT 300)
endif()

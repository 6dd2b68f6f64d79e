# Install rules and the Debian package: the executable (in games/, as Debian keeps games), the
# desktop entry, icons drawn by the game itself, the AppStream metainfo, the man page, the
# copyright file and the changelog. `cmake --install build --prefix DIR`
# lays them out; `cpack -G DEB` in the build folder makes bowlful_<version>_<arch>.deb.

include(GNUInstallDirs)

set(BOWLFUL_APP_ID "com.bowlful.game")  # the desktop entry's, the icon's and the metainfo's name
# The game has no web site or mail address of its own yet: the package names no homepage, and
# its maintainer field an address on the reserved .invalid domain, which reaches no one else.
set(BOWLFUL_HOMEPAGE "" CACHE STRING "The game's web page, for the package's Homepage field (none when empty)")
set(BOWLFUL_MAINTAINER "The Bowlful developers <maintainers@bowlful.invalid>")
# The release's date, for the metainfo and the man page: the last commit's, so a rebuild of
# the same source writes the same files.
execute_process(COMMAND git log -1 --format=%cs WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE BOWLFUL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git log -1 --format=%cD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE BOWLFUL_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT BOWLFUL_RELEASE_DATE)
  string(TIMESTAMP BOWLFUL_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
if(NOT BOWLFUL_RELEASE_TIME)
  string(TIMESTAMP BOWLFUL_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

set(BOWLFUL_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/desktop)
set(BOWLFUL_GENERATED ${PROJECT_BINARY_DIR}/desktop)
configure_file(${BOWLFUL_DESKTOP_DIR}/${BOWLFUL_APP_ID}.metainfo.xml.in
               ${BOWLFUL_GENERATED}/english/${BOWLFUL_APP_ID}.metainfo.xml @ONLY)

# The menu entry and the metainfo in every language of the game, from its own catalogues
# (po/LINGUAS names them; tools/po-check.py checks that each translates every text).
find_program(BOWLFUL_MSGFMT msgfmt REQUIRED)  # gettext (tools/setup.sh installs it)
file(MAKE_DIRECTORY ${BOWLFUL_GENERATED}/translated)
file(GLOB BOWLFUL_CATALOGUES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
add_custom_command(OUTPUT ${BOWLFUL_GENERATED}/translated/${BOWLFUL_APP_ID}.desktop
                   COMMAND ${BOWLFUL_MSGFMT} --desktop --template=${BOWLFUL_DESKTOP_DIR}/${BOWLFUL_APP_ID}.desktop
                           -d ${PROJECT_SOURCE_DIR}/po -o ${BOWLFUL_GENERATED}/translated/${BOWLFUL_APP_ID}.desktop
                   DEPENDS ${BOWLFUL_DESKTOP_DIR}/${BOWLFUL_APP_ID}.desktop ${BOWLFUL_CATALOGUES} ${PROJECT_SOURCE_DIR}/po/LINGUAS
                   COMMENT "Translating the menu entry" VERBATIM)
add_custom_command(OUTPUT ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml
                   COMMAND ${BOWLFUL_MSGFMT} --xml --template=${BOWLFUL_GENERATED}/english/${BOWLFUL_APP_ID}.metainfo.xml
                           -d ${PROJECT_SOURCE_DIR}/po -o ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml
                   DEPENDS ${BOWLFUL_GENERATED}/english/${BOWLFUL_APP_ID}.metainfo.xml ${BOWLFUL_CATALOGUES}
                           ${PROJECT_SOURCE_DIR}/po/LINGUAS
                   COMMENT "Translating the AppStream metainfo" VERBATIM)
add_custom_target(bowlful_translated ALL DEPENDS ${BOWLFUL_GENERATED}/translated/${BOWLFUL_APP_ID}.desktop
                                                 ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml)
configure_file(${BOWLFUL_DESKTOP_DIR}/bowlful.6.in ${BOWLFUL_GENERATED}/bowlful.6 @ONLY)
configure_file(${BOWLFUL_DESKTOP_DIR}/changelog.Debian.in ${BOWLFUL_GENERATED}/changelog.Debian @ONLY)
# The man page and the changelog are installed compressed; -n keeps each the same from build
# to build.
foreach(doc bowlful.6 changelog.Debian)
  add_custom_command(OUTPUT ${BOWLFUL_GENERATED}/${doc}.gz
                     COMMAND gzip -n -9 -c ${BOWLFUL_GENERATED}/${doc} > ${BOWLFUL_GENERATED}/${doc}.gz
                     DEPENDS ${BOWLFUL_GENERATED}/${doc} VERBATIM)
endforeach()
add_custom_target(bowlful_docs ALL DEPENDS ${BOWLFUL_GENERATED}/bowlful.6.gz ${BOWLFUL_GENERATED}/changelog.Debian.gz)

# The hicolor icons, drawn from the game's art when the build runs (no binaries checked in).
set(BOWLFUL_ICONS ${BOWLFUL_GENERATED}/icons)
add_custom_command(OUTPUT ${BOWLFUL_ICONS}/512x512/apps/${BOWLFUL_APP_ID}.png
                   COMMAND bowlful_make_icons ${BOWLFUL_ICONS} ${BOWLFUL_APP_ID}
                   DEPENDS bowlful_make_icons
                   COMMENT "Drawing the game's icons")
add_custom_target(bowlful_icons ALL DEPENDS ${BOWLFUL_ICONS}/512x512/apps/${BOWLFUL_APP_ID}.png)

# Debian keeps games in /usr/games (on every user's PATH); the menu entry starts it from there.
set(BOWLFUL_GAMES_DIR games)
install(TARGETS bowlful RUNTIME DESTINATION ${BOWLFUL_GAMES_DIR})
# A stripped install (the package's, or `cmake --install --strip`) also drops the toolchain's
# version stamps that the C runtime's start files bring along, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BOWLFUL_GAMES_DIR}/bowlful\")
  endif()
")
# The entry names the executable by its full path under the prefix the install is made to
# (the package's /usr, or --prefix), so the menu finds it whatever the PATH.
install(CODE "
  file(READ [[${BOWLFUL_GENERATED}/translated/${BOWLFUL_APP_ID}.desktop]] entry)
  string(REPLACE \"Exec=bowlful\" \"Exec=\${CMAKE_INSTALL_PREFIX}/${BOWLFUL_GAMES_DIR}/bowlful\" entry \"\${entry}\")
  file(WRITE [[${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.desktop]] \"\${entry}\")
")
install(FILES ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BOWLFUL_DESKTOP_DIR}/copyright ${BOWLFUL_GENERATED}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${BOWLFUL_DESKTOP_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME bowlful)
install(DIRECTORY ${BOWLFUL_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${BOWLFUL_GENERATED}/${BOWLFUL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BOWLFUL_GENERATED}/bowlful.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# --- the Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bowlful)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Bowlful studio")
set(CPACK_PACKAGE_CONTACT "${BOWLFUL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ball sorting puzzle game")
# Debian's description lines stay under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Sort the coloured balls so every bowl holds one colour. A ball lands on an\n"
       "empty bowl, or on a ball of its own colour in a bowl that is not full.\n"
       "Win coins, fill the gift meter and spend the coins on ball skins, bowl skins\n"
       "and backgrounds; levels never run out. Plays with the mouse or on a touch\n"
       "screen, with keys to undo, retry and ask for a hint.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
if(BOWLFUL_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BOWLFUL_HOMEPAGE})
endif()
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

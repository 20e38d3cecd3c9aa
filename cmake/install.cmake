# Installing the desktop game: the program in bin/, its assets and the synthesised sounds in
# share/freerun/ (where the program looks for them from its own folder), the launcher entry, the
# icons and the AppStream metadata in the XDG places, the README in share/doc/freerun/. CPack
# packs the same tree as a Debian package and as a .tar.gz (scripts/package).

set(FREERUN_HOMEPAGE "https://freerun.invalid" CACHE STRING
  "Where the game's pages are published; the AppStream screenshots are read from its screenshots/")
set(FREERUN_MAINTAINER "The freerun developers <freerun@freerun.invalid>" CACHE STRING
  "Maintainer named in the Debian package")

# The launcher icons, drawn by the build at the usual sizes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FR_ICON_SIZES 16 24 32 48 64 128 256 512)
set(FR_ICONS_DIR ${CMAKE_BINARY_DIR}/icons)
set(FR_ICON_FILES)
foreach(size ${FR_ICON_SIZES})
  list(APPEND FR_ICON_FILES ${FR_ICONS_DIR}/${size}x${size}/apps/freerun.png)
endforeach()
add_custom_command(OUTPUT ${FR_ICON_FILES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${FR_ICONS_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py COMMENT "Drawing the launcher icons")
add_custom_target(fr_icons ALL DEPENDS ${FR_ICON_FILES})
add_dependencies(freerun fr_icons)

configure_file(${CMAKE_SOURCE_DIR}/desktop/freerun.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/desktop/freerun.metainfo.xml @ONLY)

install(TARGETS freerun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/freerun)
install(DIRECTORY ${FR_SOUNDS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/freerun/sounds)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/freerun.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/freerun.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${FR_ICONS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Packages: cpack packs what the build has made; it does not build (scripts/package builds the
# game first), so packing a finished test build takes seconds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME freerun)
set(CPACK_PACKAGE_VENDOR "The freerun developers")
set(CPACK_PACKAGE_CONTACT "${FREERUN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "third-person free-running game in a city block")
set(CPACK_PACKAGE_DESCRIPTION "Walk, jog and sprint through a city block; climb, step up, climb over,\n\
slide and dive along the route; sneak past the guards or take them down from\n\
behind; fly a drone. Keyboard and mouse, gamepad or touch screen.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${FREERUN_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries (SDL2, Bullet, OpenAL Soft, libepoxy, libpng, libjpeg) are named by
# dpkg-shlibdeps from the program itself; what it opens at run time by name is added here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
include(CPack)

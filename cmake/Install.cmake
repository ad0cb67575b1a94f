# The installed game, laid out as a Linux desktop expects it, and its Debian package:
#   <prefix>/bin/vantage, <prefix>/bin/vantage-levels      the game and the level checker
#   <prefix>/share/vantage/                                the data files (assets/); the game looks
#                                                          here first (app/runner/Game.cpp)
#   <prefix>/share/applications/vantage.desktop            the desktop entry
#   <prefix>/share/icons/hicolor/256x256/apps/vantage.png  its icon (tools/icon/make_icon.py)
#
#   cmake --install build --prefix DIR                     the layout under DIR
#   cpack --config build/CPackConfig.cmake -B DIR          DIR/vantage_VERSION_ARCH.deb (prefix /usr)
#
# The level generator stays out: it remakes the repository's own scenes and has no use beside an
# installed game.
install(TARGETS vantage vantage-levels RUNTIME DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/vantage)
install(FILES ${PROJECT_SOURCE_DIR}/app/install/vantage.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/install/vantage.png DESTINATION share/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantage)
set(CPACK_PACKAGE_VERSION ${VANTAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantage")
set(CPACK_PACKAGE_CONTACT "Vantage maintainers <maintainers@vantage.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Puzzle game: turn a cluster of cubes until it lines up into one path")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the programs link come from dpkg-shlibdeps (dpkg-dev); the font the desktop
# player draws its text with is read from its file at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Mesa's drivers draw the window where the machine has no GPU driver of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)

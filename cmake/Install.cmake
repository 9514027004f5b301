# A Linux install: the game in bin/, its run folder's assets in share/talvrin/ (where the game
# looks, beside bin/), the desktop entry, the icons of the hicolor theme and the AppStream data.
# The paths are fixed on purpose: the game finds share/talvrin from its own folder.
install(TARGETS talvrin RUNTIME DESTINATION bin)
foreach(folder image sound Sound TileMap)
  install(DIRECTORY ${TALVRIN_RUN_DIR}/${folder} DESTINATION share/talvrin)
endforeach()
install(FILES ${TALVRIN_RUN_DIR}/Config.ini DESTINATION share/talvrin)
install(FILES ${CMAKE_SOURCE_DIR}/data/org.talvrin.Talvrin.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/org.talvrin.Talvrin.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TALVRIN_ICON_THEME_DIR} DESTINATION share/icons)

# make package: a Debian package of that install under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvrin)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Talvrin")
set(CPACK_PACKAGE_CONTACT "Talvrin developers <talvrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling flying race for one player or two")
set(CPACK_PACKAGE_DESCRIPTION
  "Steer a flyer along a scrolling course: it climbs while the left mouse button is held and
flies faster with the space bar. Race alone, or against a friend on the local network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# SDL2 comes from the program's own links; SDL2_mixer, SDL2_ttf and fontconfig, which it loads
# when first needed, are named here, and the text wants NanumGothic for its Latin and Hangul
# glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-ttf-2.0-0 (>= 2.0.18), libfontconfig1, fonts-nanum")
include(CPack)

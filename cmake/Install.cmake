# Installs like a Debian game: a launcher in games/, the executable with the
# library's settings in lib/games/, the read-only data in share/games/, a menu
# entry and its icon. The launcher gives each player a folder of their own to
# run in (see packaging/tiro-ao-balao).
set(TIRO_NAME tiro-ao-balao)
set(TIRO_LIB_DIR lib/games/${TIRO_NAME})
set(TIRO_DATA_DIR share/games/${TIRO_NAME})
set(TIRO_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(PROGRAMS ${TIRO_PACKAGING}/${TIRO_NAME} DESTINATION games)
install(TARGETS tiro-ao-balao RUNTIME DESTINATION ${TIRO_LIB_DIR})
install(DIRECTORY ${GAME_DIR}/images ${GAME_DIR}/sounds DESTINATION ${TIRO_DATA_DIR})
install(FILES ${GAME_DIR}/docs/Register_File.dat DESTINATION ${TIRO_DATA_DIR}/docs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)
# The patch folder holds links into freepats, which are installed as links.
install(DIRECTORY ${PATCH_DIR} DESTINATION ${TIRO_LIB_DIR})

# allegro.cfg and the menu entry name installed paths, and the prefix is only
# known for certain at install time (cmake --install --prefix, cpack). Each
# destination configures them in a folder of its own, so that installs into
# different places may run side by side.
install(CODE "
  set(TIRO_PATCHES \"\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}/patches\")
  set(TIRO_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/games/${TIRO_NAME}\")
  string(MD5 TIRO_DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(TIRO_STAGING \"${CMAKE_BINARY_DIR}/install-staging/\${TIRO_DESTINATION}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/allegro.cfg.in\" \"\${TIRO_STAGING}/allegro.cfg\" @ONLY)
  configure_file(\"${TIRO_PACKAGING}/${TIRO_NAME}.desktop.in\"
                 \"\${TIRO_STAGING}/${TIRO_NAME}.desktop\" @ONLY)
  file(INSTALL \"\${TIRO_STAGING}/allegro.cfg\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}\")
  file(INSTALL \"\${TIRO_STAGING}/${TIRO_NAME}.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
  file(REMOVE_RECURSE \"\${TIRO_STAGING}\")
")

# cpack -G DEB
set(CPACK_PACKAGE_NAME ${TIRO_NAME})
set(CPACK_PACKAGE_VENDOR "Tiro ao Balão")
set(CPACK_PACKAGE_CONTACT "Tiro ao Balão <tiro-ao-balao@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: shoot the rising balloons with the mouse")
set(CPACK_PACKAGE_DESCRIPTION "Aim a crosshair with the mouse and shoot the balloons before they rise
past the top of the window. Five lives, more and faster balloons as the score
grows, and a ten-entry high-score table kept in each player's own folder.
In Portuguese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries' packages (liballegro4.4 among them) come from
# dpkg-shlibdeps; the instruments the tunes need are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS freepats)
include(CPack)

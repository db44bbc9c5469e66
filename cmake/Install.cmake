# Installs like a Debian game: a launcher in games/, the executable with the
# library's settings in lib/games/, the read-only data in share/games/, a menu
# entry and its icon, the manual page, the AppStream data for software
# centres, and the copyright and changelog. The launcher gives each player a
# folder of their own to run in (see packaging/tiro-ao-balao.in).
set(TIRO_NAME tiro-ao-balao)
set(TIRO_LIB_DIR lib/games/${TIRO_NAME})
set(TIRO_DATA_DIR share/games/${TIRO_NAME})
set(TIRO_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TIRO_GENERATED ${CMAKE_BINARY_DIR}/packaging)
# The AppStream id stays the same for good: software centres key reviews and
# installs on it.
set(TIRO_APPSTREAM_ID org.example.tiro_ao_balao)

set(TIRO_MAINTAINER "The Tiro ao Balão developers <tiro-ao-balao@example.org>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\": a packager sets their own")
set(TIRO_HOMEPAGE "https://example.org/tiro-ao-balao" CACHE STRING
    "The game's home page, with the README's screenshots under screenshots/ (no trailing slash)")

# The hardening that Debian's own builds give a program (dpkg-buildflags):
# checked string and memory calls where the compiler knows the sizes, and
# every library symbol bound at start. Not in the sanitizer build, whose
# runtime does its own checking.
if(NOT TIRO_SANITIZE)
  foreach(target tiro_core tiro-ao-balao)
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endforeach()
  target_link_options(tiro-ao-balao PRIVATE LINKER:-z,relro,-z,now)
endif()

# The version comes from the project alone (PROJECT_VERSION).
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.in ${TIRO_GENERATED}/${TIRO_NAME} @ONLY)
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.6.in ${TIRO_GENERATED}/${TIRO_NAME}.6 @ONLY)
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.metainfo.xml.in
               ${TIRO_GENERATED}/${TIRO_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${TIRO_PACKAGING}/changelog ${TIRO_GENERATED}/changelog COPYONLY)

# Compressed as Debian wants them, with no name or time stored (-n), so that
# every build gives the same bytes.
find_program(GZIP gzip REQUIRED)
foreach(document changelog ${TIRO_NAME}.6)
  add_custom_command(OUTPUT ${TIRO_GENERATED}/${document}.gz
    COMMAND ${GZIP} -n -9 -k -f ${TIRO_GENERATED}/${document}
    DEPENDS ${TIRO_GENERATED}/${document}
    VERBATIM)
  list(APPEND TIRO_COMPRESSED ${TIRO_GENERATED}/${document}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${TIRO_COMPRESSED})

install(PROGRAMS ${TIRO_GENERATED}/${TIRO_NAME} DESTINATION games)
install(TARGETS tiro-ao-balao RUNTIME DESTINATION ${TIRO_LIB_DIR})
install(DIRECTORY ${GAME_DIR}/images ${GAME_DIR}/sounds DESTINATION ${TIRO_DATA_DIR})
install(FILES ${GAME_DIR}/docs/Register_File.dat DESTINATION ${TIRO_DATA_DIR}/docs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)
install(FILES ${TIRO_GENERATED}/${TIRO_NAME}.6.gz DESTINATION share/man/man6)
install(FILES ${TIRO_GENERATED}/${TIRO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${TIRO_PACKAGING}/copyright ${TIRO_GENERATED}/changelog.gz DESTINATION share/doc/${TIRO_NAME})

# A stripped package (cpack, cmake --install --strip) also loses the compiler's
# notes, which only make the file bigger.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}/${TIRO_NAME}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")

# allegro.cfg, the menu entry and the patch folder's relative links depend on
# installed paths, and the prefix is only known for certain at install time
# (cmake --install --prefix, cpack). Each destination configures them in a
# folder of its own, so that installs into different places may run side by
# side.
install(CODE "
  set(TIRO_PATCHES \"\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}/patches\")
  set(TIRO_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/games/${TIRO_NAME}\")
  string(MD5 TIRO_DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(TIRO_STAGING \"${CMAKE_BINARY_DIR}/install-staging/\${TIRO_DESTINATION}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/allegro.cfg.in\" \"\${TIRO_STAGING}/allegro.cfg\" @ONLY)
  configure_file(\"${TIRO_PACKAGING}/${TIRO_NAME}.desktop.in\"
                 \"\${TIRO_STAGING}/${TIRO_NAME}.desktop\" @ONLY)
  set(FREEPATS_INDEX \"${FREEPATS_INDEX}\")
  set(FREEPATS_DIR \"${FREEPATS_DIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/PatchFolder.cmake\")
  make_patch_folder(\"\${TIRO_STAGING}/patches\" LOCATION \"\${TIRO_PATCHES}\")
  file(INSTALL \"\${TIRO_STAGING}/allegro.cfg\" \"\${TIRO_STAGING}/patches\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}\")
  file(INSTALL \"\${TIRO_STAGING}/${TIRO_NAME}.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
  file(REMOVE_RECURSE \"\${TIRO_STAGING}\")
")

# cpack -G DEB
set(CPACK_PACKAGE_NAME ${TIRO_NAME})
set(CPACK_PACKAGE_VENDOR "Tiro ao Balão")
set(CPACK_PACKAGE_CONTACT "${TIRO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: shoot the rising balloons with the mouse")
set(CPACK_PACKAGE_DESCRIPTION "Aim a crosshair with the mouse and shoot the balloons before they rise
past the top of the window. Five lives, more and faster balloons as the score
grows, and a ten-entry high-score table kept in each player's own folder.
In Portuguese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TIRO_HOMEPAGE}")
# The shared libraries' packages (liballegro4.4 among them) come from
# dpkg-shlibdeps; named here are the instruments the tunes need and xmessage,
# through which Allegro and the launcher show every message.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "freepats, x11-utils")
include(CPack)

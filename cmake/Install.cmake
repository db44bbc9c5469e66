# Installs like a Debian game: a launcher in games/, the executable with the
# library's settings in lib/games/, the read-only data in share/games/, a menu
# entry and its icon, the manual page, the AppStream data for software
# centres, and the copyright and changelog. The launcher gives each player a
# folder of their own to run in (see packaging/tiro-ao-balao.in).
set(TIRO_NAME tiro-ao-balao)
set(TIRO_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TIRO_GENERATED ${CMAKE_BINARY_DIR}/packaging)
# The AppStream id stays the same for good: software centres key reviews and
# installs on it.
set(TIRO_APPSTREAM_ID org.example.tiro_ao_balao)

set(TIRO_MAINTAINER "The Tiro ao Balão developers <tiro-ao-balao@example.org>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\": a packager sets their own")
set(TIRO_HOMEPAGE "https://example.org/tiro-ao-balao" CACHE STRING
    "The game's home page, with the README's screenshots under screenshots/ (no trailing slash)")

# The version is project()'s. The changelogs are written by hand: the build
# reads the release date from the latest entry of the upstream one and the
# Debian revision from debian/changelog's (where debian/ is there: the upstream
# tarball leaves it out), and says so when an entry names another version; the
# package tests fail then too.
file(STRINGS ${TIRO_PACKAGING}/changelog release LIMIT_COUNT 1)
if(NOT release MATCHES "^([^ ]+) [(]([0-9]+-[0-9]+-[0-9]+)[)]$")
  message(FATAL_ERROR "packaging/changelog does not begin with \"VERSION (YYYY-MM-DD)\": ${release}")
endif()
set(TIRO_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog's latest entry is ${CMAKE_MATCH_1}, the project ${PROJECT_VERSION}")
endif()
set(TIRO_DEBIAN ${CMAKE_SOURCE_DIR}/debian)
if(EXISTS ${TIRO_DEBIAN}/changelog)
  file(STRINGS ${TIRO_DEBIAN}/changelog release LIMIT_COUNT 1)
  if(NOT release MATCHES "^${TIRO_NAME} [(]([^)]+)-([^-)]+)[)] ")
    message(FATAL_ERROR "debian/changelog does not begin with \"${TIRO_NAME} (VERSION-REVISION)\": ${release}")
  endif()
  set(TIRO_DEBIAN_REVISION ${CMAKE_MATCH_2})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIRO_DEBIAN}/changelog)
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(WARNING "debian/changelog's latest entry is ${CMAKE_MATCH_1}, the project ${PROJECT_VERSION}")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIRO_PACKAGING}/changelog)
# The Debian copyright file, which names the licence of every file, or
# outside debian/ the game's licence.
if(EXISTS ${TIRO_DEBIAN}/copyright)
  set(TIRO_COPYRIGHT ${TIRO_DEBIAN}/copyright)
else()
  set(TIRO_COPYRIGHT ${CMAKE_SOURCE_DIR}/LICENSE)
endif()

# The installed game is compiled and linked with the flags Debian builds its
# packages with (dpkg-buildflags, every hardening feature: stack protector,
# format-string errors, _FORTIFY_SOURCE, RELRO, BIND_NOW), so the cpack
# package has the hardening of the one debhelper builds. debian/rules turns
# this off: debhelper hands the compiler the same flags itself. Not for a
# Debug build, nor the sanitizer build, whose runtime does its own checking.
option(TIRO_DPKG_BUILDFLAGS "Build the installed game with dpkg-buildflags' flags (hardening=+all)" ON)
if(NOT TIRO_SANITIZE AND NOT WIN32)
  if(TIRO_DPKG_BUILDFLAGS)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
      message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) gives the game Debian's hardening flags: install "
                          "it, or configure with -DTIRO_DPKG_BUILDFLAGS=OFF and give the flags in CXXFLAGS and LDFLAGS")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
                ${DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(TIRO_${kind} UNIX_COMMAND "${flags}")
    endforeach()
  endif()
  # The folders' names stay out of the program's debug information, and so
  # out of its build-id, which is computed before stripping: the same bytes
  # from a build in any folder. (dpkg-buildflags maps the source folder
  # itself, but not when its path holds a space, nor the build folder.)
  list(APPEND TIRO_CXXFLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  foreach(target tiro_core tiro-ao-balao)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${TIRO_CPPFLAGS};${TIRO_CXXFLAGS}>")
  endforeach()
  target_link_options(tiro-ao-balao PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${TIRO_LDFLAGS}>")
endif()

# The version comes from the project alone (PROJECT_VERSION), the authors
# from the licence.
include(${CMAKE_CURRENT_LIST_DIR}/Authors.cmake)
tiro_authors(TIRO_COPYRIGHT_LINE TIRO_AUTHORS ${CMAKE_SOURCE_DIR}/LICENSE)
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.in ${TIRO_GENERATED}/${TIRO_NAME} @ONLY)
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.6.in ${TIRO_GENERATED}/${TIRO_NAME}.6 @ONLY)
# The Brazilian Portuguese manual page is the English one translated by the
# catalogue beside it (po4a), paragraph by paragraph: one source for both. A
# paragraph the catalogue does not translate, after a change to the English
# page, stops the configuration (-k 100) until it is translated.
find_program(PO4A_TRANSLATE po4a-translate)
if(NOT PO4A_TRANSLATE)
  message(FATAL_ERROR "po4a-translate (package po4a) makes the Brazilian Portuguese manual page: install it")
endif()
set(TIRO_MANUAL_PT_BR ${TIRO_PACKAGING}/${TIRO_NAME}.6.pt_BR)
# Its inputs are named from their own folder: po4a hands the catalogue's path
# to msgfmt unquoted, which a folder with a space in its name would break.
execute_process(
  COMMAND ${PO4A_TRANSLATE} --format man --master ${TIRO_NAME}.6.in --master-charset UTF-8
          --po ${TIRO_NAME}.6.pt_BR.po --addendum ${TIRO_NAME}.6.pt_BR.add --localized-charset UTF-8
          --localized ${TIRO_GENERATED}/pt_BR/${TIRO_NAME}.6.in --keep 100
  WORKING_DIRECTORY ${TIRO_PACKAGING}
  OUTPUT_QUIET ERROR_VARIABLE po4a_errors RESULT_VARIABLE po4a_result)
if(NOT po4a_result EQUAL 0 OR NOT EXISTS ${TIRO_GENERATED}/pt_BR/${TIRO_NAME}.6.in)
  message(FATAL_ERROR "The Brazilian Portuguese manual page is not made: ${po4a_errors}")
endif()
configure_file(${TIRO_GENERATED}/pt_BR/${TIRO_NAME}.6.in ${TIRO_GENERATED}/pt_BR/${TIRO_NAME}.6 @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIRO_MANUAL_PT_BR}.po ${TIRO_MANUAL_PT_BR}.add)
configure_file(${TIRO_PACKAGING}/${TIRO_NAME}.metainfo.xml.in
               ${TIRO_GENERATED}/${TIRO_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${TIRO_PACKAGING}/changelog ${TIRO_GENERATED}/changelog COPYONLY)
set(TIRO_DOCUMENTS changelog ${TIRO_NAME}.6 pt_BR/${TIRO_NAME}.6)
if(TIRO_DEBIAN_REVISION)
  configure_file(${TIRO_DEBIAN}/changelog ${TIRO_GENERATED}/changelog.Debian COPYONLY)
  list(APPEND TIRO_DOCUMENTS changelog.Debian)
endif()

# Compressed as Debian wants them, with no name or time stored (-n), so that
# every build gives the same bytes.
find_program(GZIP gzip REQUIRED)
foreach(document ${TIRO_DOCUMENTS})
  add_custom_command(OUTPUT ${TIRO_GENERATED}/${document}.gz
    COMMAND ${GZIP} -n -9 -k -f ${TIRO_GENERATED}/${document}
    DEPENDS ${TIRO_GENERATED}/${document}
    VERBATIM)
  list(APPEND TIRO_COMPRESSED ${TIRO_GENERATED}/${document}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${TIRO_COMPRESSED})

# Folders 0755 and files 0644 (0755 for programs) whatever the umask, as a
# package holds them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TIRO_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS ${TIRO_GENERATED}/${TIRO_NAME} DESTINATION games)
install(TARGETS tiro-ao-balao RUNTIME DESTINATION ${TIRO_LIB_DIR})
install(DIRECTORY ${GAME_DIR}/images ${GAME_DIR}/sounds DESTINATION ${TIRO_DATA_DIR})
install(FILES ${FRESH_TABLE} DESTINATION ${TIRO_DATA_DIR}/docs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)
install(FILES ${TIRO_GENERATED}/${TIRO_NAME}.6.gz DESTINATION share/man/man6)
install(FILES ${TIRO_GENERATED}/pt_BR/${TIRO_NAME}.6.gz DESTINATION share/man/pt_BR/man6)
install(FILES ${TIRO_GENERATED}/${TIRO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${TIRO_GENERATED}/changelog.gz DESTINATION share/doc/${TIRO_NAME})
install(FILES ${TIRO_COPYRIGHT} DESTINATION share/doc/${TIRO_NAME} RENAME copyright)
# The build's patch index (Music.cmake); the links beside it are made below.
install(FILES ${PATCH_DIR}/default.cfg DESTINATION ${TIRO_LIB_DIR}/patches)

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
  set(FREEPATS_DIR \"${FREEPATS_DIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/PatchFolder.cmake\")
  make_patch_folder(\"\${TIRO_STAGING}/patches\" LOCATION \"\${TIRO_PATCHES}\")
  file(INSTALL \"\${TIRO_STAGING}/allegro.cfg\" \"\${TIRO_STAGING}/patches\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TIRO_LIB_DIR}\"
       FILE_PERMISSIONS ${TIRO_FILE_PERMISSIONS} DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  file(INSTALL \"\${TIRO_STAGING}/${TIRO_NAME}.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" FILE_PERMISSIONS ${TIRO_FILE_PERMISSIONS})
  file(REMOVE_RECURSE \"\${TIRO_STAGING}\")
")

# cpack -G DEB: the package debian/ describes, with the Debian revision when
# there is one, so that a rebuild with a new revision installs over the old.
set(CPACK_PACKAGE_NAME ${TIRO_NAME})
set(CPACK_PACKAGE_VENDOR "Tiro ao Balão")
set(CPACK_PACKAGE_CONTACT "${TIRO_MAINTAINER}")
# The description is debian/control's, its first line the summary; outside
# debian/ (the upstream tarball), cpack's own.
if(EXISTS ${TIRO_DEBIAN}/control)
  file(READ ${TIRO_DEBIAN}/control control)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIRO_DEBIAN}/control)
  if(NOT control MATCHES "\nDescription: ([^\n]*)\n((( [^\n]*)\n?)*)")
    message(FATAL_ERROR "debian/control has no Description")
  endif()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "(^|\n) " "\\1" CPACK_PACKAGE_DESCRIPTION "${CMAKE_MATCH_2}")
  string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TIRO_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TIRO_HOMEPAGE}")
# The shared libraries' packages (liballegro4.4 among them) come from
# dpkg-shlibdeps; named here is xmessage, through which Allegro and the
# launcher show every message. The tunes' instruments are only recommended:
# without them the game plays with silent tunes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "x11-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "freepats")
# cmake/DebPackage.cmake sets SOURCE_DATE_EPOCH, adds what only the Debian
# package holds beside the installed files (the Debian changelog and
# lintian's overrides: pairs of a file and its path in the package) and makes
# the archive's bytes independent of the umask.
set(CPACK_TIRO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_TIRO_RELEASE_DATE ${TIRO_RELEASE_DATE})
if(TIRO_DEBIAN_REVISION)
  set(CPACK_TIRO_DEBIAN_FILES
      ${TIRO_GENERATED}/changelog.Debian.gz share/doc/${TIRO_NAME}/changelog.Debian.gz
      ${TIRO_DEBIAN}/${TIRO_NAME}.lintian-overrides share/lintian/overrides/${TIRO_NAME})
endif()
set(CPACK_TIRO_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_TIRO_FILE_PERMISSIONS ${TIRO_FILE_PERMISSIONS})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebPackage.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebPackage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebPackage.cmake)
include(CPack)

# The Windows program and its zip, cross-built (./package-windows). Included
# by the top-level CMakeLists.txt once the program's target exists; Allegro
# comes from Allegro.cmake.
#   GAME_DIR                 the ready-to-play folder: tiro-ao-balao.exe beside
#                            images\, sounds\ and docs\, the licence and LEIA-ME.txt
#   dist/TiroAoBalao-<version>-win64.zip   that folder as TiroAoBalao-<version>\
set(TIRO_PRODUCT "Tiro ao Balão")
include(${CMAKE_SOURCE_DIR}/cmake/Authors.cmake)
tiro_authors(TIRO_COPYRIGHT TIRO_AUTHORS ${CMAKE_SOURCE_DIR}/LICENSE)
set(TIRO_ZIP_FOLDER TiroAoBalao-${PROJECT_VERSION})
set(TIRO_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(TIRO_ZIP ${TIRO_DIST_DIR}/${TIRO_ZIP_FOLDER}-win64.zip)

# A Windows program, not a console one; linked statically, so that it needs
# no DLL beyond those of Windows itself (no libstdc++, libgcc, winpthread or
# Allegro DLL).
set_target_properties(tiro-ao-balao PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(tiro-ao-balao PRIVATE -static)
# A release build ships stripped; its symbols, the static functions of the
# game and of Allegro included, stay in the build tree (not in the zip), so
# that the offsets of a backtrace of the shipped program can be named:
#   x86_64-w64-mingw32-nm -n build-windows/symbols/tiro-ao-balao.exe.debug
set(TIRO_SYMBOLS ${CMAKE_BINARY_DIR}/symbols/tiro-ao-balao.exe.debug)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  add_custom_command(TARGET tiro-ao-balao POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/symbols
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:tiro-ao-balao> ${TIRO_SYMBOLS}
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:tiro-ao-balao>
    COMMENT "Keeping the program's symbols in ${TIRO_SYMBOLS} and stripping it"
    VERBATIM)
endif()
# The player's folder (shell/platform_windows.cpp).
target_link_libraries(tiro_core PUBLIC shell32 ole32 uuid)

# The pictures, sounds, tunes, fresh table, icon and setup pictures: the native build's.
set(TIRO_ICON ${CMAKE_BINARY_DIR}/native/icons/tiro-ao-balao.ico)
set(TIRO_SETUP_PICTURES ${CMAKE_BINARY_DIR}/native/icons/setup-welcome.bmp
                        ${CMAKE_BINARY_DIR}/native/icons/setup-header.bmp)
set(NATIVE_PRODUCTS ${TIRO_ICON} ${TIRO_SETUP_PICTURES})
include(${CMAKE_SOURCE_DIR}/cmake/NativeAssets.cmake)

# The icon, the version information and the manifest.
set(TIRO_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(TIRO_MANIFEST ${TIRO_RESOURCES}/tiro-ao-balao.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tiro-ao-balao.manifest.in ${TIRO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tiro-ao-balao.rc.in ${TIRO_RESOURCES}/tiro-ao-balao.rc @ONLY)
target_sources(tiro-ao-balao PRIVATE ${TIRO_RESOURCES}/tiro-ao-balao.rc)
set_source_files_properties(${TIRO_RESOURCES}/tiro-ao-balao.rc PROPERTIES OBJECT_DEPENDS "${TIRO_ICON};${TIRO_MANIFEST}")
add_dependencies(tiro-ao-balao native_assets)

# The texts beside the program, as Windows' programs read them (Texts.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Texts.cmake)
tiro_readme(zip ${GAME_DIR}/LEIA-ME.txt ${PROJECT_VERSION} "${TIRO_AUTHORS}")
tiro_windows_text(${CMAKE_SOURCE_DIR}/LICENSE ${GAME_DIR}/LICENSE.txt)

add_custom_command(OUTPUT ${TIRO_ZIP}
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${GAME_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage
          -DFOLDER=${TIRO_ZIP_FOLDER} -DZIP=${TIRO_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/assets.stamp ${GAME_DIR}/LEIA-ME.txt ${GAME_DIR}/LICENSE.txt
          ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  COMMENT "Packing ${TIRO_ZIP}")
add_custom_target(windows_zip ALL DEPENDS ${TIRO_ZIP})

# The setup program, from the same folder as the zip (Installer.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Installer.cmake)
tiro_windows_installer(TARGET windows_installer GAME_DIR ${GAME_DIR} ICON ${TIRO_ICON} PICTURES ${NATIVE_DIR}/icons
  OUTPUT ${TIRO_DIST_DIR}/TiroAoBalao-${PROJECT_VERSION}-win64-setup.exe
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/assets.stamp ${GAME_DIR}/LEIA-ME.txt ${GAME_DIR}/LICENSE.txt)

# The programs the Windows tests run under Wine beside the game.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows/checks ${CMAKE_BINARY_DIR}/checks EXCLUDE_FROM_ALL)

# Where this build leaves what the Linux tree's tests check and install
# (tests/windows/, tests/windows_installer/), read there with include().
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/windows-build.cmake CONTENT [[
set(TIRO_WINDOWS_GAME "@GAME_DIR@")
set(TIRO_WINDOWS_ZIP "@TIRO_ZIP@")
set(TIRO_WINDOWS_ICON_FILE "@TIRO_ICON@")
set(TIRO_WINDOWS_SYMBOLS "@TIRO_SYMBOLS@")
set(TIRO_WINDOWS_CHECKS "@CMAKE_BINARY_DIR@/checks")
]] @ONLY)

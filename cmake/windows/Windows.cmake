# The Windows program and its zip, cross-built (./package-windows). Included
# by the top-level CMakeLists.txt once the program's target exists; Allegro
# comes from Allegro.cmake.
#   GAME_DIR                 the ready-to-play folder: tiro-ao-balao.exe beside
#                            images\, sounds\ and docs\, the licence and LEIA-ME.txt
#   dist/TiroAoBalao-<version>-win64.zip   that folder as TiroAoBalao-<version>\
include(ExternalProject)

set(TIRO_PRODUCT "Tiro ao Balão")
# The copyright line of the licence, the one place that names the authors.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE TIRO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]+ " "" TIRO_AUTHORS "${TIRO_COPYRIGHT}")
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

# The pictures, sounds, tunes, fresh table and icon, made by the native asset
# generator in a native build of this same tree (native/): byte for byte the
# files of the Linux build. Asked every build; it only redraws what changed.
set(NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
include(ProcessorCount)
ProcessorCount(jobs)
set(TIRO_ICON ${NATIVE_DIR}/icons/tiro-ao-balao.ico)
ExternalProject_Add(native_assets
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target assets --parallel ${jobs}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${NATIVE_DIR}/assets.stamp ${TIRO_ICON})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/game/images ${GAME_DIR}/images
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/game/sounds ${GAME_DIR}/sounds
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/game/docs ${GAME_DIR}/docs
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets.stamp
  DEPENDS ${NATIVE_DIR}/assets.stamp native_assets
  COMMENT "Copying the native build's pictures, sounds and table into the Windows game folder")
add_custom_target(assets ALL DEPENDS ${CMAKE_BINARY_DIR}/assets.stamp)

# The icon, the version information and the manifest.
set(TIRO_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(TIRO_MANIFEST ${TIRO_RESOURCES}/tiro-ao-balao.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tiro-ao-balao.manifest.in ${TIRO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tiro-ao-balao.rc.in ${TIRO_RESOURCES}/tiro-ao-balao.rc @ONLY)
target_sources(tiro-ao-balao PRIVATE ${TIRO_RESOURCES}/tiro-ao-balao.rc)
set_source_files_properties(${TIRO_RESOURCES}/tiro-ao-balao.rc PROPERTIES OBJECT_DEPENDS "${TIRO_ICON};${TIRO_MANIFEST}")
add_dependencies(tiro-ao-balao native_assets)

# The texts beside the program, with Windows' line ends.
configure_file(${CMAKE_CURRENT_LIST_DIR}/LEIA-ME.txt.in ${GAME_DIR}/LEIA-ME.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${GAME_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${TIRO_ZIP}
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${GAME_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage
          -DFOLDER=${TIRO_ZIP_FOLDER} -DZIP=${TIRO_ZIP} -P ${CMAKE_CURRENT_LIST_DIR}/MakeZip.cmake
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/assets.stamp ${GAME_DIR}/LEIA-ME.txt ${GAME_DIR}/LICENSE.txt
          ${CMAKE_CURRENT_LIST_DIR}/MakeZip.cmake
  COMMENT "Packing ${TIRO_ZIP}")
add_custom_target(windows_zip ALL DEPENDS ${TIRO_ZIP})

# The setup program, from the same folder as the zip (Installer.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Installer.cmake)
tiro_windows_installer(TARGET windows_installer GAME_DIR ${GAME_DIR} ICON ${TIRO_ICON}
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

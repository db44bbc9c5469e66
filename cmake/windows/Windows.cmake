# The Windows program and its zip, cross-built (./package-windows). Included
# by the top-level CMakeLists.txt once the program's target exists; Allegro
# comes from Allegro.cmake.
#   GAME_DIR                 the ready-to-play folder: tiro-ao-balao.exe beside
#                            images\, sounds\ and docs\, the licence and LEIA-ME.txt
#   dist/TiroAoBalao-<version>-win64.zip   that folder as TiroAoBalao-<version>\
set(TIRO_PRODUCT "Tiro ao Balão")
# The copyright line of the licence, the one place that names the authors.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE TIRO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]+ " "" TIRO_AUTHORS "${TIRO_COPYRIGHT}")
set(TIRO_ZIP_FOLDER TiroAoBalao-${PROJECT_VERSION})
set(TIRO_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(TIRO_ZIP ${TIRO_DIST_DIR}/${TIRO_ZIP_FOLDER}-win64.zip)

# A Windows program, not a console one; linked statically, so that it needs
# no DLL beyond those of Windows itself (no libstdc++, libgcc, winpthread or
# Allegro DLL). A release build ships without its debugging information.
set_target_properties(tiro-ao-balao PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(tiro-ao-balao PRIVATE -static $<$<CONFIG:Release,MinSizeRel>:-s>)
# The player's folder (shell/platform_windows.cpp).
target_link_libraries(tiro_core PUBLIC shell32 ole32 uuid)

# The pictures, sounds, tunes, fresh table and icon: the native build's.
set(TIRO_ICON ${CMAKE_BINARY_DIR}/native/icons/tiro-ao-balao.ico)
set(NATIVE_PRODUCTS ${TIRO_ICON})
include(${CMAKE_SOURCE_DIR}/cmake/NativeAssets.cmake)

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
          -DFOLDER=${TIRO_ZIP_FOLDER} -DZIP=${TIRO_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/assets.stamp ${GAME_DIR}/LEIA-ME.txt ${GAME_DIR}/LICENSE.txt
          ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  COMMENT "Packing ${TIRO_ZIP}")
add_custom_target(windows_zip ALL DEPENDS ${TIRO_ZIP})

# The setup program, from the same folder as the zip (Installer.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Installer.cmake)
tiro_windows_installer(TARGET windows_installer GAME_DIR ${GAME_DIR} ICON ${TIRO_ICON}
  OUTPUT ${TIRO_DIST_DIR}/TiroAoBalao-${PROJECT_VERSION}-win64-setup.exe
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/assets.stamp ${GAME_DIR}/LEIA-ME.txt ${GAME_DIR}/LICENSE.txt)

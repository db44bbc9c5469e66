# The web page and its zip (./package-web). Included by the top-level
# CMakeLists.txt once the program's target exists; Allegro comes from
# Allegro.cmake.
#   GAME_DIR  the page's folder, for any static web host: index.html with its
#             script, style, favicon and service worker (packaging/web/); the
#             program (tiro-ao-balao.js, .wasm, .worker.js) and the platform's
#             audio worklet; images/, sounds/ and docs/ as in the game folder;
#             the instruments the tunes use (patches/) with allegro.cfg
#             pointing at them; files.txt, the list of those the page loads
#             into the program's file system; the licences and NOTICES.txt
#   dist/TiroAoBalao-<version>-web.zip   that folder as TiroAoBalao-<version>-web/
set(TIRO_ZIP_FOLDER TiroAoBalao-${PROJECT_VERSION}-web)
set(TIRO_ZIP ${CMAKE_BINARY_DIR}/dist/${TIRO_ZIP_FOLDER}.zip)
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/packaging/web)
set(WEB_STORAGE ${CMAKE_SOURCE_DIR}/src/shell/safe_file_web.js)

set_target_properties(tiro-ao-balao PROPERTIES SUFFIX .js)
target_link_options(tiro-ao-balao PRIVATE
  --js-library=${WEB_STORAGE}
  -sENVIRONMENT=web,worker
  # Every picture the game holds at once, at 32 bits, and the instruments;
  # a fixed size, as memory shared between threads grows only slowly.
  -sINITIAL_MEMORY=96MB
  # The program's thread, the timer's and the mixer's: ready before main.
  -sPTHREAD_POOL_SIZE=3
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET tiro-ao-balao APPEND PROPERTY LINK_DEPENDS ${WEB_STORAGE})

# The pictures, sounds, tunes and fresh table, the icons and the tunes'
# instruments: the native build's (tools/instruments, cmake/Music.cmake).
set(NATIVE_TARGETS web_instruments)
set(NATIVE_PRODUCTS ${CMAKE_BINARY_DIR}/native/web-instruments.stamp)
include(${CMAKE_SOURCE_DIR}/cmake/NativeAssets.cmake)
add_dependencies(tiro-ao-balao native_assets)

set(FREEPATS_COPYRIGHT /usr/share/doc/freepats/copyright CACHE FILEPATH "Copyright file of Debian's freepats")
set(GPL_2 /usr/share/common-licenses/GPL-2 CACHE FILEPATH "The text of the GNU GPL, version 2")
set(page_files index.html page.js page.css isolation.js)
list(TRANSFORM page_files PREPEND ${WEB_PAGE}/)
set(TIRO_PATCHES patches)  # relative: the program's working folder is the page's
configure_file(${CMAKE_SOURCE_DIR}/cmake/allegro.cfg.in ${GAME_DIR}/allegro.cfg @ONLY)
configure_file(${WEB_PAGE}/NOTICES.txt ${GAME_DIR}/NOTICES.txt COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${GAME_DIR}/LICENSE.txt COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${ALLEGRO_WEB_SCRIPTS}/allegro-audio.js ${GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${NATIVE_DIR}/icons/hicolor/48x48/apps/tiro-ao-balao.png ${GAME_DIR}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GAME_DIR}/patches
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/web-instruments ${GAME_DIR}/patches
  COMMAND ${CMAKE_COMMAND} -E copy ${FREEPATS_COPYRIGHT} ${GAME_DIR}/patches/COPYRIGHT.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${GPL_2} ${GAME_DIR}/patches/GPL-2.txt
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${GAME_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/FileList.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS ${page_files} ${CMAKE_BINARY_DIR}/assets.stamp ${CMAKE_BINARY_DIR}/native/web-instruments.stamp
          ${CMAKE_CURRENT_LIST_DIR}/FileList.cmake allegro_web native_assets
  COMMENT "Putting the page's files in place")
add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)

add_custom_command(OUTPUT ${TIRO_ZIP}
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${GAME_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage
          -DFOLDER=${TIRO_ZIP_FOLDER} -DZIP=${TIRO_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  DEPENDS tiro-ao-balao ${CMAKE_BINARY_DIR}/page.stamp ${GAME_DIR}/allegro.cfg ${GAME_DIR}/NOTICES.txt
          ${GAME_DIR}/LICENSE.txt ${CMAKE_SOURCE_DIR}/cmake/MakeZip.cmake
  COMMENT "Packing ${TIRO_ZIP}")
add_custom_target(web_zip ALL DEPENDS ${TIRO_ZIP})
add_dependencies(web_zip web_page)  # which alone makes the page's files

# The web benchmark's programs, built when bench/web/web_bench.py asks.
add_subdirectory(${CMAKE_SOURCE_DIR}/bench/web ${CMAKE_BINARY_DIR}/bench)

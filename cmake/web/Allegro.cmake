# Allegro for the web: the release the Linux build uses (4.4.3.1), from the
# same tarball of Debian's source archive as the Windows build
# (cmake/fetch-allegro.sh), its core unchanged, built with emscripten and the
# web platform of allegro-web/. Fetched and built once in the build folder
# (allegro/); its build, asked every time, rebuilds what allegro-web/ changed.
# Gives the target tiro_allegro: the library with everything a program
# linked against it needs.
include(ExternalProject)
set(ALLEGRO_VERSION 4.4.3.1)
set(ALLEGRO_TARBALL allegro4.4_${ALLEGRO_VERSION}.orig.tar.gz)
set(ALLEGRO_DIR ${CMAKE_BINARY_DIR}/allegro)
set(ALLEGRO_SOURCE ${ALLEGRO_DIR}/source)
find_program(TAR tar REQUIRED)

ExternalProject_Add(allegro_source
  PREFIX ${ALLEGRO_DIR}
  SOURCE_DIR ${ALLEGRO_SOURCE}
  DOWNLOAD_COMMAND ${CMAKE_SOURCE_DIR}/cmake/fetch-allegro.sh ${ALLEGRO_VERSION} <DOWNLOAD_DIR>
  PATCH_COMMAND ${TAR} -xzf <DOWNLOAD_DIR>/${ALLEGRO_TARBALL} -C <SOURCE_DIR> --strip-components=1
  CONFIGURE_COMMAND ""
  BUILD_COMMAND ""
  INSTALL_COMMAND ""
  LOG_DOWNLOAD ON LOG_OUTPUT_ON_FAILURE ON)

set(ALLEGRO_INSTALL ${ALLEGRO_DIR}/install)
ExternalProject_Add(allegro_web
  DEPENDS allegro_source
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/allegro-web
  BINARY_DIR ${ALLEGRO_DIR}/build
  INSTALL_DIR ${ALLEGRO_INSTALL}
  DOWNLOAD_COMMAND ""
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DALLEGRO_SOURCE=${ALLEGRO_SOURCE}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/liballeg.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

file(MAKE_DIRECTORY ${ALLEGRO_INSTALL}/include)  # an imported target's folders must exist
set(ALLEGRO_WEB_SCRIPTS ${ALLEGRO_INSTALL}/share/allegro-web)
add_library(tiro_allegro STATIC IMPORTED GLOBAL)
set_target_properties(tiro_allegro PROPERTIES
  IMPORTED_LOCATION ${ALLEGRO_INSTALL}/lib/liballeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${ALLEGRO_INSTALL}/include
  INTERFACE_COMPILE_OPTIONS -pthread
  # The program runs on a thread of its own, so that its loops that never
  # yield leave the page's main thread free for events, frames and sound.
  INTERFACE_LINK_OPTIONS "-pthread;-sPROXY_TO_PTHREAD;-sEXIT_RUNTIME;--js-library=${ALLEGRO_WEB_SCRIPTS}/allegro-web.js")
add_dependencies(tiro_allegro allegro_web)

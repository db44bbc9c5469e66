# Allegro for Windows: the release the Linux build uses (4.4.3.1), its
# upstream source from Debian's own source archive (fetch-allegro.sh), three
# small patches (the input devices Wine has, a shutdown that cannot deadlock,
# and a window thread that never waits for a message that is gone), built as a static library with this build's toolchain. Fetched
# and built once in the build folder (allegro/); the patch step unpacks the
# source afresh and runs again when a patch changes.
# Gives the target tiro_allegro: the library with everything a program
# linked against it needs.
include(ExternalProject)
set(ALLEGRO_VERSION 4.4.3.1)
set(ALLEGRO_TARBALL allegro4.4_${ALLEGRO_VERSION}.orig.tar.gz)
set(ALLEGRO_PATCHES ${CMAKE_CURRENT_LIST_DIR}/allegro-directinput-fallback.patch
                    ${CMAKE_CURRENT_LIST_DIR}/allegro-shutdown-lock.patch
                    ${CMAKE_CURRENT_LIST_DIR}/allegro-window-thread-wait.patch)
find_program(PATCH patch REQUIRED)
find_program(TAR tar REQUIRED)
set(patch_commands)
foreach(patch IN LISTS ALLEGRO_PATCHES)
  list(APPEND patch_commands COMMAND ${PATCH} -p1 -d <SOURCE_DIR> -i ${patch})
endforeach()
set(ALLEGRO_DIR ${CMAKE_BINARY_DIR}/allegro)

ExternalProject_Add(allegro_windows
  PREFIX ${ALLEGRO_DIR}
  INSTALL_DIR ${ALLEGRO_DIR}/install
  DOWNLOAD_COMMAND ${CMAKE_SOURCE_DIR}/cmake/fetch-allegro.sh ${ALLEGRO_VERSION} <DOWNLOAD_DIR>
  PATCH_COMMAND ${TAR} -xzf <DOWNLOAD_DIR>/${ALLEGRO_TARBALL} -C <SOURCE_DIR> --strip-components=1
        ${patch_commands}
  CMAKE_ARGS -Wno-dev -DCMAKE_WARN_DEPRECATED=OFF
             -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DSHARED=off -DWANT_EXAMPLES=off -DWANT_TESTS=off -DWANT_TOOLS=off -DWANT_DOCS=off
             -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/liballeg.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
ExternalProject_Add_StepDependencies(allegro_windows patch ${ALLEGRO_PATCHES})

ExternalProject_Get_Property(allegro_windows INSTALL_DIR)
file(MAKE_DIRECTORY ${INSTALL_DIR}/include)  # an imported target's folders must exist
add_library(tiro_allegro STATIC IMPORTED GLOBAL)
set_target_properties(tiro_allegro PROPERTIES
  IMPORTED_LOCATION ${INSTALL_DIR}/lib/liballeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${INSTALL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS ALLEGRO_STATICLINK
  # Graphics, sound, input and windows: DirectX and the Win32 system libraries.
  INTERFACE_LINK_LIBRARIES "gdi32;winmm;ole32;dxguid;dinput;ddraw;dsound;user32;kernel32;comdlg32")
add_dependencies(tiro_allegro allegro_windows)

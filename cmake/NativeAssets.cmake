# The pictures, sounds, tunes, fresh table and icons of a cross-build
# (cmake/windows/, cmake/web/), made by the native asset generator in a
# native build of this same tree (native/): byte for byte the files of the
# Linux build. Asked every build; it only redraws what changed. Its images/
# and sounds/, and its fresh table in docs/, are copied into GAME_DIR (target
# assets).
#   NATIVE_TARGETS   more targets of the native build to build with them
#   NATIVE_PRODUCTS  their files, which the cross-build uses
# Sets NATIVE_DIR, the native build folder.
include(ExternalProject)
include(ProcessorCount)
ProcessorCount(jobs)
set(NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(native_targets --target assets)
foreach(target IN LISTS NATIVE_TARGETS)
  list(APPEND native_targets --target ${target})
endforeach()
ExternalProject_Add(native_assets
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> ${native_targets} --parallel ${jobs}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${NATIVE_DIR}/assets.stamp ${NATIVE_PRODUCTS})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/game/images ${GAME_DIR}/images
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/game/sounds ${GAME_DIR}/sounds
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${NATIVE_DIR}/fresh/docs ${GAME_DIR}/docs
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets.stamp
  DEPENDS ${NATIVE_DIR}/assets.stamp native_assets
  COMMENT "Copying the native build's pictures, sounds and table into the game folder")
add_custom_target(assets ALL DEPENDS ${CMAKE_BINARY_DIR}/assets.stamp)

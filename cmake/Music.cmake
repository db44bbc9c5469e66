# Tunes through Allegro's software synthesiser (DIGMID), which needs a patch set.
# The build prepares one from Debian's freepats and points the game folder's
# allegro.cfg at it. Allegro reads the instruments relative to the index file
# and ignores the index's own `dir` line, so the patch folder holds the index
# beside the two instrument folders. The index is ours, in Allegro's own
# numbering, made from freepats' (PatchIndex.cmake); links keep freepats the
# owner of the instrument files: while it is absent they dangle and the tunes
# are silent, nothing else.
# Needs GAME_DIR; sets PATCH_DIR, the patch folder, which Install.cmake installs.
if(NOT DEFINED GAME_DIR)
  message(FATAL_ERROR "Music.cmake needs GAME_DIR, the game folder")
endif()
set(FREEPATS_INDEX /etc/timidity/freepats.cfg CACHE FILEPATH "Instrument index of Debian's freepats")
set(FREEPATS_DIR /usr/share/midi/freepats CACHE PATH "Instrument folder of Debian's freepats")
if(NOT EXISTS ${FREEPATS_INDEX} OR NOT IS_DIRECTORY ${FREEPATS_DIR}/Tone_000)
  message(STATUS "freepats not found: the tunes stay silent until it is installed and the game built again")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PatchFolder.cmake)

# Allegro resolves a relative `patches` entry against the working folder, not
# the executable's, so the entry is an absolute path.
set(PATCH_DIR ${CMAKE_BINARY_DIR}/patches)
make_patch_folder(${PATCH_DIR})
set(TIRO_PATCHES ${PATCH_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/allegro.cfg.in ${GAME_DIR}/allegro.cfg @ONLY)

# The index, read from freepats' at every build: freepats may come, go or
# change after the build is configured. It is rewritten only when it changes.
add_custom_target(patch_index ALL
  COMMAND ${CMAKE_COMMAND} -DFREEPATS_INDEX=${FREEPATS_INDEX} -DINDEX=${PATCH_DIR}/default.cfg
          -P ${CMAKE_CURRENT_LIST_DIR}/PatchIndex.cmake
  BYPRODUCTS ${PATCH_DIR}/default.cfg
  VERBATIM)
add_dependencies(tiro-ao-balao patch_index)

# The web page's instruments (cmake/web/Web.cmake): of the patch folder, only
# those the tunes use, with an index of them alone (tools/instruments).
set(WEB_INSTRUMENTS_DIR ${CMAKE_BINARY_DIR}/web-instruments)
add_custom_command(OUTPUT ${WEB_INSTRUMENTS_DIR}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_INSTRUMENTS_DIR}
  COMMAND instruments ${PATCH_DIR}/default.cfg ${WEB_INSTRUMENTS_DIR} ${GAME_DIR}/sounds
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_INSTRUMENTS_DIR}.stamp
  DEPENDS instruments assets patch_index ${CMAKE_BINARY_DIR}/assets.stamp ${PATCH_DIR}/default.cfg
  COMMENT "Picking the instruments the tunes use")
add_custom_target(web_instruments DEPENDS ${WEB_INSTRUMENTS_DIR}.stamp)
add_dependencies(web_instruments assets)

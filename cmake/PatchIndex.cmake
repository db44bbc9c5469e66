# cmake -DFREEPATS_INDEX=FILE -DINDEX=FILE -P PatchIndex.cmake
# Writes INDEX, the patch index Allegro's synthesiser reads, from freepats'
# own (FREEPATS_INDEX), which is TiMidity's. Read as it stands, TiMidity's
# index plays every tune one program off and without its drums, because the
# two read a line's number differently (src/digmid.c, digmid_load_patches):
#   TiMidity: the programs of `bank 0` from 0, the drum keys under `drumset 0`;
#   Allegro:  the programs from 1, the drum keys in a block that begins with
#             `129 begin_multipatch` (its percussion patches start at 128) and
#             ends with `end_multipatch`.
# Allegro reads only a line's number and file, so TiMidity's options (amp=,
# pan=) are left out, and it has no banks: the other banks and drum sets are
# too. The file names stay freepats' own, relative to the patch folder, whose
# Tone_000 and Drum_000 are links to freepats' folders. Without freepats the
# index names no instrument and the tunes are silent.
set(programs "")
set(drums "")
if(EXISTS "${FREEPATS_INDEX}")
  file(STRINGS "${FREEPATS_INDEX}" lines)
  set(section "")
  foreach(line IN LISTS lines)
    # A word that starts with '#' starts a comment.
    string(REGEX REPLACE "(^|[ \t])#.*" "" line "${line}")
    if(line MATCHES "^[ \t]*(bank|drumset)[ \t]+([0-9]+)")
      set(section "")
      if(CMAKE_MATCH_2 EQUAL 0)
        set(section ${CMAKE_MATCH_1})
      endif()
    elseif(section AND line MATCHES "^[ \t]*([0-9]+)[ \t]+([^ \t]+)")
      set(number ${CMAKE_MATCH_1})
      set(file ${CMAKE_MATCH_2})
      if(number GREATER 127)
        # No such program or key.
      elseif(section STREQUAL "bank")
        math(EXPR number "${number} + 1")
        string(APPEND programs "${number} ${file}\n")
      else()
        string(APPEND drums "${number} ${file}\n")
      endif()
    endif()
  endforeach()
endif()

set(text "# Allegro's patch index, made from ${FREEPATS_INDEX} by the build.\n")
if(NOT programs AND NOT drums)
  string(APPEND text "# It names no instrument: freepats was not found.\n")
endif()
string(APPEND text "${programs}")
if(drums)
  string(APPEND text "129 begin_multipatch\n${drums}end_multipatch\n")
endif()
# Rewritten only when it changes, so that what is made from it is not made
# again; the rename also replaces a link left here by an older build.
set(old "")
if(EXISTS "${INDEX}" AND NOT IS_SYMLINK "${INDEX}")
  file(READ "${INDEX}" old)
endif()
if(NOT text STREQUAL old)
  file(WRITE "${INDEX}.new" "${text}")
  file(RENAME "${INDEX}.new" "${INDEX}")
endif()

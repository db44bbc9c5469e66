# make_patch_folder(DIR [LOCATION PATH])
# Makes DIR a patch folder for Allegro's synthesiser: the index default.cfg
# beside the two instrument folders, as links into freepats (FREEPATS_INDEX,
# FREEPATS_DIR), so that freepats stays the owner of the files. LOCATION is
# the path the folder is used from: DIR itself, or the installed path when DIR
# is a copy being staged. A link to a target under the same top-level folder
# (/usr/lib/... to /usr/share/...) is relative, as Debian wants it; any other
# (to /etc, or from a build tree) is absolute. Also read by the install script.
function(make_patch_folder dir)
  cmake_parse_arguments(PARSE_ARGV 1 PATCHES "" "LOCATION" "")
  if(NOT PATCHES_LOCATION)
    set(PATCHES_LOCATION ${dir})
  endif()
  string(REGEX MATCH "^/[^/]*" location_top "${PATCHES_LOCATION}")
  set(names default.cfg Tone_000 Drum_000)
  set(targets ${FREEPATS_INDEX} ${FREEPATS_DIR}/Tone_000 ${FREEPATS_DIR}/Drum_000)
  file(MAKE_DIRECTORY ${dir})
  foreach(name target IN ZIP_LISTS names targets)
    string(REGEX MATCH "^/[^/]*" target_top "${target}")
    if(target_top STREQUAL location_top)
      file(RELATIVE_PATH target ${PATCHES_LOCATION} ${target})
    endif()
    file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
  endforeach()
endfunction()

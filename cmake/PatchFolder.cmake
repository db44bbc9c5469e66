# make_patch_folder(DIR [LOCATION PATH])
# Makes DIR a patch folder for Allegro's synthesiser: its two instrument
# folders, as links into freepats (FREEPATS_DIR), so that freepats stays the
# owner of the files; the index beside them, default.cfg, is ours
# (PatchIndex.cmake). LOCATION is the path the folder is used from: DIR
# itself, or the installed path when DIR is a copy being staged. A link to a
# target under the same top-level folder (/usr/lib/... to /usr/share/...) is
# relative, as Debian wants it; any other (from a build tree) is absolute.
# Also read by the install script.
function(make_patch_folder dir)
  cmake_parse_arguments(PARSE_ARGV 1 PATCHES "" "LOCATION" "")
  if(NOT PATCHES_LOCATION)
    set(PATCHES_LOCATION ${dir})
  endif()
  string(REGEX MATCH "^/[^/]*" location_top "${PATCHES_LOCATION}")
  file(MAKE_DIRECTORY ${dir})
  foreach(name Tone_000 Drum_000)
    set(target ${FREEPATS_DIR}/${name})
    string(REGEX MATCH "^/[^/]*" target_top "${target}")
    if(target_top STREQUAL location_top)
      file(RELATIVE_PATH target ${PATCHES_LOCATION} ${target})
    endif()
    file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
  endforeach()
endfunction()

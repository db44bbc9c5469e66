# Run by cpack at three points of making the .deb (Install.cmake names it as
# the project's config file and as the pre- and post-build script), so that
# the package holds what the Debian package holds and comes out as the same
# bytes from any folder, under any umask.

if(NOT CPACK_TEMPORARY_DIRECTORY)
  # Before anything is made: the archive's times are those of the last
  # commit, or outside git (a release tarball) the release's date, unless
  # SOURCE_DATE_EPOCH says otherwise.
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_TIRO_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      execute_process(COMMAND date -u -d "${CPACK_TIRO_RELEASE_DATE}" +%s
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()

elseif(NOT CPACK_GENERATOR STREQUAL "DEB")
  # Nothing more for another kind of package.

elseif(NOT CPACK_PACKAGE_FILES)
  # The files are installed, the package not yet made: add what only the
  # Debian package holds. cpack's DESTDIR is the package's root, which
  # file(INSTALL) would add again, so the files are copied and given their
  # modes by hand.
  set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  while(CPACK_TIRO_DEBIAN_FILES)
    list(POP_FRONT CPACK_TIRO_DEBIAN_FILES file path)
    get_filename_component(folder "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${root}/${folder}")
    while(folder)
      file(CHMOD "${root}/${folder}" PERMISSIONS ${CPACK_TIRO_DIRECTORY_PERMISSIONS})
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    file(COPY_FILE "${file}" "${root}/${path}")
    file(CHMOD "${root}/${path}" PERMISSIONS ${CPACK_TIRO_FILE_PERMISSIONS})
  endwhile()

else()
  # The package is made. cpack gives its ar members (debian-binary and the two
  # tarballs) the mode the umask left them: set it to 0644, as dpkg-deb
  # does. A member's header is 60 bytes: its mode in 8 at offset 40, its size
  # in 10 at offset 48; the data follows, padded to an even length.
  set(mode_field "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
  file(WRITE "${mode_field}" "100644  ")
  foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${deb}" end)
    set(header 8)  # after "!<arch>\n"
    while(header LESS end)
      math(EXPR size_at "${header} + 48")
      file(READ "${deb}" size OFFSET ${size_at} LIMIT 10)
      string(STRIP "${size}" size)
      math(EXPR mode_at "${header} + 40")
      execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
                      INPUT_FILE "${mode_field}" COMMAND_ERROR_IS_FATAL ANY)
      math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
    endwhile()
  endforeach()
  file(REMOVE "${mode_field}")
endif()

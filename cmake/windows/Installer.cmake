# The Windows setup program, made with Debian's makensis from a staged game
# folder (the one the zip is made of: tiro-ao-balao.exe beside images\,
# sounds\, docs\ and the documents) and the game's icon, by
# packaging/windows/installer.nsi. It installs the LEIA-ME.txt of an
# installed game in place of the zip's.
#
#   tiro_windows_installer(TARGET name GAME_DIR folder ICON file.ico PICTURES folder
#                          OUTPUT setup.exe [VERSION v] [DEPENDS what-stages-the-folder...])
#
# PICTURES is the folder where the asset generator leaves the setup program's
# pictures (its icon folder: setup-welcome.bmp, setup-header.bmp).
#
# VERSION defaults to the project's. The target is part of ALL; the setup
# program is remade when the script, the licence, the icon, the program or
# what DEPENDS names changes.
include_guard(GLOBAL)
set(TIRO_INSTALLER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MakeInstaller.cmake)
set(TIRO_INSTALLER_NSI ${CMAKE_CURRENT_LIST_DIR}/../../packaging/windows/installer.nsi)
set(TIRO_INSTALLER_LICENSE ${CMAKE_CURRENT_LIST_DIR}/../../LICENSE)
include(${CMAKE_CURRENT_LIST_DIR}/Texts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../Authors.cmake)

function(tiro_windows_installer)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;GAME_DIR;ICON;PICTURES;OUTPUT;VERSION" "DEPENDS")
  foreach(required TARGET GAME_DIR ICON PICTURES OUTPUT)
    if(NOT ARG_${required})
      message(FATAL_ERROR "tiro_windows_installer: ${required} is missing")
    endif()
  endforeach()
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  find_program(TIRO_MAKENSIS makensis REQUIRED)
  set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET})
  tiro_authors(copyright authors ${TIRO_INSTALLER_LICENSE})
  tiro_readme(installed ${work_dir}/LEIA-ME.txt ${ARG_VERSION} "${authors}")
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND}
      -DGAME_DIR=${ARG_GAME_DIR} -DICON=${ARG_ICON} -DLICENSE=${TIRO_INSTALLER_LICENSE}
      -DREADME=${work_dir}/LEIA-ME.txt
      -DWELCOME_BITMAP=${ARG_PICTURES}/setup-welcome.bmp -DHEADER_BITMAP=${ARG_PICTURES}/setup-header.bmp
      -DVERSION=${ARG_VERSION} -DSCRIPT=${TIRO_INSTALLER_NSI} -DMAKENSIS=${TIRO_MAKENSIS}
      -DOUTPUT=${ARG_OUTPUT} -DWORK_DIR=${work_dir}
      -P ${TIRO_INSTALLER_SCRIPT}
    DEPENDS ${TIRO_INSTALLER_SCRIPT} ${TIRO_INSTALLER_NSI} ${TIRO_INSTALLER_LICENSE} ${ARG_ICON}
      ${work_dir}/LEIA-ME.txt ${ARG_PICTURES}/setup-welcome.bmp ${ARG_PICTURES}/setup-header.bmp
      ${ARG_GAME_DIR}/tiro-ao-balao.exe ${ARG_DEPENDS}
    COMMENT "Making the Windows setup program ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# cmake -P script, run at build time by tiro_windows_installer()
# (Installer.cmake): lists the staged game folder for packaging/windows/
# installer.nsi and runs makensis on it.
#   GAME_DIR  the staged game folder (the one the zip is made of)
#   ICON      the game's .ico        LICENSE   the licence text (UTF-8)
#   README    the LEIA-ME.txt installed in place of the game folder's
#   WELCOME_BITMAP, HEADER_BITMAP  the pictures of the setup program's pages
#   VERSION   e.g. 1.0.0            SCRIPT    packaging/windows/installer.nsi
#   MAKENSIS  the makensis program  OUTPUT    the setup program to write
#   WORK_DIR  a folder for the generated inputs
foreach(name GAME_DIR ICON LICENSE README WELCOME_BITMAP HEADER_BITMAP VERSION SCRIPT MAKENSIS OUTPUT WORK_DIR)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "MakeInstaller.cmake: ${name} is not set")
  endif()
endforeach()
if(NOT EXISTS "${GAME_DIR}/tiro-ao-balao.exe")
  message(FATAL_ERROR "No game folder to install: ${GAME_DIR}/tiro-ao-balao.exe is missing")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
# The publisher: the authors the licence names.
include(${CMAKE_CURRENT_LIST_DIR}/../Authors.cmake)
tiro_authors(copyright publisher "${LICENSE}")

# Every file by name, so that the uninstaller removes exactly what was
# installed and nothing that merely lies in the same folder.
file(GLOB_RECURSE files RELATIVE "${GAME_DIR}" LIST_DIRECTORIES false "${GAME_DIR}/*")
list(SORT files)
set(install "")
set(remove "")
set(folders "")
set(current_folder "<none>")
foreach(file IN LISTS files)
  string(REPLACE "$" "$$" escaped "${file}")
  get_filename_component(folder "${escaped}" DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${escaped}")
  string(REPLACE "/" "\\" windows_folder "${folder}")
  if(NOT folder STREQUAL current_folder)
    set(current_folder "${folder}")
    if(folder STREQUAL "")
      string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "  SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
      # Parents before children; removed in the reverse order.
      set(parent "${folder}")
      while(NOT parent STREQUAL "")
        list(APPEND folders "${parent}")
        get_filename_component(parent "${parent}" DIRECTORY)
      endwhile()
    endif()
  endif()
  if(file STREQUAL "LEIA-ME.txt")
    # The zip's tells how to unpack it; the installed game's, how to start,
    # update and uninstall it.
    string(APPEND install "  File \"/oname=LEIA-ME.txt\" \"${README}\"\n")
  else()
    string(APPEND install "  File \"${GAME_DIR}/${escaped}\"\n")
  endif()
  string(APPEND remove "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/files.nsh"
  "; Made by MakeInstaller.cmake from ${GAME_DIR}\n"
  "!macro TIRO_INSTALL_FILES\n${install}!macroend\n"
  "!macro TIRO_REMOVE_FILES\n${remove}!macroend\n")

# A Unicode installer reads a plain text licence as UTF-8 only with a
# byte-order mark; Windows' text box wants CR LF.
include(${CMAKE_CURRENT_LIST_DIR}/Texts.cmake)
tiro_windows_text("${LICENSE}" "${WORK_DIR}/LICENSE.txt")

# Version information takes four numbers.
string(REGEX MATCH "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?" numbers "${VERSION}")
string(REPLACE "." ";" parts "${numbers}")
list(LENGTH parts count)
while(count LESS 4)
  list(APPEND parts 0)
  math(EXPR count "${count} + 1")
endwhile()
list(JOIN parts "." version4)

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
execute_process(
  COMMAND "${MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8
    "-DVERSION=${VERSION}" "-DVERSION4=${version4}" "-DPUBLISHER=${publisher}"
    "-DWELCOME_BITMAP=${WELCOME_BITMAP}" "-DHEADER_BITMAP=${HEADER_BITMAP}" "-DICON=${ICON}"
    "-DLICENSE_FILE=${WORK_DIR}/LICENSE.txt" "-DFILE_LIST=${WORK_DIR}/files.nsh"
    "-DOUTFILE=${OUTPUT}" "${SCRIPT}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "makensis failed (${result}) making ${OUTPUT}")
endif()

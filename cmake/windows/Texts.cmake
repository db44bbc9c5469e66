# The texts that go beside the Windows program, for Windows' own programs to
# show: UTF-8 with a byte-order mark, without which Notepad before Windows 10
# 1903 (and Wine's) reads them in the ANSI code page ("Tiro ao BalÃ£o"), and
# CR LF line ends. Also usable in a cmake -P script.
include_guard(GLOBAL)
set(TIRO_WINDOWS_TEXTS ${CMAKE_CURRENT_LIST_DIR})

# tiro_windows_text(INPUT OUTPUT): INPUT's @VARIABLES@ replaced; OUTPUT is
# only written when its bytes change.
function(tiro_windows_text input output)
  file(READ ${input} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 bom)
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT old STREQUAL "${bom}${text}")
    file(WRITE ${output} "${bom}${text}")
  endif()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  endif()
endfunction()

# tiro_readme(zip|installed OUTPUT VERSION AUTHORS): LEIA-ME.txt, for the zip
# (unpack and play) or for the game the setup program installs (start it,
# update it, uninstall it). What both say is in LEIA-ME.txt.in; what differs,
# in LEIA-ME-<kind>.cmake.
function(tiro_readme kind output VERSION TIRO_AUTHORS)
  include(${TIRO_WINDOWS_TEXTS}/LEIA-ME-${kind}.cmake)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIRO_WINDOWS_TEXTS}/LEIA-ME-${kind}.cmake)
  endif()
  tiro_windows_text(${TIRO_WINDOWS_TEXTS}/LEIA-ME.txt.in ${output})
endfunction()

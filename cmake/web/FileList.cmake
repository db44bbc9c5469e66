# cmake -DGAME_DIR=... -P FileList.cmake
# Writes GAME_DIR/files.txt: the files the page loads into the program's file
# system (packaging/web/page.js), one path a line, relative to the page.
if(NOT DEFINED GAME_DIR)
  message(FATAL_ERROR "FileList.cmake needs GAME_DIR")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${GAME_DIR}
     ${GAME_DIR}/images/* ${GAME_DIR}/sounds/* ${GAME_DIR}/docs/* ${GAME_DIR}/patches/*.cfg ${GAME_DIR}/patches/*.pat)
list(SORT files)
list(PREPEND files allegro.cfg)
list(JOIN files "\n" listing)
file(WRITE ${GAME_DIR}/files.txt "${listing}\n")

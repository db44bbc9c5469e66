# cmake -DGAME_DIR=... -DSTAGE=... -DFOLDER=... -DZIP=... -P MakeZip.cmake
# Packs the game folder as FOLDER/ into ZIP: the files in name order, all with
# one fixed time, so that the same files always give the same zip.
foreach(variable GAME_DIR STAGE FOLDER ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeZip.cmake needs ${variable}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${GAME_DIR}/ DESTINATION ${STAGE}/${FOLDER})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/${FOLDER}/*)
list(SORT files)
list(JOIN files "\n" listing)
file(WRITE ${STAGE}.list "${listing}\n")
get_filename_component(dist ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dist})
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2000-01-01 00:00:00 UTC"
                        --files-from=${STAGE}.list
                WORKING_DIRECTORY ${STAGE}
                COMMAND_ERROR_IS_FATAL ANY)

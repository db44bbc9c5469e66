# The copyright line of the licence is the one place that names the authors:
# the Windows program's version information, the setup program's publisher
# and the AppStream data take them from there.
#   tiro_authors(<line-variable> <authors-variable> <licence-file>)
# sets the first to the whole line ("Copyright (c) 2026 Name") and the second
# to the name alone.
function(tiro_authors line_variable authors_variable licence)
  file(STRINGS ${licence} line REGEX "^Copyright " LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT line)
    message(FATAL_ERROR "${licence} has no copyright line")
  endif()
  string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]+ " "" authors "${line}")
  set(${line_variable} "${line}" PARENT_SCOPE)
  set(${authors_variable} "${authors}" PARENT_SCOPE)
endfunction()

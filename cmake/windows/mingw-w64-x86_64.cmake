# Cross-building for 64-bit Windows with Debian's MinGW-w64 tools. The -posix
# variants give C++ its threads through winpthreads, which is linked
# statically like the rest (Windows.cmake), so the program needs no DLL of
# the compiler's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TIRO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIRO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TIRO_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TIRO_MINGW})
# Programs from the build machine, libraries and headers from the target's root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

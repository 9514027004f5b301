# Cross build for 64-bit Windows with Debian's mingw-w64. The POSIX thread flavour gives the
# standard library its threads and mutexes; everything is linked statically, so talvrin.exe
# needs no DLL beside the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVRIN_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVRIN_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVRIN_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVRIN_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVRIN_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows x64 with Debian's mingw-w64 (the posix thread model: the win32 one
# has no std::thread). Everything is linked statically, so the programs need
# no DLL beyond the system's, and the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDAVEL_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDAVEL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDAVEL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDAVEL_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ONDAVEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Stripped by the linker, which writes no timestamp: the same bytes on every
# build (strip would stamp the time of stripping).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s -Wl,--no-insert-timestamp")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

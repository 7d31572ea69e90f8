# Shared part of the Linux cross toolchains: Debian's cross compiler for
# ONDAVEL_TRIPLE, its libraries from /usr/<triple> only (never the build
# machine's), and the programs run under qemu-user with that folder as the
# root of the dynamic loader. Included by the per-target files, which set
# ONDAVEL_TRIPLE, CMAKE_SYSTEM_PROCESSOR and ONDAVEL_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ONDAVEL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ONDAVEL_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ONDAVEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDAVEL_QEMU} -L /usr/${ONDAVEL_TRIPLE})

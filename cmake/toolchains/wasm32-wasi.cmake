# WebAssembly (wasm32) for WASI with clang 14 and Debian's WASI sysroot
# (wasi-libc, libc++ and libc++abi for wasm32, compiler-rt builtins), the
# toolchain of the browser build too. Programs run under node's WASI.
#
# No exceptions and no threads: clang 14 has no C++ exceptions for
# WebAssembly and Debian's wasm32 libc++ is built without them, so a failed
# std::map::at or an exhausted allocation ends the program (as an uncaught
# exception would elsewhere).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

set(CMAKE_C_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -DGTEST_HAS_EXCEPTIONS=0 -DGTEST_HAS_STREAM_REDIRECTION=0")
# wasm-ld gives a program 64 KiB of stack unless told otherwise, and a stack
# that overflows it writes over the program's data without a fault.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=8388608")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GoogleTest without threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)

set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wasi-run.mjs)

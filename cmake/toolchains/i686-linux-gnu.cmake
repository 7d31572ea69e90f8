# i386 with SSE2 arithmetic for doubles, as on x86-64: with the x87 default,
# doubles would be kept in 80-bit registers and rounded twice, and the
# double-precision rows would depend on where the compiler spills.
set(ONDAVEL_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ONDAVEL_QEMU qemu-i386)
set(CMAKE_C_FLAGS_INIT "-mfpmath=sse -msse2")
set(CMAKE_CXX_FLAGS_INIT "-mfpmath=sse -msse2")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 32-bit ARM with hardware floating point, where long double is double and
# the compiler has no 128-bit integer.
set(ONDAVEL_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ONDAVEL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

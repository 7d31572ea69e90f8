# AArch64 against Debian's own arm64 libraries, for the arm64 package of
# make dist: Debian's cross compiler, and the headers and libraries of a
# private root made by scripts/arm64-root (ONDAVEL_ARM64_ROOT, default
# build-dist/arm64/root) besides the cross compiler's C and C++ libraries.
# The programs run under qemu-user with that root as the dynamic loader's.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)

if(NOT ONDAVEL_ARM64_ROOT)
  set(ONDAVEL_ARM64_ROOT ${CMAKE_CURRENT_LIST_DIR}/../../build-dist/arm64/root)
endif()
get_filename_component(ONDAVEL_ARM64_ROOT ${ONDAVEL_ARM64_ROOT} ABSOLUTE)
if(NOT EXISTS ${ONDAVEL_ARM64_ROOT}/usr/include/SDL2/SDL.h)
  message(FATAL_ERROR "${ONDAVEL_ARM64_ROOT} holds no arm64 libraries: run scripts/arm64-root first")
endif()
# Passed on to the compiler checks' own projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDAVEL_ARM64_ROOT)

set(CMAKE_LIBRARY_ARCHITECTURE ${ONDAVEL_TRIPLE})
# Debian keeps each architecture's own headers (SDL's configuration among
# them) in include/<triple>, which the native compiler searches by itself.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ONDAVEL_ARM64_ROOT}/usr/include/${ONDAVEL_TRIPLE})
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${ONDAVEL_ARM64_ROOT}/usr/include/${ONDAVEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ONDAVEL_ARM64_ROOT} /usr/${ONDAVEL_TRIPLE})
# The libraries' own dependencies (SDL's on X11, Wayland, sound ...) are in
# the root too: the linker follows them there (PulseAudio's private library
# in its own folder).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${ONDAVEL_ARM64_ROOT}/usr/lib/${ONDAVEL_TRIPLE}:${ONDAVEL_ARM64_ROOT}/lib/${ONDAVEL_TRIPLE}:${ONDAVEL_ARM64_ROOT}/usr/lib/${ONDAVEL_TRIPLE}/pulseaudio")
# No run path into the root in the programs: they are for a machine where
# the libraries are in their usual place.
set(CMAKE_SKIP_BUILD_RPATH ON)

# pkg-config (Wayland's client library) reads the root's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} ${ONDAVEL_ARM64_ROOT}/usr/lib/${ONDAVEL_TRIPLE}/pkgconfig:${ONDAVEL_ARM64_ROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ONDAVEL_ARM64_ROOT})
unset(ENV{PKG_CONFIG_PATH})

set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDAVEL_QEMU} -L ${ONDAVEL_ARM64_ROOT})

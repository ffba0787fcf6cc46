# Cross build for the camera's CPU class: 32-bit ARMv5TE without a
# floating-point unit (soft-float ABI), with Debian's armel toolchain
# (package g++-arm-linux-gnueabi).
#
#   cmake -S . -B build-armel -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake
#
# A vendor's toolchain is described the same way: start from
# cmake/vendor-toolchain.cmake. This file names no emulator: the test suites
# built with it run under qemu-arm, which cmake/target-emulator.cmake looks
# for only where tests are built.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ISPTUNE_ARMEL_TRIPLE arm-linux-gnueabi)
set(ISPTUNE_ARMEL_ROOT /usr/${ISPTUNE_ARMEL_TRIPLE})
# Where the target's loader and C library live, for running target programs
# on the build machine (qemu-arm -L).
set(ISPTUNE_TARGET_ROOT ${ISPTUNE_ARMEL_ROOT})

set(CMAKE_C_COMPILER ${ISPTUNE_ARMEL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ISPTUNE_ARMEL_TRIPLE}-g++)

# The compiler's defaults are already the architecture and float ABI; say
# them so that a different default cannot slip an FPU or a newer
# architecture into the build. The code is Thumb, ARMv5TE's 16-bit
# instruction set: a sixth smaller than ARM code, which the camera's flash
# and the library's size budget want. The C library and libgcc stay ARM
# code; ARMv5TE switches between the two in BLX, so the linker calls across
# with it (--use-blx) rather than through switch stubs of its own.
set(CMAKE_C_FLAGS_INIT "-march=armv5te -mfloat-abi=soft -mthumb")
set(CMAKE_CXX_FLAGS_INIT "-march=armv5te -mfloat-abi=soft -mthumb")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--use-blx")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--use-blx")

# Debian's cross toolchain keeps the target's libraries and headers under
# /usr/arm-linux-gnueabi; look for target things only there, for programs
# only on the build machine.
set(CMAKE_FIND_ROOT_PATH ${ISPTUNE_ARMEL_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

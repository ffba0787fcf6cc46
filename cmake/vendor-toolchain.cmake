# Template for the camera vendor's own cross toolchain (the compiler that
# builds the firmware, with its sysroot and C library). Use it in place,
# giving the values below on the command line, or copy it and write them in:
#
#   cmake -S . -B build-camera -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/vendor-toolchain.cmake \
#     -DISPTUNE_CROSS_PREFIX=/opt/vendor/bin/arm-vendor-linux-uclibcgnueabi- \
#     -DISPTUNE_CROSS_SYSROOT=/opt/vendor/target ...
#
# ISPTUNE_CROSS_PREFIX   path and name of the compilers up to "gcc"/"g++"
#                        (the binutils beside them share it): the compilers
#                        are ${ISPTUNE_CROSS_PREFIX}gcc and ${ISPTUNE_CROSS_PREFIX}g++
# ISPTUNE_CROSS_SYSROOT  the target's root: its C library (uClibc-ng, musl
#                        or glibc), loader and headers. Leave it empty when
#                        the compiler knows its own sysroot (most vendor
#                        compilers do: `${ISPTUNE_CROSS_PREFIX}gcc -print-sysroot`)
# ISPTUNE_CROSS_CPU_FLAGS the target flags, default ARMv5TE without an FPU
#                        (soft-float ABI) in Thumb code, as the size budget
#                        assumes: "-march=armv5te -mfloat-abi=soft -mthumb".
#                        A vendor may name the core instead
#                        (-mcpu=arm926ej-s); keep -mfloat-abi as the firmware's
#                        other programs are built, or they cannot link together
# ISPTUNE_CROSS_LINK_FLAGS linker flags for every program and library,
#                        default "-Wl,--use-blx" (GNU ld: Thumb and ARM code
#                        call each other with BLX, not through stubs; drop it
#                        for a linker that lacks it)
#
# The C library: the library, boardprobe and isptune-dump import only the
# names of cmake/imports.allow (scripts/check-imports.sh --nm
# ${ISPTUNE_CROSS_PREFIX}nm lists what a build imports). boardprobe uses
# 64-bit file offsets: a uClibc-ng must be built with large-file support.
# Nothing needs the C++ runtime on the camera; the compiler's libgcc is
# linked in statically.
#
# No emulator is needed to build: the tests, which a camera build makes only
# with ISPTUNE_SUBSTITUTE_KIT, run under qemu-arm (cmake/target-emulator.cmake,
# given ISPTUNE_CROSS_SYSROOT for the target's loader).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ISPTUNE_CROSS_PREFIX "" CACHE STRING "Path and name of the cross compilers up to gcc/g++")
set(ISPTUNE_CROSS_SYSROOT "" CACHE PATH "The target's root (empty: the compiler's own)")
set(ISPTUNE_CROSS_CPU_FLAGS "-march=armv5te -mfloat-abi=soft -mthumb" CACHE STRING "Target flags")
set(ISPTUNE_CROSS_LINK_FLAGS "-Wl,--use-blx" CACHE STRING "Linker flags of every program and library")
# CMake's compiler checks run in projects of their own: hand them the values.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  ISPTUNE_CROSS_PREFIX ISPTUNE_CROSS_SYSROOT ISPTUNE_CROSS_CPU_FLAGS ISPTUNE_CROSS_LINK_FLAGS)
if(NOT ISPTUNE_CROSS_PREFIX)
  message(FATAL_ERROR "vendor toolchain: set ISPTUNE_CROSS_PREFIX to the compilers' path and name up to gcc "
    "(-DISPTUNE_CROSS_PREFIX=/opt/vendor/bin/arm-vendor-linux-uclibcgnueabi-)")
endif()

set(CMAKE_C_COMPILER ${ISPTUNE_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${ISPTUNE_CROSS_PREFIX}g++)
set(CMAKE_C_FLAGS_INIT "${ISPTUNE_CROSS_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ISPTUNE_CROSS_CPU_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ISPTUNE_CROSS_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ISPTUNE_CROSS_LINK_FLAGS}")

if(ISPTUNE_CROSS_SYSROOT)
  set(CMAKE_SYSROOT ${ISPTUNE_CROSS_SYSROOT})
  set(ISPTUNE_TARGET_ROOT ${ISPTUNE_CROSS_SYSROOT})
else()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-sysroot
    OUTPUT_VARIABLE ISPTUNE_TARGET_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# Target libraries and headers from the target's root only (the SDK's
# folders are given by full path), programs from the build machine.
if(ISPTUNE_TARGET_ROOT)
  set(CMAKE_FIND_ROOT_PATH ${ISPTUNE_TARGET_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

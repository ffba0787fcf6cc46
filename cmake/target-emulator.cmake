# Running target programs on the build machine. A cross build's test
# programs (ctest, gtest_discover_tests) run under qemu-arm, given the target's root (ISPTUNE_TARGET_ROOT from the
# toolchain file, else its CMAKE_SYSROOT or first CMAKE_FIND_ROOT_PATH) for
# the loader and the C library. Included only where such programs are
# built: the library, boardprobe and isptune-dump need no emulator.
#
# A toolchain file that sets CMAKE_CROSSCOMPILING_EMULATOR itself (another
# emulator, a board over ssh) is used as it is.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

# Looked for on PATH (and at a path given as ISPTUNE_QEMU_ARM) only.
find_program(ISPTUNE_QEMU_ARM qemu-arm NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
if(NOT ISPTUNE_QEMU_ARM)
  message(FATAL_ERROR "cross build: the tests run under qemu-arm, which is not on PATH "
    "(Debian: apt-get install qemu-user); to build without the tests, configure with "
    "-DISPTUNE_BUILD_TESTS=OFF")
endif()

set(_root "${ISPTUNE_TARGET_ROOT}")
if(NOT _root)
  set(_root "${CMAKE_SYSROOT}")
endif()
if(NOT _root AND CMAKE_FIND_ROOT_PATH)
  list(GET CMAKE_FIND_ROOT_PATH 0 _root)
endif()
if(_root)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ISPTUNE_QEMU_ARM} -L ${_root})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ISPTUNE_QEMU_ARM})
endif()

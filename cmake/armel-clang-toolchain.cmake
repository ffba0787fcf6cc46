# The camera's CPU class (ARMv5TE, soft-float, Thumb code) with a second,
# unrelated toolchain: Debian's clang and lld (packages clang, lld), against
# the armel C library and libgcc of the GCC cross toolchain
# (g++-arm-linux-gnueabi), which clang finds under /usr/lib/gcc-cross. It
# proves the build does not lean on one compiler or linker; the camera
# stage builds and tests with it (scripts/camera-clang.sh).
#
#   cmake -S . -B build-clang -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/armel-clang-toolchain.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ISPTUNE_ARMEL_TRIPLE arm-linux-gnueabi)
set(ISPTUNE_TARGET_ROOT /usr/${ISPTUNE_ARMEL_TRIPLE})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${ISPTUNE_ARMEL_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${ISPTUNE_ARMEL_TRIPLE})

# Headers from the armel root only (without a sysroot clang would also
# search the build machine's /usr/include). The link gets no sysroot: the
# armel libc.so is a linker script naming /usr/arm-linux-gnueabi/lib/...,
# which lld would look for again inside a sysroot; clang's own library
# folders for the triple already are the armel ones.
set(CMAKE_SYSROOT_COMPILE ${ISPTUNE_TARGET_ROOT})

# ARMv5TE, no FPU, Thumb: as the GCC toolchain file. lld calls between
# Thumb and ARM code with BLX on its own for ARMv5 and later. ARMv5 has no
# atomic instructions: clang calls __atomic_* for std::atomic_ref, which
# GCC's libatomic provides; its archive is linked into each program and
# library and not exported, so nothing NEEDs libatomic.so (its entries are
# resolved at load time, IFUNC, which the armel glibc loader does). Clang
# also turns a memcmp compared with 0 into bcmp, which POSIX no longer has
# and an embedded C library may leave out: memcmp stays memcmp. Every
# atomic is such a call on ARMv5, which clang would warn about at each use.
set(_isptune_target_flags "-march=armv5te -mfloat-abi=soft -mthumb -fno-builtin-memcmp -Wno-atomic-alignment")
set(_isptune_link_flags "-fuse-ld=lld -Wl,--push-state,-Bstatic,-latomic,--pop-state -Wl,--exclude-libs,libatomic.a")
set(CMAKE_C_FLAGS_INIT "${_isptune_target_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_isptune_target_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_isptune_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_isptune_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_isptune_link_flags}")

set(CMAKE_FIND_ROOT_PATH ${ISPTUNE_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

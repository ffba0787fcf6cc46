#!/usr/bin/env bash
# Instruction counts of the measured operations under callgrind (repeatable
# on a noisy machine), each split into the library's own instructions (code
# of libisptune.so) and the total (with the substitute SDK, the substitute
# system library, the virtual clock, libc and libm), and the stripped size of
# libisptune.so for the armel target in the shipped build (MinSizeRel) and
# beside it; and the library's own instructions of the same operations on the
# camera's instruction set (armel, Thumb), exactly, under qemu-arm.
#
# The figures are printed as the generated block of bench/README.md, so that
# the text there is what this script measured:
#
#   bench/callgrind.sh             measure and print the block
#   bench/callgrind.sh --update    measure and write the block into bench/README.md
#   bench/callgrind.sh --check     measure and fail when bench/README.md holds other figures
#
# Environment: ISPTUNE_BENCH_BUILD (build directory, default build-bench/),
# ISPTUNE_BENCH_BUILD_TYPE (build type of the instruction counts, default
# MinSizeRel, the build the size figures are quoted for).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-print}
case $mode in
    print | --update | --check) ;;
    *) echo "usage: bench/callgrind.sh [--update | --check]" >&2; exit 2 ;;
esac
readme=$top/bench/README.md
dir=${ISPTUNE_BENCH_BUILD:-$top/build-bench}
build_type=${ISPTUNE_BENCH_BUILD_TYPE:-MinSizeRel}
jobs=${ISPTUNE_JOBS:-$(nproc)}
common=(-G Ninja -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_TOOLS=OFF)

cmake -S "$top" -B "$dir/native" "${common[@]}" -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build "$dir/native" -j "$jobs" --target isptune_callgrind >/dev/null

# The armel library in the shipped build (Thumb code at -Os), at -O2, and at
# -Os in ARM code, which shows what the Thumb code saves. The build type's
# own flags come after the toolchain's -mthumb, so -marm there wins. No
# build-tree RUNPATH (it would land in .dynstr): the figures are the same
# wherever the tree is checked out. The shipped build also has the driver of
# the counts on the camera's instruction set.
armel_builds=(MinSizeRel Release MinSizeRel-arm)
for build in "${armel_builds[@]}"; do
    flags=() targets=(isptune)
    [ "${build#*-}" = arm ] && flags=(-DCMAKE_C_FLAGS_MINSIZEREL="-Os -DNDEBUG -marm" -DCMAKE_CXX_FLAGS_MINSIZEREL="-Os -DNDEBUG -marm")
    bench=OFF
    [ "$build" = MinSizeRel ] && bench=ON targets+=(isptune_qemu_count)
    cmake -S "$top" -B "$dir/armel-$build" "${common[@]}" "${flags[@]}" \
        -DCMAKE_BUILD_TYPE="${build%-arm}" -DISPTUNE_BUILD_BENCH=$bench -DCMAKE_SKIP_BUILD_RPATH=ON \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" >/dev/null
    cmake --build "$dir/armel-$build" -j "$jobs" --target "${targets[@]}" >/dev/null
    arm-linux-gnueabi-strip -o "$dir/libisptune-$build.so" "$dir/armel-$build/isp/libisptune.so"
done

out=$dir/callgrind
rm -rf "$out" && mkdir -p "$out"
# No vgdb: its pipes would be made in the machine's /tmp and left there once
# the driver has moved to a private one.
valgrind --tool=callgrind --vgdb=no --callgrind-out-file="$out/callgrind.out" \
    "$dir/native/bench/isptune_callgrind" 2>"$out/valgrind.log" || {
    cat "$out/valgrind.log"
    exit 1
}

# The same operations on the camera's instruction set: the shipped armel
# build under qemu-arm, counted by the insn_count plugin (a host shared
# object built here; qemu-arm loads it with -plugin).
cc -shared -fPIC -O2 -o "$dir/libinsn_count.so" "$top/bench/qemu/insn_count.c"
armel=$dir/armel-MinSizeRel
qemu-arm -L /usr/arm-linux-gnueabi -E LD_LIBRARY_PATH="$armel/isp:$armel/substitutes" \
    -plugin "$dir/libinsn_count.so,out=$out/qemu-counts.txt" \
    "$armel/bench/qemu/isptune_qemu_count" 2>"$out/qemu-names.txt" || {
    cat "$out/qemu-names.txt"
    exit 1
}

block=$out/figures.md
python3 "$top/bench/figures.py" "$out" "$dir" "$build_type" "${armel_builds[@]}" >"$block"

case $mode in
    print) cat "$block" ;;
    --update) python3 "$top/bench/figures.py" --update "$readme" "$block" ;;
    --check) python3 "$top/bench/figures.py" --check "$readme" "$block" ;;
esac

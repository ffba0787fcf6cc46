#!/usr/bin/env bash
# The camera build with a second, unrelated toolchain: clang and lld
# (cmake/armel-clang-toolchain.cmake), ARMv5TE soft-float Thumb code against
# the armel C library. The substitutes, built with the same toolchain, stand
# in for the camera's SDK tree. At -Os (MinSizeRel):
#
#  - libisptune.so NEEDs exactly the two camera libraries and libc.so.6,
#    boardprobe libc.so.6 alone;
#  - the imports of both (and of isptune-dump) are on cmake/imports.allow;
#  - the stripped install of the library is within the size budget
#    (scripts/size-check.sh);
#  - the library's and boardprobe's suites run under qemu-arm (the desk
#    tools are not built: their tests stay with the GCC builds);
#  - the files are compared with the GCC toolchain's: sizes and the imports
#    that one has and the other has not.
#
#   scripts/camera-clang.sh
# Environment: ISPTUNE_CAMERA_CLANG_DIR (default build-camera-clang/ at the
# top); ISPTUNE_CAMERA_CLANG_REFERENCE, the prefix of a stripped GCC camera
# install (lib/libisptune.so, bin/boardprobe, bin/isptune-dump) to compare
# with; without it the GCC files are built here (no tests); ISPTUNE_SKIP_CASES,
# more suite cases to leave out; ISPTUNE_GTEST_PREFIX_arm, an armel
# GoogleTest (else the suites' build makes its own).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_CAMERA_CLANG_DIR:-$top/build-camera-clang}
reference=${ISPTUNE_CAMERA_CLANG_REFERENCE:-}
toolchain=$top/cmake/armel-clang-toolchain.cmake
jobs=$isptune_jobs

fail() {
    echo "camera-clang: FAIL: $*"
    exit 1
}

ensure_packages clang lld g++-arm-linux-gnueabi qemu-user
rm -rf "$dir" && mkdir -p "$dir"
sdk=$dir/sdk build=$dir/build prefix=$dir/prefix
make_sdk_tree "$sdk" "$dir/sdk-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$dir/sdk.log" 2>&1 ||
    { cat "$dir/sdk.log"; fail "the SDK tree did not build"; }
mapfile -t options < <(camera_platform_options "$sdk")

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
    "${options[@]}" -DISPTUNE_SUBSTITUTE_KIT="$sdk/testkit" -DCMAKE_INSTALL_LIBDIR=lib \
    -DISPTUNE_BUILD_TOOLS=OFF -DISPTUNE_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"
cmake --install "$build" --strip --prefix "$prefix" >/dev/null

library=$prefix/lib/libisptune.so
needs_exactly camera-clang arm-linux-gnueabi-readelf "$library" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
needs_exactly camera-clang arm-linux-gnueabi-readelf "$prefix/bin/boardprobe" libc.so.6 || exit 1
needs_exactly camera-clang arm-linux-gnueabi-readelf "$prefix/bin/isptune-dump" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
"$top/scripts/check-imports.sh" --nm arm-linux-gnueabi-nm "$library" "$prefix/bin/boardprobe" "$prefix/bin/isptune-dump"
ISPTUNE_SIZE_BUILD=$dir/size "$top/scripts/size-check.sh" "$library" | sed 's/^size: stripped armel/size: stripped clang\/lld armel/'

skip=$camera_substitute_named_cases
[ -n "${ISPTUNE_SKIP_CASES:-}" ] && skip="$skip|$ISPTUNE_SKIP_CASES"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error -E "$skip"

# The GCC files to compare with: given, or built here from the same tree.
if [ -z "$reference" ]; then
    reference=$dir/gcc-prefix
    if ! { cmake -S "$top" -B "$dir/gcc-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel "${options[@]}" -DCMAKE_INSTALL_LIBDIR=lib &&
        cmake --build "$dir/gcc-build" -j "$jobs" &&
        cmake --install "$dir/gcc-build" --strip --prefix "$reference"; } >"$dir/gcc.log" 2>&1; then
        cat "$dir/gcc.log"
        fail "the GCC camera build to compare with failed"
    fi
fi
imports() { arm-linux-gnueabi-nm -D --undefined-only "$1" | awk '{print $NF}' | sed 's/@.*//' | sort -u; }
for file in lib/libisptune.so bin/boardprobe bin/isptune-dump; do
    [ -f "$reference/$file" ] || fail "no $reference/$file to compare with"
    gcc_size=$(stat -L -c %s "$reference/$file")
    clang_size=$(stat -L -c %s "$prefix/$file")
    only_gcc=$(comm -23 <(imports "$reference/$file") <(imports "$prefix/$file") | xargs)
    only_clang=$(comm -13 <(imports "$reference/$file") <(imports "$prefix/$file") | xargs)
    printf 'camera-clang: %-14s stripped: gcc/ld %6d bytes, clang/lld %6d bytes (%+d); imports only with gcc: %s; only with clang: %s\n' \
        "${file##*/}" "$gcc_size" "$clang_size" $((clang_size - gcc_size)) "${only_gcc:-none}" "${only_clang:-none}"
done
echo "camera-clang: PASS (clang/lld ARMv5TE soft-float Thumb: needs, imports, size, suites under qemu-arm)"

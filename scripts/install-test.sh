#!/usr/bin/env bash
# Installs the build into temporary prefixes and uses what was installed:
#
#  - desk, as the firmware takes it: library (SONAME), boardprobe, the public
#    headers and isptune.pc, no substitutes;
#  - desk with -DISPTUNE_INSTALL_SUBSTITUTES=ON: the substitutes, their
#    headers in include/isptune/platform and isptune-sim as well; the
#    example host (it reads the settings record) is built with
#    `pkg-config --cflags --libs isptune` alone and run, so is a C99 host
#    that runs the tuning thread in virtual time, and isptune-sim;
#  - camera platform against the substitutes laid out as an SDK tree: the
#    same files, and an isptune.pc that names the camera's libraries.
#
# Environment: ISPTUNE_INSTALL_TEST_DIR (default build-install/ at the top).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_INSTALL_TEST_DIR:-$top/build-install}
build=$dir/build
rm -rf "$dir"
mkdir -p "$dir"

fail() {
    echo "install-test: FAIL: $*"
    exit 1
}
present() { for f in "$@"; do [ -e "$f" ] || fail "missing $f"; done; }
absent() { for f in "$@"; do [ ! -e "$f" ] || fail "installed without being asked: $f"; done; }

# The files every install has; prints the library's SONAME.
check_firmware_files() {
    local prefix=$1 soname
    present "$prefix/lib/libisptune.so.1.0.0" "$prefix/lib/libisptune.so.1" "$prefix/lib/libisptune.so" \
        "$prefix/bin/boardprobe" "$prefix/include/isptune.h" "$prefix/include/isptune_tables.h" \
        "$prefix/lib/pkgconfig/isptune.pc"
    soname=$(readelf -d "$prefix/lib/libisptune.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = libisptune.so.1 ] || fail "SONAME is '$soname' in $prefix"
}
substitute_files=(lib/libhisdk_sim.so lib/libqxsys_sim.so lib/libvclock.so include/isptune/platform bin/isptune-sim)

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_INSTALL_LIBDIR=lib \
    -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

# As the firmware takes it: no substitutes.
plain=$dir/plain
cmake --install "$build" --prefix "$plain"
check_firmware_files "$plain"
for f in "${substitute_files[@]}"; do absent "$plain/$f"; done

# With the substitutes, for a host on this machine.
cmake -S "$top" -B "$build" -DISPTUNE_INSTALL_SUBSTITUTES=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
full=$dir/full
cmake --install "$build" --prefix "$full"
check_firmware_files "$full"
for f in "${substitute_files[@]}"; do present "$full/$f"; done
present "$full/include/isptune/platform/"{media_sdk.h,media_sdk_sim.h,qx_system.h,qx_system_sim.h,vclock.h}

export PKG_CONFIG_PATH=$full/lib/pkgconfig
version=$(pkg-config --modversion isptune)
[ "$version" = 1.0.0 ] || fail "pkg-config version is '$version'"
cflags_libs=$(pkg-config --cflags --libs isptune)
example=$dir/example_host
# shellcheck disable=SC2086
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$example" "$top/examples/host/host.c" $cflags_libs
LD_LIBRARY_PATH=$full/lib in_private_tmp "$example" || fail "the example host failed"
host=$dir/install_host
# shellcheck disable=SC2086
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$host" "$top/tests/quality/install_host.c" $cflags_libs -lvclock
LD_LIBRARY_PATH=$full/lib in_private_tmp "$host" || fail "the virtual-time host failed"
"$full/bin/isptune-sim" --lib "$full/lib/libisptune.so" refresh --mode night --gain 12 >"$dir/sim-refresh.txt" ||
    fail "the installed isptune-sim failed"
grep -q 'returned 0' "$dir/sim-refresh.txt" || fail "the installed isptune-sim printed no refresh"

# Camera platform, against the substitutes as an SDK tree.
sdk=$dir/sdk
make_sdk_tree "$sdk" "$dir/sdk-build" >/dev/null
mapfile -t options < <(camera_platform_options "$sdk")
cmake -S "$top" -B "$dir/camera-build" -G Ninja -DCMAKE_INSTALL_LIBDIR=lib "${options[@]}"
cmake --build "$dir/camera-build" -j "$(nproc)"
camera=$dir/camera
cmake --install "$dir/camera-build" --prefix "$camera"
check_firmware_files "$camera"
for f in "${substitute_files[@]}"; do absent "$camera/$f"; done
camera_libs=$(PKG_CONFIG_PATH=$camera/lib/pkgconfig pkg-config --static --libs isptune)
for lib in -lmpi_cam -lsysapi_cam; do
    grep -q -- "$lib" <<<"$camera_libs" || fail "the camera's isptune.pc does not name $lib: $camera_libs"
done
! grep -q -- '_sim' <<<"$camera_libs" || fail "the camera's isptune.pc names a substitute: $camera_libs"
# shellcheck disable=SC2046
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$dir/camera_host" "$top/examples/host/host.c" \
    $(PKG_CONFIG_PATH=$camera/lib/pkgconfig pkg-config --cflags --libs isptune) \
    -I"$sdk/sysapi/include" "$sdk/sysapi/lib/libsysapi_cam.so" || fail "no host links against the camera install"

echo "install-test: PASS (SONAME libisptune.so.1, pkg-config isptune $version; desk: example host, C99 host and isptune-sim ran; camera: isptune.pc names libmpi_cam and libsysapi_cam)"

#!/usr/bin/env bash
# Installs the build into temporary prefixes, once as a firmware build would
# (library, boardprobe, headers, pkg-config file) and once with the
# substitutes, then builds a C99 host against the second through pkg-config
# and runs it.
#
# Environment: ISPTUNE_INSTALL_TEST_DIR (default build-install/ at the top).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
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

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_INSTALL_LIBDIR=lib \
    -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

# As the firmware takes it: no substitutes.
plain=$dir/plain
cmake --install "$build" --prefix "$plain"
present "$plain/lib/libisptune.so.1.0.0" "$plain/lib/libisptune.so.1" "$plain/lib/libisptune.so" \
    "$plain/bin/boardprobe" "$plain/include/isptune.h" "$plain/include/isptune_tables.h" \
    "$plain/lib/pkgconfig/isptune.pc"
absent "$plain/lib/libhisdk_sim.so" "$plain/lib/libqxsys_sim.so" "$plain/include/isptune/platform"
soname=$(readelf -d "$plain/lib/libisptune.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libisptune.so.1 ] || fail "SONAME is '$soname'"

# With the substitutes, for a host on this machine.
cmake -S "$top" -B "$build" -DISPTUNE_INSTALL_SUBSTITUTES=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
full=$dir/full
cmake --install "$build" --prefix "$full"
present "$full/lib/libhisdk_sim.so" "$full/lib/libqxsys_sim.so" "$full/lib/libvclock.so" \
    "$full/include/isptune/platform/vclock.h"

export PKG_CONFIG_PATH=$full/lib/pkgconfig
version=$(pkg-config --modversion isptune)
[ "$version" = 1.0.0 ] || fail "pkg-config version is '$version'"
pkg-config --static --libs isptune | grep -q -- -lhisdk_sim || fail "Libs.private lacks the platform libraries"
host=$dir/install_host
# shellcheck disable=SC2046
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$host" "$top/tests/quality/install_host.c" \
    $(pkg-config --cflags isptune) -I"$full/include/isptune/platform" \
    $(pkg-config --libs isptune) -L"$full/lib" -lvclock
LD_LIBRARY_PATH=$full/lib "$host" || fail "the host failed"
echo "install-test: PASS (SONAME $soname, pkg-config isptune $version, C99 host ran)"

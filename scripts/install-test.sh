#!/usr/bin/env bash
# Installs the build into temporary prefixes and uses what was installed:
#
#  - desk, as the firmware takes it: library (SONAME), boardprobe, the public
#    headers and isptune.pc, no substitutes;
#  - desk with -DISPTUNE_INSTALL_SUBSTITUTES=ON: the substitutes, their
#    headers in include/isptune/substitutes and isptune-sim as well, made
#    by the README's desk host guide pasted as printed: the install, then
#    the example host (it reads the settings record) built with
#    `pkg-config --cflags --libs isptune` alone and run; then a C99 host
#    that runs the tuning thread in virtual time, and isptune-sim.
#
# The camera platform's install is checked by the camera stage
# (scripts/camera-test.sh), against the substitutes laid out as an SDK tree.
#
# Environment: ISPTUNE_INSTALL_TEST_DIR (default build-install/ at the top);
# ISPTUNE_INSTALL_BUILD, a desk build tree of this checkout to install from
# (the test command's native build), reconfigured for the two installs
# instead of a build of its own.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_INSTALL_TEST_DIR:-$top/build-install}
build=${ISPTUNE_INSTALL_BUILD:-$dir/build}
rm -rf "$dir"
mkdir -p "$dir"

fail() {
    echo "install-test: FAIL: $*"
    exit 1
}

if [ -n "${ISPTUNE_INSTALL_BUILD:-}" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_INSTALL_LIBDIR=lib -DISPTUNE_INSTALL_SUBSTITUTES=OFF >/dev/null
else
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_INSTALL_LIBDIR=lib \
        -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$isptune_jobs"

# As the firmware takes it: no substitutes.
plain=$dir/plain
cmake --install "$build" --prefix "$plain"
check_firmware_install "$plain" || fail "the firmware install"

# With the substitutes, for a host on this machine: the README's desk host
# guide, run as printed from the top of the checkout, its build folder,
# prefix and host program moved to this stage's (the tuning thread's
# start-up works on /tmp/FramerateAdjust: a private /tmp).
full=$dir/full
example=$dir/example_host
guide=$(readme_block "Using the library from a host" 1 | sed -e "s#build-desk#$build#g" \
    -e "s#/tmp/isptune-desk#$full#g" -e "s# -o host # -o $example #" -e "s#\./host\$#$example#")
grep -q "$example" <<<"$guide" || fail "no desk host block in the README's \"Using the library from a host\""
run_host_guide "$dir/desk-guide.sh" "$guide" ||
    fail "the README's desk host guide, pasted as printed, did not run its host to the end"
check_firmware_install "$full" substitutes || fail "the install with the substitutes"
for f in media_sdk.h media_sdk_sim.h qx_system.h qx_system_sim.h vclock.h; do
    [ -e "$full/include/isptune/substitutes/$f" ] || fail "missing $full/include/isptune/substitutes/$f"
done

export PKG_CONFIG_PATH=$full/lib/pkgconfig
version=$(pkg-config --modversion isptune)
[ "$version" = 1.0.0 ] || fail "pkg-config version is '$version'"
cflags_libs=$(pkg-config --cflags --libs isptune)
host=$dir/install_host
# shellcheck disable=SC2086
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$host" "$top/tests/quality/install_host.c" $cflags_libs -lvclock
LD_LIBRARY_PATH=$full/lib in_private_tmp "$host" || fail "the virtual-time host failed"
"$full/bin/isptune-sim" --lib "$full/lib/libisptune.so" refresh --mode night --gain 12 >"$dir/sim-refresh.txt" ||
    fail "the installed isptune-sim failed"
grep -q 'returned 0' "$dir/sim-refresh.txt" || fail "the installed isptune-sim printed no refresh"

echo "install-test: PASS (SONAME libisptune.so.1, pkg-config isptune $version; desk: the README's host guide, C99 host and isptune-sim ran)"

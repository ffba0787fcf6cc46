#!/usr/bin/env bash
# Proof of the camera-platform build without the camera's SDK: the
# substitutes are installed as an SDK tree of their own (libmpi_cam.so,
# libsysapi_cam.so, headers in folders of their own), and fresh builds
# configured for the camera point only at that tree. For the build machine
# and for armel:
#
#  - no library source includes an SDK or system-library header itself;
#  - no source folder of platform/ on any compile or link line;
#  - libisptune.so NEEDs exactly the two camera libraries and the C library;
#  - the imports of libisptune.so and boardprobe are on cmake/imports.allow;
#  - isptune-dump for armel, run under qemu-arm against a prepared state,
#    dumps it, and the desk's check agrees;
#  - the suite runs against the camera libraries (natively, and under
#    qemu-arm for armel); the install has the firmware's files and an
#    isptune.pc that names the camera's libraries, through which the
#    example host is built and run;
#  - the README's camera build commands, pasted, give such a library;
#  - configurations pointed at a wrong folder, a header the tree lacks, and
#    libraries that miss imported functions stop with one line per problem.
#
# Environment: ISPTUNE_CAMERA_TEST_DIR (default build-camera/ at the top),
# ISPTUNE_CAMERA_TARGETS (default "native armel").
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_CAMERA_TEST_DIR:-$top/build-camera}
read -r -a targets <<<"${ISPTUNE_CAMERA_TARGETS:-native armel}"
jobs=$(nproc)
mkdir -p "$dir"

fail() {
    echo "camera-test: FAIL: $*"
    exit 1
}

# The two suite cases that name the substitutes' own file names (the needs
# check, which this script makes exactly, and the heap probe's owner test).
substitute_named_cases='^(TargetLibrary\.NeedsOnlyTheCLibraryAndThePlatform|NoHeap\.ProbeSeesTheProgramsAllocationsAndTellsTheirOwners)$'
# ISPTUNE_SKIP_CASES: more cases to leave out (the test command's real-clock case).
[ -n "${ISPTUNE_SKIP_CASES:-}" ] && substitute_named_cases="$substitute_named_cases|$ISPTUNE_SKIP_CASES"

# Compile and link lines of a build must not reach into platform/.
check_no_platform_paths() {
    local build=$1
    if grep -q "$top/platform" "$build/compile_commands.json" ||
        ninja -C "$build" -t commands | grep -q "$top/platform"; then
        fail "$build reaches $top/platform"
    fi
}

# NEEDED: exactly the camera's two libraries, plus the C library's own.
check_needed() {
    needs_only camera-test "$1" "$2" libmpi_cam.so libsysapi_cam.so || fail "$2 needs the wrong libraries"
}

# The installed files, and an isptune.pc that names the camera's libraries
# and no substitute.
check_camera_install() {
    local prefix=$1 libs lib
    check_firmware_install "$prefix" || fail "the camera install in $prefix"
    libs=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --static --libs isptune)
    for lib in -lmpi_cam -lsysapi_cam; do
        grep -q -- "$lib" <<<"$libs" || fail "the camera's isptune.pc does not name $lib: $libs"
    done
    ! grep -q -- '_sim' <<<"$libs" || fail "the camera's isptune.pc names a substitute: $libs"
}

# configure_fails NAME EXPECTED-LINE-COUNT EXPECTED-LINE [cmake options...]
# The configuration must stop, printing EXPECTED-LINE among exactly COUNT
# problem lines.
configure_fails() {
    local name=$1 count=$2 line=$3 log=$dir/$1.log problems
    shift 3
    rm -rf "$dir/$name"
    if cmake -S "$top" -B "$dir/$name" -G Ninja "$@" >"$log" 2>&1; then
        fail "configuration '$name' did not stop"
    fi
    problems=$(grep -c '^camera platform: ' "$log" || true)
    grep -qxF "$line" "$log" || { cat "$log"; fail "configuration '$name' did not say: $line"; }
    [ "$problems" -eq "$count" ] || { cat "$log"; fail "configuration '$name' printed $problems problem lines, not $count"; }
    echo "camera-test: configuration '$name' stops with: $line"
}

# A port maps header names in one place only: no library source names an
# SDK or system-library header itself, everything goes through
# control/platform (sdk.h, system.h and the headers the build generates).
check_one_seam() {
    local direct
    direct=$(grep -rnE '#[[:space:]]*include[[:space:]]*"(media_sdk|qx_system)[^"]*\.h"' "$top/isp" || true)
    [ -z "$direct" ] || fail "library sources include platform headers directly: $direct"
    echo "camera-test: no library source includes an SDK or system-library header directly"
}

# The cross toolchain of a target, if it has one.
toolchain_options() {
    [ "$1" = armel ] && echo "-DCMAKE_TOOLCHAIN_FILE=$top/cmake/armel-toolchain.cmake"
    return 0
}

camera_target() {
    local target=$1 tool_prefix="" toolchain run=()
    mapfile -t toolchain < <(toolchain_options "$target")
    if [ "$target" = armel ]; then
        tool_prefix=arm-linux-gnueabi-
        run=(qemu-arm -L /usr/arm-linux-gnueabi)
    fi
    local work=$dir/$target sdk=$dir/$target/sdk build=$dir/$target/build prefix=$dir/$target/prefix
    local options
    mkdir -p "$work"
    make_sdk_tree "$sdk" "$work/sdk-build" "${toolchain[@]}"
    mapfile -t options < <(camera_platform_options "$sdk")

    rm -rf "$build"
    cmake -S "$top" -B "$build" -G Ninja "${toolchain[@]}" "${options[@]}" \
        -DISPTUNE_SUBSTITUTE_KIT="$sdk/testkit" -DISPTUNE_BUILD_BENCH=OFF -DCMAKE_INSTALL_LIBDIR=lib
    cmake --build "$build" -j "$jobs"
    check_no_platform_paths "$build"
    check_needed "${tool_prefix}readelf" "$build/isp/libisptune.so"
    "$top/scripts/check-imports.sh" --nm "${tool_prefix}nm" "$build/isp/libisptune.so" "$build/DeviceIdentify/boardprobe"
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error -E "$substitute_named_cases"

    # The installed library and its pkg-config file, used by the example host.
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix"
    check_camera_install "$prefix"
    local cc=${tool_prefix}gcc host=$work/example-host
    # shellcheck disable=SC2046
    "$cc" -std=c99 -pedantic -Wall -Wextra -Werror -o "$host" "$top/examples/host/host.c" \
        $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs isptune) \
        -I"$sdk/sysapi/include" "$sdk/sysapi/lib/libsysapi_cam.so"
    LD_LIBRARY_PATH=$prefix/lib:$sdk/mpp/lib:$sdk/sysapi/lib in_private_tmp "${run[@]}" "$host" ||
        fail "the example host failed ($target)"
    echo "camera-test: $target passed"
}

# The README's "Building for the camera" commands as a user pastes them (the
# tree from the substitutes first, then configure, build and install), with
# their folders moved into the test folder: the library must NEED only the
# two named libraries and the C library.
readme_commands() {
    awk '/^## Building for the camera/ { on = 1; next }
         on && /^## / { on = 0 }
         on && /^```sh$/ { code = 1; n++; next }
         on && /^```$/ { code = 0; next }
         on && code { print n "\t" $0 }' "$top/README.md" |
        sort -s -t "$(printf '\t')" -k1,1r | cut -f2-
}

readme_build() {
    local work=$dir/readme commands
    rm -rf "$work" && mkdir -p "$work"
    commands=$(readme_commands | sed -e "s#/tmp/camera-sdk#$work/sdk#g" -e "s#build-camera#$work/build-camera#g" \
        -e "s#build-sdk#$work/build-sdk#g" -e "s#/opt/camera#$work/prefix#g")
    [ -n "$commands" ] || fail "no commands in the README's \"Building for the camera\""
    printf '%s\n' "$commands" >"$work/commands.sh"
    (cd "$top" && bash -euo pipefail "$work/commands.sh") >"$work/log" 2>&1 || { cat "$work/log"; fail "the README's camera build failed"; }
    check_needed arm-linux-gnueabi-readelf "$work/prefix/lib/libisptune.so"
    echo "camera-test: the README's camera build, pasted, gives a library that needs only the named libraries"
}

# isptune-dump of the armel build, against its SDK tree, run under qemu-arm
# against a prepared substitute state: the fixture tests/dump/prepared_state.c
# (built here for armel against the tree and the camera build's library)
# runs the night mode entry and the refresh at G=12 and makes the gamma read
# fail. The document must hold what the library wrote and the failed read
# with its code, and, checked on the desk where a native build is at hand,
# every record but that one must match.
field_dump() {
    local build=$dir/armel/build sdk=$dir/armel/sdk work=$dir/field-dump
    local tool=$dir/armel/build/tools/isptune-dump/isptune-dump sim=$dir/native/build/tools/isptune-sim/isptune-sim
    local status=0
    rm -rf "$work" && mkdir -p "$work"
    check_needed arm-linux-gnueabi-readelf "$tool"
    "$top/scripts/check-imports.sh" --nm arm-linux-gnueabi-nm "$tool"
    arm-linux-gnueabi-gcc -std=c99 -Wall -Werror -shared -fPIC -o "$work/libprepared_state.so" \
        "$top/tests/dump/prepared_state.c" -I"$top/isp/controls/include" -I"$sdk/testkit/include" \
        -I"$sdk/mpp/include" -I"$sdk/sysapi/include" "$build/isp/libisptune.so" \
        "$sdk/mpp/lib/libmpi_cam.so" "$sdk/sysapi/lib/libsysapi_cam.so"
    in_private_tmp qemu-arm -L /usr/arm-linux-gnueabi \
        -E LD_LIBRARY_PATH="$build/isp:$sdk/mpp/lib:$sdk/sysapi/lib" -E LD_PRELOAD="$work/libprepared_state.so" \
        -E ISPTUNE_STATE_MODE=night -E ISPTUNE_STATE_GAIN=12 -E ISPTUNE_STATE_FAIL=HI_MPI_ISP_GetGammaAttr \
        "$tool" --out "$work/isp.json" || status=$?
    [ "$status" -eq 1 ] || fail "isptune-dump under qemu-arm exited $status, not 1 for its one failed read"
    python3 - "$work/isp.json" <<'PY' || fail "the armel dump does not hold the prepared state"
import json, sys
d = json.load(open(sys.argv[1]))
r = d["records"]
assert d["format"] == 1 and d["tool"] == "isptune-dump", d
assert len(r) == 23, sorted(r)
assert r["ISP_GAMMA_ATTR_S"] == {"failed": "HI_MPI_ISP_GetGammaAttr", "code": "0xa01c8003"}, r["ISP_GAMMA_ATTR_S"]
assert r["ISP_EXP_INFO_S"]["u32AGain"] == 12 * 1024
assert r["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] == 26  # night refresh at G=12
assert r["ISP_SHADING_ATTR_S"]["u16MeshStr"] == 512
assert d["ircut"]["value"] == 1 and d["gain"]["level"] == 3
PY
    if [ -x "$sim" ]; then
        status=0
        in_private_tmp "$sim" check "$work/isp.json" >"$work/check.txt" || status=$?
        [ "$status" -eq 1 ] && grep -qx '# different: 0 fields differ, 1 not judged, 22 records judged' "$work/check.txt" ||
            { cat "$work/check.txt"; fail "the desk check of the armel dump"; }
    fi
    echo "camera-test: isptune-dump for armel under qemu-arm dumped the prepared state$([ -x "$sim" ] && echo ", and the desk check agrees")"
}

# Wrong configurations, against the first target's tree.
wrong_configurations() {
    local sdk=$dir/${targets[0]}/sdk options
    mapfile -t options < <(toolchain_options "${targets[0]}"; camera_platform_options "$sdk")
    configure_fails wrong-folder 1 "camera platform: ISPTUNE_SDK_INCLUDE_DIRS: no folder $sdk/no-such-include" \
        "${options[@]}" -DISPTUNE_SDK_INCLUDE_DIRS="$sdk/no-such-include"
    configure_fails wrong-library 1 "camera platform: ISPTUNE_SYSTEM_LIBRARIES: no library $sdk/sysapi/lib/libnone.so" \
        "${options[@]}" -DISPTUNE_SYSTEM_LIBRARIES="$sdk/sysapi/lib/libnone.so"
    configure_fails wrong-header 1 "camera platform: ISPTUNE_SDK_HEADERS: mpi_isp.h is in none of ISPTUNE_SDK_INCLUDE_DIRS" \
        "${options[@]}" -DISPTUNE_SDK_HEADERS=mpi_isp.h
    # The media SDK given twice and no system library: each of the eight
    # system-library functions is missing.
    configure_fails missing-imports 8 "camera platform: Pmc_Read is not defined by ISPTUNE_SDK_LIBRARIES or ISPTUNE_SYSTEM_LIBRARIES" \
        "${options[@]}" -DISPTUNE_SYSTEM_LIBRARIES="$sdk/mpp/lib/libmpi_cam.so"
}

check_one_seam
for target in "${targets[@]}"; do
    camera_target "$target"
done
case " ${targets[*]} " in *" armel "*) field_dump ;; esac
wrong_configurations
readme_build
echo "camera-test: PASS (${targets[*]}: SDK tree build, needs, imports, suite, example host; wrong configurations stop)"

#!/usr/bin/env bash
# Proof of the camera-platform build without the camera's SDK: the
# substitutes are installed as an SDK tree of their own (libmpi_cam.so,
# libsysapi_cam.so, headers in folders of their own), and fresh builds
# configured for the camera point only at that tree. The tree's media SDK
# header is rewritten as camera SDKs write theirs, the boolean and every
# selector the library writes a C enum, and the builds (warnings are errors)
# use that form. For the build machine and for armel:
#
#  - no library source includes an SDK or system-library header itself;
#  - no source folder of substitutes/ on any compile or link line;
#  - libisptune.so NEEDs exactly the two camera libraries and the C library;
#  - the imports of libisptune.so and boardprobe are on cmake/imports.allow;
#  - isptune-dump for armel, run under qemu-arm against a prepared state,
#    dumps it, and the desk's check agrees;
#  - the suite runs against the camera libraries (natively, and under
#    qemu-arm for armel); the install has the firmware's files and an
#    isptune.pc that names the camera's libraries, through which the
#    example host is built and run;
#  - linked with -Wl,--no-as-needed, the library and boardprobe still NEED
#    only the configured libraries and libc (first target);
#  - the libraries given by name, found through ISPTUNE_*_LIBRARY_DIRS and a
#    toolchain find-root that holds the system library (armel);
#  - the media SDK as a static archive: linked in, nothing of it exported,
#    not named by isptune.pc, the library's own imports judged (first target);
#  - the README's camera build commands, pasted top-down with qemu-arm off
#    PATH, give a stripped library of the size the README quotes,
#    boardprobe and isptune-dump, each needing exactly the named libraries;
#    the host guide's camera block, pasted as printed, builds the example
#    host with that build's compiler and runs it under qemu-arm;
#  - the camera build with clang and lld (scripts/camera-clang.sh);
#  - configurations pointed at a wrong folder, a header the tree lacks, a
#    header list with commas, a library name in no folder, a
#    non-position-independent archive and libraries that miss imported
#    functions stop with one line per problem (and the linker's cause).
#
# Environment: ISPTUNE_CAMERA_TEST_DIR (default build-camera/ at the top),
# ISPTUNE_CAMERA_TARGETS (default "native armel"), ISPTUNE_CAMERA_SUITE (the
# targets whose build has the suite and the tools and runs the suite, default
# all; the others build the camera's files alone), ISPTUNE_CAMERA_DESK_SIM
# (a desk build's isptune-sim for the field dump's desk check: the suite's
# build then has neither the desk tools nor boardprobe's tests, which do not
# meet the camera platform and run in the other stages).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_CAMERA_TEST_DIR:-$top/build-camera}
read -r -a targets <<<"${ISPTUNE_CAMERA_TARGETS:-native armel}"
read -r -a suite_targets <<<"${ISPTUNE_CAMERA_SUITE:-${targets[*]}}"
desk_sim=${ISPTUNE_CAMERA_DESK_SIM:-}
jobs=$isptune_jobs
mkdir -p "$dir"

fail() {
    echo "camera-test: FAIL: $*"
    exit 1
}

# The two suite cases that name the substitutes' own file names (lib.sh).
substitute_named_cases=$camera_substitute_named_cases
# ISPTUNE_SKIP_CASES: more cases to leave out (the test command's real-clock case).
[ -n "${ISPTUNE_SKIP_CASES:-}" ] && substitute_named_cases="$substitute_named_cases|$ISPTUNE_SKIP_CASES"

# Compile and link lines of a build must not reach into substitutes/.
check_no_platform_paths() {
    local build=$1
    if grep -q "$top/substitutes" "$build/compile_commands.json" ||
        ninja -C "$build" -t commands | grep -q "$top/substitutes"; then
        fail "$build reaches $top/substitutes"
    fi
}

# NEEDED: exactly the camera's two libraries, plus the C library's own.
check_needed() {
    needs_only camera-test "$1" "$2" libmpi_cam.so libsysapi_cam.so || fail "$2 needs the wrong libraries"
}

# The media SDK header as camera SDKs declare theirs: the boolean, the
# operation type, the noise-reduction version and every other selector the
# library writes become C enums (of the same size as the words they
# replace), the selector fields declared as plain words get enum types of
# their own. With "long", the 32-bit integer typedefs become long and
# unsigned long, as some SDKs declare them (the same range on a 32-bit
# target only). Written from the substitute's header: SRC to DST [long].
enum_typed_header() {
    python3 - "$1" "$2" "${3:-}" <<'EOF'
import re, sys
src = open(sys.argv[1]).read()

def sub(pattern, repl, count=1):
    global src
    src, n = re.subn(pattern, repl, src, flags=re.M)
    if n != count:
        sys.exit(f"enum-typed header: {pattern!r} matched {n} times, not {count}")

sub(r'^typedef HI_U32 HI_BOOL;\n#define HI_FALSE 0u\n#define HI_TRUE 1u\n',
    'typedef enum { HI_FALSE = 0, HI_TRUE = 1 } HI_BOOL;\n')
sub(r'^typedef HI_U32 ISP_OP_TYPE_E;(.*)\n#define OP_TYPE_AUTO 0u\n#define OP_TYPE_MANUAL 1u\n',
    r'typedef enum { OP_TYPE_AUTO = 0, OP_TYPE_MANUAL = 1, OP_TYPE_BUTT } ISP_OP_TYPE_E;\1\n')
sub(r'^typedef HI_U32 VPSS_NR_VER_E;(.*)\n#define VPSS_NR_V2 2u\n',
    r'typedef enum { VPSS_NR_V1 = 1, VPSS_NR_V2 = 2, VPSS_NR_V3 = 3, VPSS_NR_BUTT } VPSS_NR_VER_E;\1\n')
# AE mode and strategy, anti-flicker mode, gamma curve, iris type and status.
sub(r'^typedef HI_U32 (\w+_E);', r'typedef enum { \1_MIN = 0, \1_BUTT = 16 } \1;', count=6)
fields = {'enViCscType': 'VI_CSC_TYPE_E', 'enPixFmt': 'PIXEL_FORMAT_E', 'enBayer': 'ISP_BAYER_FORMAT_E',
          'enOpType': 'VPSS_SHARPEN_OP_TYPE_E'}
declarations = ''
for field, enum in fields.items():
    sub(rf'^(\s+)HI_U32 {field};', rf'\1{enum} {field};')
    declarations += f'typedef enum {{ {enum}_MIN = 0, {enum}_BUTT = 16 }} {enum};\n'
sub(r'^(/\* -+ ISP --- \*/)', declarations.replace('\\', '\\\\') + r'\n\1')
if sys.argv[3] == 'long':
    sub(r'^typedef int32_t HI_S32;', 'typedef long HI_S32;')
    sub(r'^typedef uint32_t HI_U32;', 'typedef unsigned long HI_U32;')
open(sys.argv[2], 'w').write(src)
EOF
}

# enum_typed_tree TREE TARGET: TREE's media SDK header in the enum-typed
# form (for armel with long 32-bit typedefs too).
enum_typed_tree() {
    local header=$1/mpp/include/media_sdk.h integers=
    [ "$2" = armel ] && integers=long
    enum_typed_header "$top/substitutes/mediasdk/include/media_sdk.h" "$header" "$integers" || fail "no enum-typed header in $1"
    grep -q '^typedef enum { HI_FALSE = 0, HI_TRUE = 1 } HI_BOOL;' "$header" || fail "$header: HI_BOOL is no enum"
    echo "camera-test: $header declares the boolean and the selectors as C enums${integers:+, the 32-bit integers as long}"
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
    rm -rf "${dir:?}/$name"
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
    enum_typed_tree "$sdk" "$target"
    mapfile -t options < <(camera_platform_options "$sdk")

    # With the substitute kit the build has the suite and the tools too;
    # without, the camera's files alone.
    local suite='' kit=()
    case " ${suite_targets[*]} " in *" $target "*) suite=1 kit=(-DISPTUNE_SUBSTITUTE_KIT="$sdk/testkit") ;; esac
    # Given a desk isptune-sim for the field dump's check, the suite build
    # leaves out what never meets the camera platform: the desk tools (which
    # link the substitutes themselves) and boardprobe's tests.
    if [ -n "$suite" ] && [ -n "$desk_sim" ]; then
        kit+=(-DISPTUNE_BUILD_TOOLS=OFF -DISPTUNE_TEST_SKIP_AREAS=boardprobe)
    fi
    rm -rf "$build"
    cmake -S "$top" -B "$build" -G Ninja "${toolchain[@]}" "${options[@]}" \
        "${kit[@]}" -DISPTUNE_BUILD_BENCH=OFF -DCMAKE_INSTALL_LIBDIR=lib
    cmake --build "$build" -j "$jobs"
    check_no_platform_paths "$build"
    check_needed "${tool_prefix}readelf" "$build/isp/libisptune.so"
    "$top/scripts/check-imports.sh" --nm "${tool_prefix}nm" "$build/isp/libisptune.so" "$build/DeviceIdentify/boardprobe"
    if [ -n "$suite" ]; then
        ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error -E "$substitute_named_cases"
    fi

    # The installed library and its pkg-config file, used by the example host.
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix"
    check_camera_install "$prefix"
    local cc=${tool_prefix}gcc host=$work/example-host
    # The host reads SYSTEM_INFO_T itself: the system library comes from
    # isptune.pc's private libraries, as the README shows.
    # shellcheck disable=SC2046
    "$cc" -std=c99 -pedantic -Wall -Wextra -Werror -o "$host" "$top/examples/host/host.c" \
        $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs --static isptune) \
        -I"$sdk/sysapi/include"
    LD_LIBRARY_PATH=$prefix/lib:$sdk/mpp/lib:$sdk/sysapi/lib in_private_tmp "${run[@]}" "$host" ||
        fail "the example host failed ($target)"
    echo "camera-test: $target passed${suite:+ (the suite too)}"
}

# Builds of the first target's tree that stop at the camera's files (the
# library, boardprobe and isptune-dump): the targets only, no tests (no
# substitute kit).
#   library_build NAME TARGET [cmake options...]
library_build() {
    local name=$1 target=$2 build=$dir/$1 toolchain
    shift 2
    mapfile -t toolchain < <(toolchain_options "$target")
    rm -rf "$build"
    if ! { cmake -S "$top" -B "$build" -G Ninja "${toolchain[@]}" -DISPTUNE_BUILD_BENCH=OFF "$@" >"$dir/$name.log" 2>&1 &&
        cmake --build "$build" -j "$jobs" --target isptune boardprobe isptune-dump >>"$dir/$name.log" 2>&1; }; then
        cat "$dir/$name.log"
        fail "the $name build failed"
    fi
}

tool_prefix() { [ "$1" = armel ] && echo arm-linux-gnueabi-; return 0; }

# A toolchain that does not link --as-needed: the library and boardprobe
# still need only what they use.
no_as_needed_build() {
    local target=$1 sdk=$dir/$1/sdk readelf options flags=-Wl,--no-as-needed
    readelf=$(tool_prefix "$target")readelf
    # The armel toolchain file's own linker flag, which these replace.
    [ "$target" = armel ] && flags="-Wl,--use-blx $flags"
    mapfile -t options < <(camera_platform_options "$sdk")
    library_build no-as-needed "$target" "${options[@]}" \
        -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
    needs_exactly camera-test "$readelf" "$dir/no-as-needed/isp/libisptune.so" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
    needs_exactly camera-test "$readelf" "$dir/no-as-needed/DeviceIdentify/boardprobe" libc.so.6 || exit 1
    needs_exactly camera-test "$readelf" "$dir/no-as-needed/tools/isptune-dump/isptune-dump" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
}

# Libraries by name for armel: the media SDK in a folder named by
# ISPTUNE_SDK_LIBRARY_DIRS, the system library in a toolchain find-root (a
# toolchain file that adds the SDK tree to CMAKE_FIND_ROOT_PATH, the folder
# given relative to it).
by_name_build() {
    local sdk=$dir/armel/sdk toolchain_file=$dir/by-name-toolchain.cmake
    printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH %s)\n' "$top/cmake/armel-toolchain.cmake" "$sdk" >"$toolchain_file"
    library_build by-name native -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DISPTUNE_PLATFORM=camera \
        -DISPTUNE_SDK_INCLUDE_DIRS="$sdk/mpp/include" -DISPTUNE_SYSTEM_INCLUDE_DIRS="$sdk/sysapi/include" \
        -DISPTUNE_SDK_LIBRARIES=mpi_cam -DISPTUNE_SDK_LIBRARY_DIRS="$sdk/mpp/lib" \
        -DISPTUNE_SYSTEM_LIBRARIES=sysapi_cam -DISPTUNE_SYSTEM_LIBRARY_DIRS=/sysapi/lib
    needs_exactly camera-test arm-linux-gnueabi-readelf "$dir/by-name/isp/libisptune.so" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
    grep -q -- '-lmpi_cam' "$dir/by-name/isp/isptune.pc" || fail "the by-name build's isptune.pc does not name -lmpi_cam"
    echo "camera-test: armel libraries by name, through ISPTUNE_SDK_LIBRARY_DIRS and a find-root"
}

# The media SDK as a static archive (with the C++ runtime it needs): its
# functions are inside libisptune.so, which exports what the shared build
# exports and no more; isptune.pc names the system library but not the
# archive; the imports are judged without the archive's own.
static_archive_build() {
    local target=$1 sdk=$dir/$1/sdk prefix nm options exported own
    prefix=$(tool_prefix "$target")
    nm=${prefix}nm
    mapfile -t options < <(camera_platform_options "$sdk")
    library_build static-sdk "$target" "${options[@]}" -DISPTUNE_SDK_LIBRARIES="$sdk/mpp/lib/libmpi_cam.a;stdc++"
    local so=$dir/static-sdk/isp/libisptune.so
    exported=$("$nm" -D --defined-only "$so" | awk '{print $NF}' | sort)
    own=$("$nm" -D --defined-only "$dir/$target/build/isp/libisptune.so" | awk '{print $NF}' | sort)
    [ "$exported" = "$own" ] || fail "with the static SDK, libisptune.so exports: $(comm -3 <(echo "$exported") <(echo "$own") | xargs)"
    ! grep -q HI_MPI <<<"$exported" || fail "libisptune.so exports the SDK's functions"
    ! "${prefix}readelf" -d "$so" | grep -q 'libmpi_cam' || fail "libisptune.so needs the archived SDK"
    local libs
    libs=$(sed -n 's/^Libs.private: //p' "$dir/static-sdk/isp/isptune.pc")
    ! grep -q mpi_cam <<<"$libs" || fail "isptune.pc names the archive: $libs"
    grep -q -- -lsysapi_cam <<<"$libs" || fail "isptune.pc does not name the system library: $libs"
    "$top/scripts/check-imports.sh" --nm "$nm" --archive "$sdk/mpp/lib/libmpi_cam.a" "$so" ||
        fail "the static-SDK library imports what the allow-list does not name"
    echo "camera-test: static SDK archive linked in; exports are the library's own $(wc -l <<<"$exported") symbols"
}

# The README's "Building for the camera" commands in the order printed,
# with their folders moved into the test folder: the installed library is
# stripped, of the size the README quotes, and NEEDs only the two named
# libraries and the C library.
readme_commands() {
    awk '/^## Building for the camera/ { on = 1; next }
         on && /^## / { on = 0 }
         on && /^```sh$/ { code = 1; next }
         on && /^```$/ { code = 0; next }
         on && code { print }' "$top/README.md"
}

readme_build() {
    local work=$dir/readme commands
    rm -rf "$work" && mkdir -p "$work"
    commands=$(readme_commands | sed -e "s#/tmp/camera-sdk#$work/sdk#g" -e "s#build-camera#$work/build-camera#g" \
        -e "s#build-sdk#$work/build-sdk#g" -e "s#/opt/camera#$work/prefix#g")
    [ -n "$commands" ] || fail "no commands in the README's \"Building for the camera\""
    printf '%s\n' "$commands" >"$work/commands.sh"
    # A build machine with the cross compiler and no emulator: qemu-arm off PATH.
    path_without "$work/path" qemu-arm
    (cd "$top" && PATH=$work/path bash -euo pipefail "$work/commands.sh") >"$work/log" 2>&1 || { cat "$work/log"; fail "the README's camera build failed"; }
    local library=$work/prefix/lib/libisptune.so quoted size
    needs_exactly camera-test arm-linux-gnueabi-readelf "$library" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
    needs_exactly camera-test arm-linux-gnueabi-readelf "$work/prefix/bin/boardprobe" libc.so.6 || exit 1
    needs_exactly camera-test arm-linux-gnueabi-readelf "$work/prefix/bin/isptune-dump" libmpi_cam.so libsysapi_cam.so libc.so.6 || exit 1
    arm-linux-gnueabi-readelf -S "$library" | grep -q '\.symtab' && fail "the README's install leaves $library unstripped"
    # The figure of the README's Install section ("... the camera library is
    # N bytes stripped"), which may break its line anywhere.
    quoted=$(tr '\n' ' ' <"$top/README.md" | grep -oE 'the camera library is[ ]+[0-9][0-9 ]*[ ]+bytes[ ]+stripped' |
        head -n 1 | tr -cd '0-9')
    size=$(stat -L -c %s "$library")
    [ -n "$quoted" ] || fail "the README quotes no stripped library size"
    [ "$size" -eq "$quoted" ] ||
        fail "the README's stripped install is $size bytes, its Install section says $quoted: write $size there"
    echo "camera-test: the README's camera build, pasted top-down without qemu-arm, gives a stripped library of $size bytes, boardprobe and isptune-dump, each needing exactly the named libraries"
    # The host guide's camera block against that install, as printed: the
    # host built with the build's cross compiler and run under qemu-arm.
    local guide host=$work/example-host
    guide=$(readme_block "Using the library from a host" 2 | sed -e "s#/tmp/camera-sdk#$work/sdk#g" \
        -e "s#build-camera#$work/build-camera#g" -e "s#/opt/camera#$work/prefix#g" \
        -e "s# -o host # -o $host #" -e "s#\./host\$#$host#")
    grep -q "$host" <<<"$guide" || fail "no camera host block in the README's \"Using the library from a host\""
    run_host_guide "$work/host-guide.sh" "$guide" ||
        fail "the README's camera host guide, pasted as printed, did not run its host to the end"
    echo "camera-test: the host guide's camera block, pasted as printed, built the host with the camera build's compiler and ran it under qemu-arm"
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
    local tool=$dir/armel/build/tools/isptune-dump/isptune-dump sim=${desk_sim:-$dir/native/build/tools/isptune-sim/isptune-sim}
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
        if [ "$status" -ne 1 ] || ! grep -qx '# different: 0 fields differ, 1 not judged, 22 records judged' "$work/check.txt"; then
            cat "$work/check.txt"
            fail "the desk check of the armel dump"
        fi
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
    configure_fails header-commas 1 "camera platform: ISPTUNE_SDK_HEADERS: 'media_sdk.h,qx_system.h' is one name: separate the headers with ';' (-DISPTUNE_SDK_HEADERS=\"media_sdk.h;qx_system.h\")" \
        "${options[@]}" -DISPTUNE_SDK_HEADERS=media_sdk.h,qx_system.h
}

# configure_says NAME REGEX [cmake options...]: the configuration stops
# with one problem line, and some line of its output matches REGEX.
configure_says() {
    local name=$1 regex=$2 log=$dir/$1.log problems
    shift 2
    rm -rf "${dir:?}/$name"
    if cmake -S "$top" -B "$dir/$name" -G Ninja "$@" >"$log" 2>&1; then
        fail "configuration '$name' did not stop"
    fi
    problems=$(grep -c '^camera platform: ' "$log" || true)
    grep -qE "$regex" "$log" || { cat "$log"; fail "configuration '$name' did not print a line matching: $regex"; }
    [ "$problems" -eq 1 ] || { cat "$log"; fail "configuration '$name' printed $problems problem lines, not 1"; }
    echo "camera-test: configuration '$name' says: $(grep -E "$regex" "$log" | head -n 1)"
}

# Wrong library configurations whose lines name folders of the machine: a
# name in none of the folders (armel), an archive that is not
# position-independent (native; the full link output is kept in a log).
wrong_library_configurations() {
    local sdk=$dir/${targets[0]}/sdk options
    mapfile -t options < <(toolchain_options armel; camera_platform_options "$dir/armel/sdk")
    configure_says name-not-found "^camera platform: ISPTUNE_SDK_LIBRARIES: library mpi \(libmpi\.so, libmpi\.a\) is in none of /.* \(add its folder to ISPTUNE_SDK_LIBRARY_DIRS\)$" \
        "${options[@]}" -DISPTUNE_SDK_LIBRARIES=mpi
    local stubs=$dir/non-pic
    mkdir -p "$stubs"
    {
        echo 'int sdk_state;'
        sed -n '/^\[media-sdk\]/,/^\[/p' "$top/cmake/imports.allow" | sed -e 's/#.*//' -e '/^\[/d' -e '/^[[:space:]]*$/d' |
            while read -r name; do echo "int $name(void) { return sdk_state; }"; done
    } >"$stubs/sdk.c"
    cc -fno-pic -c -o "$stubs/sdk.o" "$stubs/sdk.c" && ar rcs "$stubs/libnonpic.a" "$stubs/sdk.o"
    mapfile -t options < <(camera_platform_options "$sdk")
    configure_says non-pic-archive "recompile with -fPIC" "${options[@]}" -DISPTUNE_SDK_LIBRARIES="$stubs/libnonpic.a"
    local kept
    kept=$(sed -n "s/.*the linker's whole output: \(.*\))\$/\1/p" "$dir/non-pic-archive.log")
    grep -q 'recompile with -fPIC' "$kept" 2>/dev/null || fail "the non-PIC configuration names no log with the linker's output"
}

check_one_seam
for target in "${targets[@]}"; do
    camera_target "$target"
done
case " ${targets[*]} " in *" armel "*) field_dump ;; esac
no_as_needed_build "${targets[0]}"
static_archive_build "${targets[0]}"
case " ${targets[*]} " in *" armel "*) by_name_build ;; esac
wrong_configurations
case " ${targets[*]} " in *" armel "*) wrong_library_configurations ;; esac
readme_build
# The same camera build with clang and lld, compared with the README's.
ISPTUNE_CAMERA_CLANG_DIR=$dir/clang ISPTUNE_CAMERA_CLANG_REFERENCE=$dir/readme/prefix "$top/scripts/camera-clang.sh"
echo "camera-test: PASS (${targets[*]}: SDK tree build, needs, imports, suite, example host; wrong configurations stop)"

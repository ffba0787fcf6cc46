# shellcheck shell=bash
# Shared by the project's scripts (sourced, not run: it sets no shell
# options of its own, the scripts that source it run with set -euo pipefail).

# ISPTUNE_JOBS caps how many compilers, test programs and runs any script
# starts at once (default: one per core). cmake --build and ctest take it
# from the environment even where no -j is given.
isptune_jobs=${ISPTUNE_JOBS:-$(nproc)}
case $isptune_jobs in
    '' | *[!0-9]* | 0) echo "ISPTUNE_JOBS must be a positive number, not '$isptune_jobs'" >&2; exit 2 ;;
esac
export CMAKE_BUILD_PARALLEL_LEVEL=$isptune_jobs CTEST_PARALLEL_LEVEL=$isptune_jobs

# Debian packages the builds and test stages use.
ISPTUNE_PACKAGES=(
    cmake ninja-build g++ pkg-config python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    g++-arm-linux-gnueabi qemu-user
    clang lld libclang-rt-14-dev valgrind
    libcli11-dev nlohmann-json3-dev
    chromium librsvg2-bin
    strace argyll-ref libpng-dev shellcheck
)

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'
}

# Installs whichever of the packages (default: all of the above) is missing.
# With everything present it needs neither root nor the network.
ensure_packages() {
    local missing=() p
    [ $# -gt 0 ] || set -- "${ISPTUNE_PACKAGES[@]}"
    for p in "$@"; do
        package_installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing missing packages: ${missing[*]}"
    local sudo=
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=sudo
        else
            echo "missing packages ${missing[*]} and not root: install them with apt-get" >&2
            return 1
        fi
    fi
    $sudo apt-get update &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The substitutes laid out as a camera SDK tree (scripts/camera-sdk-tree):
# built in BUILD and installed under PREFIX; extra arguments go to cmake
# (a toolchain file, say).
#   make_sdk_tree PREFIX BUILD [cmake options...]
make_sdk_tree() {
    local prefix=$1 build=$2 top
    shift 2
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    rm -rf "$build" "$prefix"
    cmake -S "$top/scripts/camera-sdk-tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" &&
        cmake --build "$build" &&
        cmake --install "$build" --prefix "$prefix"
}

# The configure options of a camera-platform build against such a tree,
# one per line (read them with mapfile).
camera_platform_options() {
    local sdk=$1
    printf '%s\n' -DISPTUNE_PLATFORM=camera \
        "-DISPTUNE_SDK_INCLUDE_DIRS=$sdk/mpp/include" \
        "-DISPTUNE_SDK_LIBRARIES=$sdk/mpp/lib/libmpi_cam.so" \
        "-DISPTUNE_SYSTEM_INCLUDE_DIRS=$sdk/sysapi/include" \
        "-DISPTUNE_SYSTEM_LIBRARIES=$sdk/sysapi/lib/libsysapi_cam.so"
}

# The suite cases that name the substitutes' own file names (the needs
# check, which the camera builds make exactly for the camera libraries, and
# the heap probe's owner test): left out of the suites run against the
# substitutes laid out as a camera SDK tree.
# Read by the scripts that source this file.
# shellcheck disable=SC2034
camera_substitute_named_cases='^(TargetLibrary\.NeedsOnlyTheCLibraryAndThePlatform|NoHeap\.ProbeSeesTheProgramsAllocationsAndTellsTheirOwners)$'

# needs_only LABEL READELF SO LIB...: prints the libraries SO needs, and
# fails when it lacks one of the LIBs or needs anything beyond them and the
# C library's own (libc, libm, libpthread, the loader): no C++ runtime, no
# libatomic, no libgcc_s.
needs_only() {
    local label=$1 readelf=$2 so=$3 needed lib
    shift 3
    needed=$("$readelf" -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
    echo "$label: $(basename "$so") needs: $(xargs <<<"$needed")"
    for lib in "$@"; do
        grep -qx "$lib" <<<"$needed" || { echo "$label: $so does not need $lib"; return 1; }
    done
    for lib in $needed; do  # one name per line
        case " $* " in *" $lib "*) continue ;; esac
        case $lib in
            libc.so.6 | libm.so.6 | libpthread.so.0 | ld-linux.so.3 | ld-linux-x86-64.so.2) ;;
            *) echo "$label: $so must not need $lib"; return 1 ;;
        esac
    done
}

# The files that every install of the firmware has (library with SONAME
# libisptune.so.1, boardprobe, the public headers, isptune.pc) and those
# only an install with the substitutes has, relative to the prefix.
firmware_files=(lib/libisptune.so.1.0.0 lib/libisptune.so.1 lib/libisptune.so bin/boardprobe bin/isptune-dump
    include/isptune.h include/isptune_tables.h lib/pkgconfig/isptune.pc)
substitute_files=(lib/libhisdk_sim.so lib/libqxsys_sim.so lib/libvclock.so include/isptune/substitutes bin/isptune-sim)

# check_firmware_install PREFIX [substitutes]: the firmware files are
# there, with the SONAME, and the substitutes' are there only when asked
# for. Prints what is wrong and fails.
check_firmware_install() {
    local prefix=$1 with=${2:-} f soname
    for f in "${firmware_files[@]}"; do
        [ -e "$prefix/$f" ] || { echo "missing $prefix/$f"; return 1; }
    done
    soname=$(readelf -d "$prefix/lib/libisptune.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = libisptune.so.1 ] || { echo "SONAME is '$soname' in $prefix"; return 1; }
    for f in "${substitute_files[@]}"; do
        if [ -n "$with" ]; then
            [ -e "$prefix/$f" ] || { echo "missing $prefix/$f"; return 1; }
        else
            [ ! -e "$prefix/$f" ] || { echo "installed without being asked: $prefix/$f"; return 1; }
        fi
    done
}

# Runs a command with a private, empty /tmp (a mount namespace of its own),
# so that a host that runs the tuning thread, whose start-up removes the
# fixed marker /tmp/FramerateAdjust, leaves the machine's marker alone.
# As root the mount namespace is made directly; anyone else makes it inside
# a user namespace of their own. A checkout or build folder that lives under
# /tmp stays where it is: each is held open across the new mount and bound
# back at its place.
in_private_tmp() {
    local user=() keep=() path
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    for path in "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)" "${ISPTUNE_TEST_DIR:-}" \
        "${ISPTUNE_CAMERA_TEST_DIR:-}" "${ISPTUNE_INSTALL_TEST_DIR:-}"; do
        [ -d "$path" ] || continue
        path=$(realpath "$path")
        case $path/ in /tmp/*) keep+=("$path") ;; esac
    done
    # shellcheck disable=SC2016  # the script is for the inner sh
    unshare --mount "${user[@]}" sh -c '
        n=$1
        shift
        i=0
        while [ "$i" -lt "$n" ]; do
            i=$((i + 1))
            eval "kept$i=\$1; exec $((i + 2))<\"\$1\"" || exit 1
            shift
        done
        mount -t tmpfs isptune-tmp /tmp || exit 1
        i=0
        while [ "$i" -lt "$n" ]; do
            i=$((i + 1))
            eval "path=\$kept$i"
            mkdir -p "$path" && mount --no-canonicalize --bind "/proc/self/fd/$((i + 2))" "$path" || exit 1
            eval "exec $((i + 2))<&-"
        done
        exec "$@"' sh "${#keep[@]}" "${keep[@]}" "$@"
}

# needs_exactly LABEL READELF FILE LIB...: FILE's NEEDED entries are the
# LIBs and nothing else; prints them, or what differs and fails.
needs_exactly() {
    local label=$1 readelf=$2 file=$3 needed want
    shift 3
    needed=$("$readelf" -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | xargs)
    want=$(printf '%s\n' "$@" | sort | xargs)
    if [ "$needed" != "$want" ]; then
        echo "$label: FAIL: $file needs [$needed], not exactly [$want]"
        return 1
    fi
    echo "$label: $(basename "$file") needs exactly: $needed"
}

# run_host_guide SCRIPT TEXT: writes TEXT (a host guide block of the
# README, its paths moved to a test's) to SCRIPT and runs it from the top of
# the checkout with a private /tmp (the host starts the tuning thread); its
# output goes to SCRIPT.log. Fails, showing that output, unless the example
# host ran to its last line.
run_host_guide() {
    local script=$1 text=$2 top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    printf '%s\n' "$text" >"$script"
    if ! (cd "$top" && in_private_tmp bash -euo pipefail "$script") >"$script.log" 2>&1 ||
        ! grep -q 'example host: settings applied, tuning thread started and stopped$' "$script.log"; then
        cat "$script.log"
        return 1
    fi
}

# Everything that tells one file from another of the same name.
file_identity() { stat -c 'inode %i, %s bytes, modified %y, changed %z' "$1" && sha256sum <"$1"; }

# path_without DIR NAME...: fills DIR with links to every program on PATH
# except the NAMEs, for a PATH that lacks them (a build machine without an
# emulator, say); nothing is taken off the machine.
path_without() {
    local dir=$1 folder program name folders
    shift
    rm -rf "$dir" && mkdir -p "$dir" || return 1
    IFS=: read -r -a folders <<<"$PATH"
    for folder in "${folders[@]}"; do
        [ -d "$folder" ] || continue
        for program in "$folder"/*; do
            name=${program##*/}
            if [ ! -x "$program" ] || [ -e "$dir/$name" ]; then
                continue
            fi
            case " $* " in *" $name "*) continue ;; esac
            ln -s "$program" "$dir/$name"
        done
    done
}

# readme_block SECTION N: the N-th ```sh block (from 1) of the README's
# section "## SECTION", as printed.
readme_block() {
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    awk -v section="## $1" -v want="$2" '
        $0 == section { on = 1; next }
        on && /^## / { on = 0 }
        on && /^```sh$/ { code = 1; n++; next }
        on && /^```$/ { code = 0; next }
        on && code && n == want { print }' "$top/README.md"
}

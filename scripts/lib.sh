# Shared by the project's scripts (sourced, not run).

# Debian packages the builds and test stages use.
ISPTUNE_PACKAGES=(
    cmake ninja-build g++ pkg-config python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    g++-arm-linux-gnueabi qemu-user
    clang libclang-rt-14-dev valgrind
    libcli11-dev nlohmann-json3-dev
    chromium librsvg2-bin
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

# Runs a command with a private, empty /tmp (a mount namespace of its own),
# so that a host that runs the tuning thread, whose start-up removes the
# fixed marker /tmp/FramerateAdjust, leaves the machine's marker alone.
in_private_tmp() {
    unshare --map-root-user --mount sh -c 'mount -t tmpfs isptune-tmp /tmp && exec "$@"' sh "$@"
}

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

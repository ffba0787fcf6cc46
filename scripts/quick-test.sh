#!/usr/bin/env bash
# Inner loop: the native build and the unit suites only. The build directory
# (build-quick/, or ISPTUNE_QUICK_DIR) is kept between runs, so only what
# changed is rebuilt; --fresh starts it anew. Extra arguments go to ctest,
# e.g. scripts/quick-test.sh -R TuningThread
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_QUICK_DIR:-$top/build-quick}
if [ "${1:-}" = --fresh ]; then
    rm -rf "$dir"
    shift
fi

ensure_packages cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev \
    libcli11-dev nlohmann-json3-dev pkg-config python3
cmake -S "$top" -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j "$isptune_jobs"
ctest --test-dir "$dir" -j "$isptune_jobs" --output-on-failure --no-tests=error "$@"

#!/usr/bin/env bash
# Builds the boardprobe file-operation fuzzer with clang (libFuzzer and
# AddressSanitizer), replays the saved inputs of tests/boardprobe/corpus and
# then fuzzes for a bounded time. Exits non-zero on a build failure or a crash.
#
#   tests/boardprobe/run_fuzz.sh [seconds]      (default 60)
# Environment: BOARDPROBE_FUZZ_BUILD (build directory, default build-fuzz at
# the top of the tree), CXX_FUZZ (clang++ to use).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
seconds=${1:-60}
build=${BOARDPROBE_FUZZ_BUILD:-$top/build-fuzz}

cxx=${CXX_FUZZ:-}
if [ -z "$cxx" ]; then
    for candidate in clang++ clang++-14 clang++-15 clang++-16; do
        if command -v "$candidate" >/dev/null 2>&1; then
            cxx=$candidate
            break
        fi
    done
fi
if [ -z "$cxx" ]; then
    echo "run_fuzz.sh: no clang++ found (Debian: apt-get install clang)" >&2
    exit 2
fi

mkdir -p "$build/corpus" "$build/artifacts"
fuzzer=$build/boardprobe_fuzz_files

echo "run_fuzz.sh: building $fuzzer with $cxx"
"$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -Werror \
    -I"$top/DeviceIdentify/common" \
    "$top/DeviceIdentify/common/DeviceCommon.cpp" "$top/DeviceIdentify/common/DeviceFileEdit.cpp" \
    "$top/DeviceIdentify/common/DeviceJournal.cpp" \
    "$here/fuzz_files.cpp" \
    -o "$fuzzer"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "run_fuzz.sh: replaying $here/corpus"
"$fuzzer" -runs=0 -artifact_prefix="$build/artifacts/" "$here/corpus"

echo "run_fuzz.sh: fuzzing for $seconds seconds"
# New inputs go to the build directory; the saved corpus is only read.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus" "$here/corpus"

echo "run_fuzz.sh: no crash"

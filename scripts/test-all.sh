#!/usr/bin/env bash
# Builds everything from scratch and runs every test stage:
#
#   native      the unit suites (ctest)
#   asan-ubsan  the same suites under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan        the same suites, with the host-thread stress, under ThreadSanitizer
#   armel       the suites built for 32-bit ARMv5TE soft-float, run under qemu-arm
#   fuzz        the boardprobe file fuzzer: saved inputs replayed, then a bounded run
#   install     cmake --install into a temporary prefix, a C host built through pkg-config
#   stack       worst-case stack of every exported operation (fails above the limit)
#   browser     isptune-sim's report pages in headless Chromium, its SVGs through librsvg
#
# Prints one line per stage (PASS/FAIL and its time) and exits non-zero when
# any stage fails. Installs missing Debian packages first (apt-get, as root).
#
#   scripts/test-all.sh [stage ...]     (default: every stage, in the order above)
# Environment: ISPTUNE_TEST_DIR (build and log directory, default build-test/
# at the top of the tree), ISPTUNE_FUZZ_SECONDS (default 60),
# ISPTUNE_STACK_LIMIT (bytes, default 8192).
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"

out=${ISPTUNE_TEST_DIR:-$top/build-test}
logs=$out/logs
jobs=$(nproc)
fuzz_seconds=${ISPTUNE_FUZZ_SECONDS:-60}
stack_limit=${ISPTUNE_STACK_LIMIT:-8192}
all_stages=(native asan-ubsan tsan armel fuzz install stack browser)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")

ensure_packages || exit 1
mkdir -p "$logs"

# One fresh build directory per stage: configure, build, run ctest.
# ctest_build NAME [cmake options...]
ctest_build() {
    local dir=$out/$1
    shift
    rm -rf "$dir"
    cmake -S "$top" -B "$dir" -G Ninja "$@" &&
        cmake --build "$dir" -j "$jobs" &&
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

# Sanitizer reports go to files under DIR, so that a report from any process
# (a forked child included) fails the stage even if its exit status was lost.
no_reports() {
    local dir=$1
    if compgen -G "$dir/*" >/dev/null; then
        echo "sanitizer reports in $dir:"
        cat "$dir"/*
        return 1
    fi
}

stage_native() {
    ctest_build native
}

stage_asan-ubsan() {
    local reports=$out/asan-ubsan-reports
    rm -rf "$reports" && mkdir -p "$reports"
    ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
        ctest_build asan-ubsan -DISPTUNE_SANITIZE=address,undefined -DISPTUNE_BUILD_TOOLS=OFF
    local status=$?
    no_reports "$reports" && return $status
}

stage_tsan() {
    local reports=$out/tsan-reports
    rm -rf "$reports" && mkdir -p "$reports"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan" \
        ctest_build tsan -DISPTUNE_SANITIZE=thread -DISPTUNE_BUILD_TOOLS=OFF
    local status=$?
    no_reports "$reports" && return $status
}

stage_armel() {
    ctest_build armel -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" -DISPTUNE_BUILD_TOOLS=OFF &&
        check_armel_library "$out/armel/isp/libisptune.so"
}

# The library on the target needs the C library and the platform's two
# libraries only: no C++ runtime, no libatomic, no libgcc_s.
check_armel_library() {
    local so=$1 needed
    needed=$(arm-linux-gnueabi-readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    echo "armel libisptune.so needs: $(echo $needed)"
    local lib
    for lib in $needed; do
        case $lib in
            libc.so.6 | libm.so.6 | libpthread.so.0 | libhisdk_sim.so | libqxsys_sim.so | ld-linux.so.3) ;;
            *) echo "armel libisptune.so must not need $lib"; return 1 ;;
        esac
    done
}

stage_fuzz() {
    rm -rf "$out/fuzz"
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS BOARDPROBE_FUZZ_BUILD="$out/fuzz" \
        sh "$top/tests/boardprobe/run_fuzz.sh" "$fuzz_seconds"
}

stage_install() {
    ISPTUNE_INSTALL_TEST_DIR="$out/install" "$top/scripts/install-test.sh"
}

stage_stack() {
    ISPTUNE_STACK_BUILD="$out/stack" "$top/scripts/stack-report.sh" --limit "$stack_limit"
}

stage_browser() {
    "$top/tests/sim/browser-test.sh" "$out/browser"
}

declare -a summary
failed=0
for stage in "${stages[@]}"; do
    if ! declare -F "stage_$stage" >/dev/null; then
        echo "unknown stage: $stage (stages: ${all_stages[*]})" >&2
        exit 2
    fi
    log=$logs/$stage.log
    echo "== $stage (log: $log)"
    start=$(date +%s)
    if "stage_$stage" >"$log" 2>&1; then
        verdict=PASS
    else
        verdict=FAIL
        failed=$((failed + 1))
        echo "---- last lines of $log"
        tail -n 60 "$log"
        echo "----"
    fi
    took=$(($(date +%s) - start))
    # The closing lines of the stage's test runner, when it has one.
    detail=$(grep -E '^[0-9]+% tests passed|^run_fuzz.sh: no crash|^install-test: |^stack-report: |^browser_check: [0-9]' "$log" | tail -n 1)
    line=$(printf '%-11s %s %5ds  %s' "$stage" "$verdict" "$took" "$detail")
    summary+=("$line")
    echo "$line"
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "stages: $((${#stages[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]

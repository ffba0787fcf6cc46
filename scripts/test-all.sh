#!/usr/bin/env bash
# Builds everything from scratch and runs every test stage:
#
#   native      the unit suites (ctest)
#   sensor2     the library and its suite for the second sensor's tuning file, less the
#               cases that pin the shipped file's values
#   marker      the native suite again beside a marker of the "machine's", which must survive it
#   asan-ubsan  the same suites, isptune-sim's among them, under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan        the same suites, with the host-thread stress and isptune-sim's, under ThreadSanitizer
#   armel       the suites built for 32-bit ARMv5TE soft-float, run under qemu-arm;
#               the library's and boardprobe's imports checked against cmake/imports.allow
#   armel-board the shipped armel boardprobe under qemu-arm (an ARMv5TE core) on the
#               fake board, byte for byte against the native program
#   camera      the substitutes as a camera SDK tree, camera-platform builds against it
#               (native and armel): needs, imports, suite, example host, wrong configurations
#   fuzz        the boardprobe file fuzzer: saved inputs replayed, then a bounded run
#   crash       boardprobe on the fake board killed, and failed with EIO and ENOSPC, at
#               every file call (strace), each followed by a clean run
#   install     cmake --install into a temporary prefix, a C host built through pkg-config
#   stack       worst-case stack of every exported operation (fails above the limit)
#   size        stripped armel library at -Os (fails above its budget)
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
all_stages=(native sensor2 marker asan-ubsan tsan armel armel-board camera fuzz crash install stack size browser)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")

ensure_packages || exit 1
mkdir -p "$logs"

# Every stage starts by removing its build folder: a second run on the same
# folder waits for the first instead of pulling builds from under it.
exec 9>"$out/.lock"
if ! flock -n 9; then
    echo "another test run uses $out: waiting for it"
    flock 9
fi

# GoogleTest, built once per toolchain for every build of the run (the
# suites' builds find it through ISPTUNE_GTEST_PREFIX_<processor>).
# with_gtest native|armel
with_gtest() {
    local kind=$1 prefix=$out/gtest/$1 toolchain=() processor=x86_64
    if [ "$kind" = armel ]; then
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake")
        processor=arm
    fi
    if [ ! -f "$prefix/.built" ]; then
        rm -rf "$prefix" "$out/gtest/$kind-build"
        cmake -S /usr/src/googletest -B "$out/gtest/$kind-build" -G Ninja "${toolchain[@]}" \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_GMOCK=ON >/dev/null &&
            cmake --build "$out/gtest/$kind-build" -j "$jobs" >/dev/null &&
            cmake --install "$out/gtest/$kind-build" >/dev/null && touch "$prefix/.built" || return 1
    fi
    export "ISPTUNE_GTEST_PREFIX_$processor=$prefix"
}

# The one test on the real clock (ten seconds of the thread's start-up)
# runs in the native and tsan stages; the other suite runs leave it out.
real_clock_cases='^TuningThreadRealTime\.'

# One fresh build directory per stage: configure, build, run ctest.
# ctest_build NAME [cmake options...]; ctest_skip (a regular expression of
# cases to leave out) and the GoogleTest of the build's toolchain are set by
# the caller.
ctest_skip=
ctest_build() {
    local dir=$out/$1 skip=()
    shift
    [ -n "$ctest_skip" ] && skip=(-E "$ctest_skip")
    rm -rf "$dir"
    cmake -S "$top" -B "$dir" -G Ninja "$@" &&
        cmake --build "$dir" -j "$jobs" &&
        ctest --test-dir "$dir" -j "$jobs" --timeout 600 --output-on-failure --no-tests=error "${skip[@]}"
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

# The configure generates the tuning tables from the shipped tuning file;
# the suite's TuningGenerator cases feed the generator faulty files.
stage_native() {
    with_gtest native && ctest_build native && native_built=1
}

# The second sensor: the library built from tuning/low-light.toml and the
# suite run against it, less the cases labelled shipped-values (they pin the
# shipped file's values). No desk tools or benchmarks: the simulator's tests
# compare libraries of the shipped file. The real-clock case, which does not
# depend on the tuning, runs in the native stage only.
stage_sensor2() {
    local dir=$out/sensor2
    rm -rf "$dir"
    with_gtest native &&
        cmake -S "$top" -B "$dir" -G Ninja -DISPTUNE_TUNING="$top/tuning/low-light.toml" \
            -DISPTUNE_BUILD_TOOLS=OFF -DISPTUNE_BUILD_BENCH=OFF &&
        cmake --build "$dir" -j "$jobs" &&
        ctest --test-dir "$dir" -j "$jobs" --timeout 600 --output-on-failure --no-tests=error \
            -LE shipped-values -E '^TuningThreadRealTime'
}

# The native suite once more, in a mount namespace that stands in for the
# machine: its /tmp holds a marker /tmp/FramerateAdjust, which the tests (each
# in a /tmp of its own) must leave exactly as it was, and no test may skip for
# want of a private /tmp. The machine's own /tmp is never touched, so that
# test commands run side by side do not meet here either.
stage_marker() {
    local dir=$out/native
    if [ ! -f "$dir/CTestTestfile.cmake" ]; then
        with_gtest native && cmake -S "$top" -B "$dir" -G Ninja && cmake --build "$dir" -j "$jobs" || return 1
    fi
    in_private_tmp bash -c '
        set -u
        . "$3/scripts/lib.sh"
        marker=/tmp/FramerateAdjust
        echo "the machine'"'"'s marker" >$marker
        before=$(file_identity $marker)
        ctest --test-dir "$1" -j "$2" --output-on-failure --no-tests=error -E "$4"
        status=$?
        after=$(file_identity $marker 2>/dev/null || echo gone)
        [ "$after" = "$before" ] || { echo "marker changed: $before -> $after"; status=1; }
        if grep -q "no private /tmp" "$1/Testing/Temporary/LastTest.log"; then
            echo "tests skipped for want of a private /tmp:"; grep -B3 "no private /tmp" "$1/Testing/Temporary/LastTest.log"
            status=1
        fi
        [ $status -eq 0 ] && echo "marker: unchanged after the suite, no test skipped"
        exit $status' marker "$dir" "$jobs" "$top" "$real_clock_cases"
}

stage_asan-ubsan() {
    local reports=$out/asan-ubsan-reports
    rm -rf "$reports" && mkdir -p "$reports"
    with_gtest native || return 1
    local ctest_skip=$real_clock_cases
    ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
        ctest_build asan-ubsan -DISPTUNE_SANITIZE=address,undefined
    local status=$?
    no_reports "$reports" && return $status
}

stage_tsan() {
    local reports=$out/tsan-reports
    rm -rf "$reports" && mkdir -p "$reports"
    with_gtest native || return 1
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan" \
        ctest_build tsan -DISPTUNE_SANITIZE=thread
    local status=$?
    no_reports "$reports" && return $status
}

# On the target the library needs the C library and the platform's two
# libraries only.
stage_armel() {
    with_gtest armel || return 1
    local ctest_skip=$real_clock_cases
    ctest_build armel -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" -DISPTUNE_BUILD_TOOLS=OFF &&
        needs_only "armel" arm-linux-gnueabi-readelf "$out/armel/isp/libisptune.so" libhisdk_sim.so libqxsys_sim.so &&
        needs_only "armel" arm-linux-gnueabi-readelf "$out/armel/tools/isptune-dump/isptune-dump" libhisdk_sim.so libqxsys_sim.so &&
        "$top/scripts/check-imports.sh" --nm arm-linux-gnueabi-nm \
            "$out/armel/isp/libisptune.so" "$out/armel/DeviceIdentify/boardprobe" "$out/armel/tools/isptune-dump/isptune-dump"
}

stage_armel-board() {
    "$top/tests/boardprobe/board_on_cpu.sh" "$out/armel-board"
}

stage_camera() {
    with_gtest native && with_gtest armel || return 1
    ISPTUNE_SKIP_CASES=$real_clock_cases ISPTUNE_CAMERA_TEST_DIR="$out/camera" "$top/scripts/camera-test.sh"
}

stage_fuzz() {
    rm -rf "$out/fuzz"
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS BOARDPROBE_FUZZ_BUILD="$out/fuzz" \
        sh "$top/tests/boardprobe/run_fuzz.sh" "$fuzz_seconds"
}

# The crash-point sweep runs the real program on the fake board, in a /tmp of
# its own, so that neither the machine's /tmp nor its /hisi is touched.
stage_crash() {
    local dir=$out/crash
    rm -rf "$dir"
    cmake -S "$top" -B "$dir" -G Ninja -DISPTUNE_BUILD_TOOLS=OFF &&
        cmake --build "$dir" -j "$jobs" --target boardprobe boardprobe_fakeboard &&
        in_private_tmp python3 "$top/tests/boardprobe/crash_sweep.py" \
            "$dir/DeviceIdentify/boardprobe" "$dir/tests/boardprobe/libboardprobe_fakeboard.so"
}

# Installs from the native stage's build when this run made it (the marker
# stage, which reuses it too, comes before).
native_built=
stage_install() {
    local from=()
    [ -n "$native_built" ] && from=(ISPTUNE_INSTALL_BUILD="$out/native")
    env "${from[@]}" ISPTUNE_INSTALL_TEST_DIR="$out/install" "$top/scripts/install-test.sh"
}

stage_stack() {
    ISPTUNE_STACK_BUILD="$out/stack" "$top/scripts/stack-report.sh" --limit "$stack_limit"
}

stage_size() {
    ISPTUNE_SIZE_BUILD="$out/size" "$top/scripts/size-check.sh"
}

# The main job and compare run the tuning thread, which works on the fixed
# marker /tmp/FramerateAdjust: they get a /tmp of their own, as the suites do.
stage_browser() {
    in_private_tmp "$top/tests/sim/browser-test.sh" "$out/browser"
}

for stage in "${stages[@]}"; do
    if ! declare -F "stage_$stage" >/dev/null; then
        echo "unknown stage: $stage (stages: ${all_stages[*]})" >&2
        exit 2
    fi
done

# The fuzz stage is mostly a fixed-time run on one core: it starts first, in
# the background, and is waited for in its place in the order.
# background_stage STAGE: runs it, leaving its exit status and time beside
# its log.
background_stage() {
    local start=$(date +%s) status=0
    "stage_$1" >"$logs/$1.log" 2>&1 || status=$?
    echo "$status $(($(date +%s) - start))" >"$logs/$1.result"
}
fuzz_pid=
if [ ${#stages[@]} -gt 1 ] && printf '%s\n' "${stages[@]}" | grep -qx fuzz; then
    rm -f "$logs/fuzz.result"
    background_stage fuzz &
    fuzz_pid=$!
fi

# run_stage STAGE: runs it (or waits for its background run, whose start
# time then becomes the stage's start).
run_stage() {
    if [ "$1" = fuzz ] && [ -n "$fuzz_pid" ]; then
        local status took
        wait "$fuzz_pid"
        read -r status took <"$logs/fuzz.result" || return 1
        start=$(($(date +%s) - took))
        return "$status"
    fi
    "stage_$1" >"$logs/$1.log" 2>&1
}

declare -a summary
failed=0
for stage in "${stages[@]}"; do
    log=$logs/$stage.log
    echo "== $stage (log: $log)"
    start=$(date +%s)
    if run_stage "$stage"; then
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
    detail=$(grep -E '^[0-9]+% tests passed|^run_fuzz.sh: no crash|^install-test: |^stack-report: |^camera-test: PASS|^marker: |^size: |^browser_check: [0-9]|^armel boardprobe: |^crash points: ' "$log" | tail -n 1)
    line=$(printf '%-11s %s %5ds  %s' "$stage" "$verdict" "$took" "$detail")
    summary+=("$line")
    echo "$line"
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "stages: $((${#stages[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Builds everything from scratch and runs every test stage:
#
#   native      the unit suites (ctest)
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
#   sensor2     the native build remade for the second sensor's tuning file and its
#               suite, less the cases that pin the shipped file's values
#   and last, stage "shellcheck": every shell script of the tree through
#   the linter of that name
#
# Each flag set (toolchain, sanitizer) is configured and built once, under
# build-test/NAME, by the first stage that needs it; the stages are runs of
# those builds: native (suite, marker, crash, install, browser, and sensor2,
# which remakes only what the other tuning file changes),
# asan-ubsan and tsan (suite and tools), armel (suite and imports). The
# stages that need other flags make small builds of their own of the
# library or boardprobe only: stack (-fstack-usage), size (-Os),
# armel-board (the shipped MinSizeRel boardprobe); camera builds the camera
# platform against an SDK tree (the suite once, natively).
#
# Prints one line per stage (PASS/FAIL, its wall time and the CPU time of
# its processes) and exits non-zero when any stage fails. Installs missing
# Debian packages first (apt-get, as root).
#
#   scripts/test-all.sh [stage ...]     (default: every stage, in the order above)
# Environment: ISPTUNE_TEST_DIR (build and log directory, default build-test/
# at the top of the tree), ISPTUNE_JOBS (at most this many compilers, tests
# and runs at once; default one per core), ISPTUNE_FUZZ_SECONDS (default
# 60), ISPTUNE_STACK_LIMIT (bytes, default 8192).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"

out=${ISPTUNE_TEST_DIR:-$top/build-test}
logs=$out/logs
jobs=$isptune_jobs
fuzz_seconds=${ISPTUNE_FUZZ_SECONDS:-60}
stack_limit=${ISPTUNE_STACK_LIMIT:-8192}
all_stages=(native marker asan-ubsan tsan armel armel-board camera fuzz crash install stack size browser sensor2 shellcheck)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")

ensure_packages
mkdir -p "$logs"

# Every run starts by removing the builds it makes: a second run on the same
# folder waits for the first instead of pulling builds from under it.
exec 9>"$out/.lock"
if ! flock -n 9; then
    echo "another test run uses $out: waiting for it"
    flock 9
fi
# Builds of an earlier run are not trusted: each flag set is built afresh
# once in this run (its folder's .built says this run made it).
rm -f "$out"/*/.built "$out"/gtest/*/.built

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
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_GMOCK=ON >/dev/null
        cmake --build "$out/gtest/$kind-build" -j "$jobs" >/dev/null
        cmake --install "$out/gtest/$kind-build" >/dev/null
        touch "$prefix/.built"
    fi
    export "ISPTUNE_GTEST_PREFIX_$processor=$prefix"
}

# The flag sets: NAME -> the GoogleTest it needs and its cmake options.
# A new flag set is one more case here and the stages that run against it.
flag_set() {
    case $1 in
        native) gtest=native; options=() ;;
        asan-ubsan) gtest=native; options=("-DISPTUNE_SANITIZE=address,undefined") ;;
        tsan) gtest=native; options=(-DISPTUNE_SANITIZE=thread) ;;
        armel) gtest=armel; options=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" -DISPTUNE_BUILD_TOOLS=OFF) ;;
        # The second sensor's tuning file, natively: the library and its suite.
        *) echo "no flag set $1" >&2; return 2 ;;
    esac
}

# build_tree NAME: the flag set's build folder, configured and built once
# per run (the first stage that needs it pays for the build).
build_tree() {
    local name=$1 dir=$out/$1 gtest options
    [ -f "$dir/.built" ] && return 0
    flag_set "$name"
    with_gtest "$gtest"
    rm -rf "$dir"
    echo "build $name: cmake ${options[*]}"
    cmake -S "$top" -B "$dir" -G Ninja "${options[@]}"
    cmake --build "$dir" -j "$jobs"
    touch "$dir/.built"
}

# tuned_build DIR FILE: the build in DIR configured for the tuning file FILE
# and brought up to date.
tuned_build() {
    echo "build $(basename "$1") for $2"
    cmake -S "$top" -B "$1" -DISPTUNE_TUNING="$2" >/dev/null
    cmake --build "$1" -j "$jobs"
}

# The one test on the real clock (ten seconds of the thread's start-up)
# runs in the native and tsan stages; the other suite runs leave it out.
real_clock_cases='^TuningThreadRealTime\.'

# run_suite NAME [ctest options...]: the whole suite of a built flag set.
run_suite() {
    local dir=$out/$1
    shift
    ctest --test-dir "$dir" -j "$jobs" --timeout 600 --output-on-failure --no-tests=error "$@"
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
    build_tree native
    run_suite native
}

# The second sensor: the native build configured for tuning/low-light.toml
# (the configure writes the tables anew, and the build recompiles only what
# reads them), its suite run less the cases labelled shipped-values (they pin
# the shipped file's values) and the areas that the tables do not reach
# (boardprobe) or that compare libraries of the shipped file (the desk
# tools': sim, dump), then the build set back to the shipped file. It comes
# after the other stages that run against the native build. The real-clock
# case, which does not depend on the tuning, runs in the native stage only.
stage_sensor2() {
    local dir=$out/native
    build_tree native
    rm "$dir/.built"
    tuned_build "$dir" "$top/tuning/low-light.toml"
    run_suite native -LE 'shipped-values|area-(boardprobe|sim|dump)' -E "$real_clock_cases"
    tuned_build "$dir" "$top/tuning/default.toml"
    touch "$dir/.built"
}

# The native suite once more, in a mount namespace that stands in for the
# machine: its /tmp holds a marker /tmp/FramerateAdjust, which the tests (each
# in a /tmp of its own) must leave exactly as it was, and no test may skip for
# want of a private /tmp. The machine's own /tmp is never touched, so that
# test commands run side by side do not meet here either.
stage_marker() {
    build_tree native
    # shellcheck disable=SC2016  # the script is for the inner bash
    in_private_tmp bash -c '
        set -u
        . "$3/scripts/lib.sh"
        marker=/tmp/FramerateAdjust
        echo "the machine'"'"'s marker" >$marker
        before=$(file_identity $marker)
        status=0
        ctest --test-dir "$1" -j "$2" --output-on-failure --no-tests=error -E "$4" || status=$?
        after=$(file_identity $marker 2>/dev/null || echo gone)
        [ "$after" = "$before" ] || { echo "marker changed: $before -> $after"; status=1; }
        if grep -q "no private /tmp" "$1/Testing/Temporary/LastTest.log"; then
            echo "tests skipped for want of a private /tmp:"; grep -B3 "no private /tmp" "$1/Testing/Temporary/LastTest.log"
            status=1
        fi
        [ $status -eq 0 ] && echo "marker: unchanged after the suite, no test skipped"
        exit $status' marker "$out/native" "$jobs" "$top" "$real_clock_cases"
}

stage_asan-ubsan() {
    local reports=$out/asan-ubsan-reports status=0
    build_tree asan-ubsan
    rm -rf "$reports" && mkdir -p "$reports"
    ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
        run_suite asan-ubsan -E "$real_clock_cases" || status=$?
    no_reports "$reports"
    return $status
}

stage_tsan() {
    local reports=$out/tsan-reports status=0
    build_tree tsan
    rm -rf "$reports" && mkdir -p "$reports"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan" \
        run_suite tsan || status=$?
    no_reports "$reports"
    return $status
}

# On the target the library needs the C library and the platform's two
# libraries only.
stage_armel() {
    local dir=$out/armel
    build_tree armel
    run_suite armel -E "$real_clock_cases"
    needs_only "armel" arm-linux-gnueabi-readelf "$dir/isp/libisptune.so" libhisdk_sim.so libqxsys_sim.so
    needs_only "armel" arm-linux-gnueabi-readelf "$dir/tools/isptune-dump/isptune-dump" libhisdk_sim.so libqxsys_sim.so
    "$top/scripts/check-imports.sh" --nm arm-linux-gnueabi-nm \
        "$dir/isp/libisptune.so" "$dir/DeviceIdentify/boardprobe" "$dir/tools/isptune-dump/isptune-dump"
}

# The shipped build type (MinSizeRel) of boardprobe, native and armel: two
# builds of boardprobe and its ADC stand-in alone.
stage_armel-board() {
    ISPTUNE_JOBS=$jobs "$top/tests/boardprobe/board_on_cpu.sh" "$out/armel-board"
}

# The camera platform's builds against the substitutes laid out as an SDK
# tree: the suite runs once, in the native camera build (which has the tools,
# for the desk check of the armel field dump); the armel camera build is the
# library, boardprobe and isptune-dump, run under qemu-arm.
# camera-clang (the clang+lld camera build for ARMv5TE, whose library and
# boardprobe tests run under qemu-arm) is one more target of this stage.
stage_camera() {
    build_tree native
    with_gtest native
    with_gtest armel
    ISPTUNE_SKIP_CASES=$real_clock_cases ISPTUNE_CAMERA_TEST_DIR="$out/camera" \
        ISPTUNE_CAMERA_TARGETS="native armel" ISPTUNE_CAMERA_SUITE=native \
        ISPTUNE_CAMERA_DESK_SIM="$out/native/tools/isptune-sim/isptune-sim" "$top/scripts/camera-test.sh"
}

stage_fuzz() {
    rm -rf "$out/fuzz"
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS BOARDPROBE_FUZZ_BUILD="$out/fuzz" \
        "$top/tests/boardprobe/run_fuzz.sh" "$fuzz_seconds"
}

# The crash-point sweep runs the native build's program on the fake board,
# in a /tmp of its own, so that neither the machine's /tmp nor its /hisi is
# touched. Its runs mostly wait (stopped under strace, or for the
# disk), so it keeps four of them going per job.
stage_crash() {
    build_tree native
    in_private_tmp python3 "$top/tests/boardprobe/crash_sweep.py" --jobs "$((4 * jobs))" \
        "$out/native/DeviceIdentify/boardprobe" "$out/native/tests/boardprobe/libboardprobe_fakeboard.so"
}

# Installs from the native build (reconfigured for the two installs).
stage_install() {
    build_tree native
    ISPTUNE_INSTALL_BUILD="$out/native" ISPTUNE_INSTALL_TEST_DIR="$out/install" "$top/scripts/install-test.sh"
}

stage_stack() {
    ISPTUNE_STACK_BUILD="$out/stack" "$top/scripts/stack-report.sh" --limit "$stack_limit"
}

stage_size() {
    ISPTUNE_SIZE_BUILD="$out/size" "$top/scripts/size-check.sh"
}

# The main job (on the native build's isptune-sim and changed-table library)
# and compare run the tuning thread, which works on the fixed marker
# /tmp/FramerateAdjust: they get a /tmp of their own, as the suites do.
stage_browser() {
    build_tree native
    ISPTUNE_MAIN_JOB_BUILD="$out/native" in_private_tmp "$top/tests/sim/browser-test.sh" "$out/browser"
}

# Every shell script of the tree, and the scripts each sources.
stage_shellcheck() {
    local scripts
    mapfile -t scripts < <(find scripts tests bench -name '*.sh' -type f | sort; echo .ci/run)
    shellcheck -x "${scripts[@]}"
    echo "shellcheck: ${#scripts[@]} scripts clean"
}

for stage in "${stages[@]}"; do
    if ! declare -F "stage_$stage" >/dev/null; then
        echo "unknown stage: $stage (stages: ${all_stages[*]})" >&2
        exit 2
    fi
done

# run_stage STAGE: runs it in a process of its own, with errexit (a command
# that fails ends the stage), its output in its log; leaves its exit status,
# wall seconds and CPU seconds (user and system of all its processes) in
# logs/STAGE.result. Started in the background and waited for, so that
# errexit holds inside (it would not in a tested subshell).
run_stage() {
    local stage=$1 started status=0
    started=$(date +%s)
    (
        set -euo pipefail
        trap 'times >"$logs/$stage.times"' EXIT
        "stage_$stage"
    ) >"$logs/$stage.log" 2>&1 </dev/null &
    wait $! || status=$?
    # The children's line of `times`: user and system, as 1m2.345s.
    local cpu
    cpu=$(sed -n 2p "$logs/$stage.times" 2>/dev/null |
        awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t + 0.5 }')
    echo "$status $(($(date +%s) - started)) ${cpu:-0}" >"$logs/$stage.result"
}

# The fuzz stage is mostly a fixed-time run on one core: it starts first, in
# the background, and is waited for in its place in the order (its wall
# time is that of its own run).
fuzz_pid=
if [ ${#stages[@]} -gt 1 ] && printf '%s\n' "${stages[@]}" | grep -qx fuzz; then
    rm -f "$logs/fuzz.result"
    run_stage fuzz &
    fuzz_pid=$!
fi

declare -a summary
failed=0
total_cpu=0
run_started=$(date +%s)
for stage in "${stages[@]}"; do
    log=$logs/$stage.log
    echo "== $stage (log: $log)"
    if [ "$stage" = fuzz ] && [ -n "$fuzz_pid" ]; then
        wait "$fuzz_pid" || true
    else
        run_stage "$stage"
    fi
    status=1 took=0 cpu=0
    [ -f "$logs/$stage.result" ] && read -r status took cpu <"$logs/$stage.result"
    total_cpu=$((total_cpu + cpu))
    if [ "$status" -eq 0 ]; then
        verdict=PASS
    else
        verdict=FAIL
        failed=$((failed + 1))
        echo "---- last lines of $log"
        tail -n 60 "$log"
        echo "----"
    fi
    # The closing lines of the stage's test runner, when it has one.
    detail=$(grep -E '^[0-9]+% tests passed|^run_fuzz.sh: no crash|^install-test: |^stack-report: |^camera-test: PASS|^marker: |^size: |^browser_check: [0-9]|^armel boardprobe: |^crash points: |^shellcheck: ' "$log" | tail -n 1 || true)
    line=$(printf '%-11s %s %5ds %5ds cpu  %s' "$stage" "$verdict" "$took" "$cpu" "$detail")
    summary+=("$line")
    echo "$line"
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "stages: $((${#stages[@]} - failed)) passed, $failed failed ($(($(date +%s) - run_started))s wall, ${total_cpu}s cpu in the stages)"
[ "$failed" -eq 0 ]

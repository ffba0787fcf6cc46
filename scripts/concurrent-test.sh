#!/usr/bin/env bash
# Test commands started together on one machine, beside a marker
# /tmp/FramerateAdjust of the machine's: every run must pass, and the marker
# must come out exactly as it was (same inode, size, times and contents).
#
#   scripts/concurrent-test.sh [--machine-tmp] [STAGE ...]   (default stages: native native tsan)
#
# Each STAGE is one `scripts/test-all.sh STAGE` of its own, with its own
# ISPTUNE_TEST_DIR under ISPTUNE_CONCURRENT_DIR (default build-concurrent/ at
# the top of the tree), all started at once.
#
# By default the runs share a /tmp that stands in for the machine's: the
# script moves into a mount namespace with a fresh tmpfs on /tmp first, so
# that other programs on the machine (another checkout's test run, say) can
# neither disturb the check nor be disturbed by it. With --machine-tmp it
# works on the machine's own marker path, on purpose: an existing marker is
# only read; when there is none, it creates one with contents of its own for
# the run and removes it afterwards (if it is still the one it made).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
base=${ISPTUNE_CONCURRENT_DIR:-$top/build-concurrent}
if [ "${1:-}" = --machine-tmp ]; then
    shift
elif [ -z "${ISPTUNE_CONCURRENT_STAND_IN:-}" ]; then
    case "$top/ $base/" in
        /tmp/*) echo "the tree and ISPTUNE_CONCURRENT_DIR must be outside /tmp (or use --machine-tmp)" >&2; exit 2 ;;
    esac
    export ISPTUNE_CONCURRENT_STAND_IN=1
    echo "a /tmp standing in for the machine's"
    in_private_tmp "$0" "$@"
    exit
fi

marker=/tmp/FramerateAdjust
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(native native tsan)

mkdir -p "$base"
made=
if [ ! -e "$marker" ]; then
    printf 'marker of scripts/concurrent-test.sh, pid %s\n' $$ >"$marker" || exit 1
    made=$(stat -c %i "$marker")
    echo "made a marker for the run: $marker"
else
    echo "the machine has a marker: $marker (only read)"
fi
before=$(file_identity "$marker")

pids=()
for i in "${!stages[@]}"; do
    run=$base/run-$i-${stages[i]}
    rm -rf "$run"
    ISPTUNE_TEST_DIR=$run "$top/scripts/test-all.sh" "${stages[i]}" >"$run.log" 2>&1 &
    pids+=($!)
    echo "started: ISPTUNE_TEST_DIR=$run scripts/test-all.sh ${stages[i]} (log: $run.log)"
done

failed=0
for i in "${!stages[@]}"; do
    if wait "${pids[i]}"; then verdict=PASS; else verdict=FAIL; failed=$((failed + 1)); fi
    echo "run $i: $verdict: $(grep -E "^${stages[i]} +(PASS|FAIL)" "$base/run-$i-${stages[i]}.log" | tail -n 1)"
done

after=$(file_identity "$marker" 2>/dev/null || echo "gone")
if [ "$after" = "$before" ]; then
    echo "marker unchanged: $(head -n 1 <<<"$after")"
else
    echo "marker changed:"
    echo "  before: $before"
    echo "  after:  $after"
    failed=$((failed + 1))
fi
[ -n "$made" ] && [ "$(stat -c %i "$marker" 2>/dev/null)" = "$made" ] && rm -f "$marker"

echo "concurrent-test: ${#stages[@]} runs at once, $failed failure(s)"
[ "$failed" -eq 0 ]

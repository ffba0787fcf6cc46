#!/usr/bin/env bash
# Instructions of one picture of isptune-sim's picture model under callgrind
# (repeatable on a noisy machine): per stage and in all, per pixel, and as a
# ratio to a plain copy of the raw frame.
#
#   bench/picture_cost.sh       (build folder: ISPTUNE_BENCH_BUILD, default build-bench/picture)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
dir=${ISPTUNE_BENCH_BUILD:-$top/build-bench}/picture
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISPTUNE_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target isptune_picture_callgrind >/dev/null
out=$dir/callgrind
rm -rf "$out" && mkdir -p "$out"
pixels=$(valgrind --tool=callgrind --vgdb=no --collect-atstart=yes --callgrind-out-file="$out/picture.out" \
    "$dir/bench/isptune_picture_callgrind" 2>"$out/valgrind.log" | sed -n 's/^pixels //p') || {
    cat "$out/valgrind.log"
    exit 1
}
python3 - "$out" "$pixels" <<'REPORT'
import glob, re, sys
out, pixels = sys.argv[1], int(sys.argv[2])
stages = []
for path in sorted(glob.glob(out + "/picture.out.*"), key=lambda p: int(p.rsplit(".", 1)[1])):
    text = open(path).read()
    trigger = re.search(r"^desc: Trigger: Client Request: (.*)$", text, re.M)
    total = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
    if trigger and total:
        stages.append((trigger.group(1), int(total.group(1))))
copy = dict(stages)["frame copy"]
picture = sum(n for name, n in stages if name != "frame copy" and "once per light" not in name)
print("| stage | instructions | per pixel | x a plain copy of the frame |")
print("|---|---:|---:|---:|")
for name, n in stages + [("one picture (raw frames, ISP model, figures, PNG)", picture)]:
    print("| %s | %d | %.0f | %.0f |" % (name, n, n / pixels, n / copy))
REPORT

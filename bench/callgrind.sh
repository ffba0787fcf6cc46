#!/usr/bin/env bash
# Instruction counts of the measured operations under callgrind (repeatable
# on a noisy machine), each split into the library's own instructions (code
# of libisptune.so) and the total (with the substitute SDK, the substitute
# system library, the virtual clock, libc and libm), and the stripped size of
# libisptune.so for the armel target.
#
#   bench/callgrind.sh
# Environment: ISPTUNE_BENCH_BUILD (build directory, default build-bench/),
# ISPTUNE_BENCH_BUILD_TYPE (default Release).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
dir=${ISPTUNE_BENCH_BUILD:-$top/build-bench}
build_type=${ISPTUNE_BENCH_BUILD_TYPE:-Release}
jobs=$(nproc)
common=(-G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_TOOLS=OFF)

cmake -S "$top" -B "$dir/native" "${common[@]}" >/dev/null
cmake --build "$dir/native" -j "$jobs" --target isptune_callgrind >/dev/null
cmake -S "$top" -B "$dir/armel" "${common[@]}" -DISPTUNE_BUILD_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" >/dev/null
cmake --build "$dir/armel" -j "$jobs" --target isptune >/dev/null

out=$dir/callgrind
rm -rf "$out" && mkdir -p "$out"
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
    "$dir/native/bench/isptune_callgrind" 2>"$out/valgrind.log" || {
    cat "$out/valgrind.log"
    exit 1
}
grep -h '^interpolation:' "$out/valgrind.log" || true

stripped=$dir/libisptune.so.stripped
arm-linux-gnueabi-strip -o "$stripped" "$dir/armel/isp/libisptune.so"

python3 - "$out" "$stripped" "$build_type" <<'EOF'
import glob
import os
import re
import subprocess
import sys

out, stripped, build_type = sys.argv[1:4]

def parse(path):
    """Scenario name, operation count, instructions of libisptune.so and in total."""
    names = {'ob': {}, 'fn': {}}
    desc, total, own, in_call = '', 0, 0, False
    current_ob = ''
    for line in open(path):
        line = line.rstrip('\n')
        if line.startswith('desc: Trigger: Client Request: '):
            desc = line.split(': ', 3)[3]
        elif line.startswith('ob='):
            m = re.match(r'ob=\((\d+)\)(?: (.*))?', line)
            if m:
                if m.group(2) is not None:
                    names['ob'][m.group(1)] = m.group(2)
                current_ob = names['ob'].get(m.group(1), '')
            else:
                current_ob = line[3:]
        elif line.startswith('cob=') and re.match(r'cob=\((\d+)\) (.*)', line):
            m = re.match(r'cob=\((\d+)\) (.*)', line)
            names['ob'][m.group(1)] = m.group(2)
        elif line.startswith('calls='):
            in_call = True  # the next cost line is the call's inclusive cost
        elif line and (line[0].isdigit() or line[0] in '+-*'):
            parts = line.split()
            if len(parts) < 2:
                continue
            if in_call:
                in_call = False
                continue
            cost = int(parts[1])
            total += cost
            if 'libisptune' in os.path.basename(current_ob):
                own += cost
    m = re.match(r'(.*) x(\d+)$', desc)
    return (m.group(1), int(m.group(2)), own, total) if m else None

rows = {}
for path in sorted(glob.glob(os.path.join(out, 'callgrind.out*'))):
    r = parse(path)
    if r:
        rows[r[0]] = r

print(f'instructions per operation (callgrind, {build_type}, x86-64 host; own = code of libisptune.so, '
      'total = everything, the substitutes, the virtual clock and libc included)')
print(f'{"scenario":<30} {"count":>7} {"own":>9} {"total":>9}')
for name in ['interpolate-integer', 'interpolate-literal', 'unchanged-pass', 'colour-refresh',
             'colour-refresh-gamma-switch', 'night-refresh', 'night-refresh-gamma-switch',
             'colour-entry', 'night-entry']:
    if name not in rows:
        print(f'{name:<30} (no dump)')
        continue
    _, count, own, total = rows[name]
    # The interpolation is inline code of its callers: only its total counts.
    own_text = '-' if name.startswith('interpolate') else f'{own / count:.1f}'
    print(f'{name:<30} {count:>7} {own_text:>9} {total / count:>9.1f}')
if 'interpolate-integer' in rows and 'interpolate-literal' in rows:
    ratio = rows['interpolate-literal'][3] / rows['interpolate-integer'][3]
    print(f'interpolation: literal double form / integer form = {ratio:.1f}x instructions (both forms identical)')

size = subprocess.run(['arm-linux-gnueabi-size', '-A', stripped], capture_output=True, text=True, check=True).stdout
sections = {}
for line in size.splitlines():
    parts = line.split()
    if len(parts) >= 2 and parts[0].startswith('.') and parts[1].isdigit():
        sections[parts[0]] = int(parts[1])
text = sections.get('.text', 0)
rodata = sections.get('.rodata', 0)
data = sum(v for k, v in sections.items() if k in ('.data', '.data.rel.ro', '.init_array', '.fini_array', '.got'))
bss = sections.get('.bss', 0)
print(f'armel libisptune.so ({build_type}, stripped): {os.path.getsize(stripped)} bytes file; '
      f'.text {text}, .rodata {rodata}, data {data} (.data, .data.rel.ro, .got), .bss {bss}')
EOF

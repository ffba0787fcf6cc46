#!/usr/bin/env bash
# Stack report of libisptune.so: for every exported operation, its own frame
# and the deepest chain of the library's own functions below it, from the
# compiler's per-function stack usage (-fstack-usage) and call graph
# (-fcallgraph-info). Calls leaving the library (libc, the SDK, the system
# library) are shown as leaves; their stack is theirs.
#
#   scripts/stack-report.sh [--target armel|native] [--build-type T] [--limit BYTES]
#
# --target      armel (default: the camera's CPU, cross-compiled) or native
# --build-type  CMake build type of the measured build (default Release)
# --limit       fail when an operation's deepest chain needs more than BYTES
# Environment: ISPTUNE_STACK_BUILD (build directory, default build-stack/).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
target=armel
build_type=Release
limit=0
while [ $# -gt 0 ]; do
    case $1 in
        --target) target=$2; shift 2 ;;
        --build-type) build_type=$2; shift 2 ;;
        --limit) limit=$2; shift 2 ;;
        *) echo "usage: $0 [--target armel|native] [--build-type T] [--limit BYTES]" >&2; exit 2 ;;
    esac
done

dir=${ISPTUNE_STACK_BUILD:-$top/build-stack}/$target
options=(-DCMAKE_BUILD_TYPE="$build_type" -DISPTUNE_STACK_USAGE=ON
    -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF -DISPTUNE_BUILD_TOOLS=OFF)
nm="nm"
if [ "$target" = armel ]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake")
    nm=arm-linux-gnueabi-nm
fi
rm -rf "$dir"
cmake -S "$top" -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" -j "${ISPTUNE_JOBS:-$(nproc)}" --target isptune >/dev/null

"$nm" -D --defined-only "$dir/isp/libisptune.so" | awk '$2 == "T" { print $3 }' >"$dir/exported.txt"
find "$dir/isp" -name '*.ci' >"$dir/graphs.txt"

python3 - "$dir/exported.txt" "$dir/graphs.txt" "$target" "$build_type" "$limit" <<'EOF'
import re
import sys

exported_file, graphs_file, target, build_type, limit = sys.argv[1:6]
limit = int(limit)
exported = [l.strip() for l in open(exported_file) if l.strip()]

node_re = re.compile(r'node: \{ title: "([^"]+)" label: "((?:[^"\\]|\\.)*)"')
edge_re = re.compile(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"')
usage_re = re.compile(r'\\n(\d+) bytes \((static|dynamic|dynamic,bounded|bounded)\)')

# Functions defined in the library: (graph, title) -> frame, kind, name.
frames = {}
edges = {}
by_title = {}
for path in open(graphs_file).read().split():
    text = open(path).read()
    for title, label in node_re.findall(text):
        m = usage_re.search(label)
        if not m:
            continue  # a declaration: defined elsewhere or outside the library
        key = (path, title)
        frames[key] = (int(m.group(1)), m.group(2), label.split('\\n')[0])
        by_title.setdefault(title, []).append(key)
    for source, dest in edge_re.findall(text):
        edges.setdefault((path, source), []).append(dest)

def resolve(graph, title):
    if (graph, title) in frames:
        return (graph, title)
    candidates = by_title.get(title, [])
    return candidates[0] if len(candidates) == 1 else None

# Calls through a function pointer (the refreshes' and entries' step lists)
# may reach any function of the library that is never called directly and
# is not exported: those are the ones whose address is taken. Counting the
# deepest of them is an upper bound.
called = set()
for (graph, source), dests in edges.items():
    for dest in dests:
        callee = resolve(graph, dest)
        if callee is not None:
            called.add(callee)
exported_set = set(exported)
indirect_targets = [k for k in frames if k not in called and k[1] not in exported_set]

memo = {}
def deepest(key, active=()):
    """Bytes of the deepest chain from key, and the chain."""
    if key in memo:
        return memo[key]
    if key in active:
        return (float('inf'), [frames[key][2] + ' (recursion)'])
    own, kind, name = frames[key]
    best, chain = 0, []
    for dest in edges.get(key, []):
        callees = indirect_targets if dest == '__indirect_call' else [resolve(key[0], dest)]
        for callee in callees:
            if callee is None or callee == key or callee in active:
                continue
            depth, sub = deepest(callee, active + (key,))
            if depth > best:
                best, chain = depth, (['*'] if dest == '__indirect_call' else []) + sub
    result = (own + best, [f'{name} {own}{"" if kind == "static" else " " + kind}'] + chain)
    memo[key] = result
    return result

rows = []
for name in exported:
    key = resolve(None, name)
    if key is None:
        rows.append((name, None, None, ['(no stack information)']))
        continue
    depth, chain = deepest(key)
    rows.append((name, frames[key][0], depth, chain))

print(f'stack of the exported operations of libisptune.so ({target}, {build_type}), bytes')
print(f'{"operation":<28} {"own":>6} {"deepest":>8}  deepest chain of the library\'s functions')
print('(a call through a function pointer counts the deepest function that is only reached that way)')
worst = 0
for name, own, depth, chain in sorted(rows, key=lambda r: -(r[2] or 0)):
    steps = []
    for c in chain[:8]:
        steps.append('(via pointer)' if c == '*' else c.split('(')[0].split(' ')[-1] + ':' + c.rsplit(' ', 1)[-1])
    print(f'{name:<28} {own if own is not None else "?":>6} {depth if depth is not None else "?":>8}  '
          + ' > '.join(steps))
    if depth is not None:
        worst = max(worst, depth)
over = [r for r in rows if limit and r[2] is not None and r[2] > limit]
verdict = f'largest {worst} bytes' + (f', limit {limit}' if limit else '')
if over:
    print(f'stack-report: FAIL: {len(over)} operations above {limit} bytes ({verdict})')
    sys.exit(1)
print(f'stack-report: {len(rows)} operations, {verdict}')
EOF

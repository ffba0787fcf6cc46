#!/usr/bin/env bash
# Lists every symbol that each given ELF file (libisptune.so, boardprobe)
# imports and fails on any name outside the allow-list cmake/imports.allow:
# the camera's media SDK and system library, a short list of C and POSIX
# functions, and the toolchain's weak start-file references.
#
#   scripts/check-imports.sh [--nm NM] FILE...
# NM defaults to nm; give the cross tool (arm-linux-gnueabi-nm) for target files.
set -euo pipefail
export LC_ALL=C

top=$(cd "$(dirname "$0")/.." && pwd)
allow_file=$top/cmake/imports.allow
nm=nm
if [ "${1:-}" = --nm ]; then
    nm=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--nm NM] FILE..." >&2; exit 2; }

# The allowed names: every line that is neither a comment, a section nor empty.
allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^\[.*\]$/d' -e '/^$/d' "$allow_file" | sort -u)

status=0
for file in "$@"; do
    # Undefined dynamic symbols, without their version suffix (memcpy@GLIBC_2.4).
    imports=$("$nm" -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
    outside=$(comm -23 <(echo "$imports") <(echo "$allowed"))
    count=$(echo "$imports" | grep -c .)
    echo "check-imports: $(basename "$file") imports $count symbols: $(echo $imports)"
    if [ -n "$outside" ]; then
        echo "check-imports: $(basename "$file") imports what cmake/imports.allow does not list: $(echo $outside)"
        status=1
    fi
done
[ $status -eq 0 ] && echo "check-imports: PASS ($# files, every import on the allow-list)"
exit $status

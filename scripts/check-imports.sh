#!/usr/bin/env bash
# Lists every symbol that each given ELF file (libisptune.so, boardprobe)
# imports and fails on any name outside the allow-list cmake/imports.allow:
# the camera's media SDK and system library, a short list of C and POSIX
# functions, and the toolchain's weak start-file references.
#
#   scripts/check-imports.sh [--nm NM] [--archive A]... FILE...
# NM defaults to nm; give the cross tool (arm-linux-gnueabi-nm) for target files.
# --archive names a static SDK archive linked into the files: what its own
# members import (and do not define) is the archive's business, listed but
# not judged; the library's own imports still must be on the allow-list.
set -euo pipefail
export LC_ALL=C

top=$(cd "$(dirname "$0")/.." && pwd)
allow_file=$top/cmake/imports.allow
nm="nm"
archives=()
while [ $# -gt 0 ]; do
    case $1 in
        --nm) nm=$2; shift 2 ;;
        --archive) archives+=("$2"); shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--nm NM] [--archive A]... FILE..." >&2; exit 2; }

# The allowed names: every line that is neither a comment, a section nor empty.
allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^\[.*\]$/d' -e '/^$/d' "$allow_file" | sort -u)

# What the archives' members import from outside the archives.
archive_imports=
if [ ${#archives[@]} -gt 0 ]; then
    archive_imports=$(comm -23 <("$nm" --undefined-only "${archives[@]}" 2>/dev/null | awk 'NF >= 2 {print $NF}' | sort -u) \
        <("$nm" --defined-only "${archives[@]}" 2>/dev/null | awk 'NF >= 3 {print $NF}' | sort -u))
fi

status=0
for file in "$@"; do
    # Undefined dynamic symbols, without their version suffix (memcpy@GLIBC_2.4).
    imports=$("$nm" -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
    outside=$(comm -23 <(echo "$imports") <(echo "$allowed"))
    if [ -n "$archive_imports" ]; then
        theirs=$(comm -12 <(echo "$outside") <(echo "$archive_imports"))
        [ -z "$theirs" ] || echo "check-imports: $(basename "$file") imports for its SDK archive, not judged: $(xargs <<<"$theirs")"
        outside=$(comm -23 <(echo "$outside") <(echo "$archive_imports"))
    fi
    count=$(echo "$imports" | grep -c . || true)
    echo "check-imports: $(basename "$file") imports $count symbols: $(xargs <<<"$imports")"
    if [ -n "$outside" ]; then
        echo "check-imports: $(basename "$file") imports what cmake/imports.allow does not list: $(xargs <<<"$outside")"
        status=1
    fi
done
[ $status -eq 0 ] && echo "check-imports: PASS ($# files, every import on the allow-list)"
exit $status

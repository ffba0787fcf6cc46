#!/usr/bin/env bash
# The exported tuning tables of a built libisptune.so, one line each: symbol,
# size, section and the bytes' SHA-256, then the whole .rodata section's.
# Two builds whose lines are equal export the same tables, byte for byte:
#
#   diff <(scripts/table-bytes.sh A/libisptune.so) <(scripts/table-bytes.sh B/libisptune.so)
#
# Environment: ISPTUNE_BINUTILS_PREFIX (e.g. arm-linux-gnueabi- for an armel
# library).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 LIBRARY" >&2; exit 2; }
lib=$1
p=${ISPTUNE_BINUTILS_PREFIX:-}
[ -f "$lib" ] || { echo "table-bytes: no such file: $lib" >&2; exit 2; }
# Section headers: index -> name, address, file offset, type.
"${p}readelf" -SW "$lib" | sed -n 's/^ *\[ *\([0-9]*\)\] \([^ ]*\) *\([A-Z_]*\) *\([0-9a-f]*\) \([0-9a-f]*\) .*/\1 \2 \4 \5 \3/p' >"${TMPDIR:-/tmp}/table-bytes.$$"
trap 'rm -f "${TMPDIR:-/tmp}/table-bytes.$$"' EXIT
"${p}readelf" -sW --dyn-syms "$lib" | awk '$4 == "OBJECT" && $5 == "GLOBAL" && $7 != "UND" { print $8, $2, $3, $7 }' |
    sort -u | while read -r name value size ndx; do
        read -r _ section addr offset type < <(awk -v n="$ndx" '$1 == n' "${TMPDIR:-/tmp}/table-bytes.$$")
        # A zero-filled section (.bss) has no bytes in the file to hash.
        if [ "$type" = NOBITS ]; then
            sum=zero-filled
        else
            start=$(( 0x$offset + 0x$value - 0x$addr ))
            sum=$(dd if="$lib" bs=1 skip="$start" count="$size" 2>/dev/null | sha256sum | cut -c1-16)
        fi
        echo "$name $size $section $sum"
    done
"${p}objcopy" -O binary --only-section=.rodata "$lib" /dev/stdout | sha256sum | sed 's/^\(.\{16\}\).*/.rodata \1/'

#!/usr/bin/env bash
# Size of libisptune.so as the camera gets it: built for armel at -Os
# (MinSizeRel), stripped. Prints the sections, then one line
#
#   size: stripped armel libisptune.so at -Os: N bytes (budget 65536: met; aim 57344: met)
#
# and fails when N is above the budget; the aim (56 KiB) is reported only.
#
#   scripts/size-check.sh [LIBRARY]
#
# With LIBRARY (an armel MinSizeRel libisptune.so) that file is measured;
# without, the library is built from scratch first.
# Environment: ISPTUNE_SIZE_BUILD (build directory, default build-size/),
# ISPTUNE_SIZE_BUDGET (bytes, default 65536), ISPTUNE_SIZE_AIM (bytes,
# default 57344).
#
# The file grows in whole 4 KiB pages: the linker aligns the end of the
# RELRO region (relocated read-only data) to a page, padding the file in
# front of it. What counts is therefore the code and read-only data plus the
# RELRO region ("image" below): the line after the sections says how far it
# is from the next page and how much it may grow within the budget.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
dir=${ISPTUNE_SIZE_BUILD:-$top/build-size}
budget=${ISPTUNE_SIZE_BUDGET:-65536}
aim=${ISPTUNE_SIZE_AIM:-57344}
page=4096

if [ $# -gt 1 ]; then
    echo "usage: $0 [LIBRARY]" >&2
    exit 2
fi
if [ $# -eq 1 ]; then
    library=$1
    [ -f "$library" ] || { echo "size-check: no such file: $library" >&2; exit 2; }
else
    ensure_packages cmake ninja-build g++-arm-linux-gnueabi qemu-user
    # No build-tree RUNPATH: the figure is the same wherever the tree is
    # checked out, and the installed library carries no build path either.
    rm -rf "$dir"
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_SKIP_BUILD_RPATH=ON \
        -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_TOOLS=OFF -DISPTUNE_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$isptune_jobs" --target isptune >/dev/null
    library=$dir/isp/libisptune.so
fi

mkdir -p "$dir"
stripped=$dir/libisptune.so.stripped
arm-linux-gnueabi-strip -o "$stripped" "$library"
arm-linux-gnueabi-size -A "$stripped"

# Code and read-only data (the first, executable load segment) and the RELRO
# region, from the program headers.
read -r text relro < <(arm-linux-gnueabi-readelf -lW "$stripped" | awk '
    $1 == "LOAD" && $7 == "R" && $8 == "E" { text = $5 }
    $1 == "GNU_RELRO" { relro = $6 }
    END { print text, relro }')
[ -n "$text" ] || { echo "size-check: $library has no executable load segment" >&2; exit 1; }
[ -n "$relro" ] || { echo "size-check: $library has no RELRO segment" >&2; exit 1; }
image=$((text + relro))
bytes=$(stat -c %s "$stripped")
# What follows the image in the file (the rest of the data, section headers)
# moves with it; the image may grow to the last whole page that keeps the
# file within the budget.
tail=$((bytes - (image + page - 1) / page * page))
room=$(((budget - tail) / page * page - image))
echo "image (code, read-only data and RELRO): $image bytes, $(((page - image % page) % page)) to the next page, $room before the budget"
verdict() {
    if [ "$bytes" -le "$1" ]; then echo "met, $(($1 - bytes)) to spare"; else echo "missed by $((bytes - $1))"; fi
}
echo "size: stripped armel libisptune.so at -Os: $bytes bytes (budget $budget: $(verdict "$budget"); aim $aim: $(verdict "$aim"))"
if [ "$bytes" -gt "$budget" ]; then
    echo "size-check: $((bytes - budget)) bytes over the budget"
    exit 1
fi

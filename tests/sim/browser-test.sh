#!/usr/bin/env bash
# The report pages in a real browser. Runs the main job (its out/ in the
# given folder), writes a compare page against the library built with one
# changed table entry, renders every SVG with librsvg, and opens every page
# in headless Chromium (tests/sim/browser_check.py): a console error, a
# missing plot or a page wider than a laptop screen fails. The checker is
# first shown a broken page, which it must refuse.
#
#   tests/sim/browser-test.sh FOLDER      (made afresh)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:?usage: browser-test.sh FOLDER}
rm -rf "$dir"
mkdir -p "$dir/broken"
check="python3 $top/tests/sim/browser_check.py"

cat >"$dir/broken/page.html" <<'PAGE'
<!DOCTYPE html><html><head><title>broken</title></head>
<body><div style="width:2000px">too wide</div><img src="missing.svg" alt=""><script>no_such_function();</script></body></html>
PAGE
if $check "$dir/broken/page.html"; then
  echo "browser-test: the checker passed a broken page" >&2
  exit 1
fi

ISPTUNE_BUILD_DIR=$dir/main-job ISPTUNE_OUT_DIR=$dir/out "$top/scripts/main-job.sh" >"$dir/main-job.log"
echo "browser-test: main job done (log $dir/main-job.log)"

cmake -S "$top" -B "$dir/build" -G Ninja -DISPTUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir/build" --target isptune-sim isptune_changed_drc
status=0
"$dir/build/tools/isptune-sim/isptune-sim" compare "$top/tools/isptune-sim/scenes/dusk-to-night.scene" \
  --baseline "$dir/build/isp/libisptune.so" --candidate "$dir/build/tests/sim/isptune_changed_drc/libisptune.so" \
  --svg "$dir/out/compare.svg" --html "$dir/out/compare.html" >"$dir/out/compare.txt" || status=$?
if [ "$status" -ne 1 ]; then
  echo "browser-test: compare with the changed table exited $status, not 1" >&2
  exit 1
fi

for svg in "$dir"/out/*.svg; do
  rsvg-convert -o "${svg%.svg}.png" "$svg"
done
echo "browser-test: every SVG renders with rsvg-convert"
$check "$dir"/out/*.html

#!/usr/bin/env bash
# The report pages in a real browser. Runs the main job (its out/ in the
# given folder: the index, the scenes' reports and the compare against the
# library built with one changed table entry), checks what the compare says
# about the change, renders every SVG with librsvg, and opens every page in
# headless Chromium (tests/sim/browser_check.py): a console error, a missing
# plot or a page wider than a laptop screen fails. The checker is first
# shown a broken page, which it must refuse.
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

# The main job's compare: the library against the build with the colour
# DRC strength of level 0 changed (10 -> 11). Its notes must name the entry,
# its level and gain, and what the scene reached.
for want in \
  "colour refresh level 0 (gain 1)        ISP_DRC_ATTR_S.stManual.u8Strength                   10         11       +1  reached" \
  "# the scene's reach: colour refreshes at levels 0-5 (gains 1-40); night refreshes at levels 2-5 (gains 6-62); mode entries: colour, night" \
  "00:10.000  refresh           colour    1  0  ISP_DRC_ATTR_S             stManual.u8Strength                    10         11      +1"; do
  if ! grep -qF -- "$want" "$dir/out/compare.txt"; then
    echo "browser-test: the main job's compare does not say: $want" >&2
    exit 1
  fi
done
size=$(stat -c %s "$dir/out/compare.html")
echo "browser-test: the compare names the changed entry, its level and the scene's reach; page $size bytes"
if [ "$size" -gt 256000 ]; then
  echo "browser-test: the compare page weighs $size bytes, more than 250 KB" >&2
  exit 1
fi

# The compare's pictures: at the differing write (00:10, day) the amplified
# difference shows the change and a figure moves; at 05:00 the night picture
# is noisier than the day's. The pages' <img> are checked below with the rest.
python3 - "$dir/out/pictures/compare/index.json" <<'CHECK' || exit 1
import json, sys
pictures = json.load(open(sys.argv[1]))["pictures"]
at = lambda time, build: next(p for p in pictures if p["time"] == time and p["build"] == build)
diff = at("00:10.000", "difference")
day_ref, day_cand = at("00:10.000", "reference")["figures"], at("00:10.000", "candidate")["figures"]
night = at("05:00.000", "candidate")
trouble = []
if diff["largest_difference"] == 0:
    trouble.append("the DRC change is not visible in the difference at 00:10")
if day_ref == day_cand:
    trouble.append("no figure moves with the DRC change at 00:10")
if night["mode"] != "night" or night["figures"]["luma_noise"] <= day_cand["luma_noise"]:
    trouble.append("the night picture at 05:00 is not noisier than the day's: %s" % night)
for t in trouble:
    print("browser-test: pictures: " + t, file=sys.stderr)
print("browser-test: compare pictures: difference up to %d levels at 00:10, noise %.2f by day and %.2f at night" % (
    diff["largest_difference"], day_cand["luma_noise"], night["figures"]["luma_noise"]))
sys.exit(1 if trouble else 0)
CHECK

for svg in "$dir"/out/*.svg; do
  rsvg-convert -o "${svg%.svg}.png" "$svg"
done
echo "browser-test: every SVG renders with rsvg-convert"
$check "$dir"/out/*.html

#!/usr/bin/env bash
# The library at work on a desk: builds isptune and isptune-sim from scratch
# and runs the example scenes. The dusk-to-night scene's timeline is printed;
# every scene's timeline, plot, final SDK state and report page go to out/,
# with the page of tuning curves, a compare of the library against a build
# with one changed table entry (out/compare.*), and out/index.html linking
# them all. The pictures of the test scene through the ISP model, one per
# refresh of each scene and the compare's at its differing writes and at
# 05:00 (night, gain 56), go to out/pictures/<scene>/ and out/pictures/compare/.
#
#   scripts/main-job.sh [SCENE ...]     default: the three example scenes
#
# Environment: ISPTUNE_BUILD_DIR (default build-main-job), ISPTUNE_OUT_DIR
# (default out), both relative to the repository; ISPTUNE_JOBS (at most this
# many compilers at once, default one per core); ISPTUNE_MAIN_JOB_BUILD, a
# configured desk build of this checkout whose isptune-sim and changed-table
# library are used (brought up to date) instead of a fresh Release build (the
# test command's native build).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ISPTUNE_MAIN_JOB_BUILD:-${ISPTUNE_BUILD_DIR:-$repo/build-main-job}}
jobs=${ISPTUNE_JOBS:-$(nproc)}
out=${ISPTUNE_OUT_DIR:-$repo/out}
scenes_dir=$repo/tools/isptune-sim/scenes

# Install only what is missing (Debian).
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
for pkg in libcli11-dev nlohmann-json3-dev argyll-ref libpng-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  echo "main-job: installing ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

if [ -z "${ISPTUNE_MAIN_JOB_BUILD:-}" ]; then
  rm -rf "$build"
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF >/dev/null
elif [ ! -f "$build/CMakeCache.txt" ]; then
  echo "main-job: ISPTUNE_MAIN_JOB_BUILD=$build is no configured build" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" --target isptune-sim isptune_changed_drc
sim=$build/tools/isptune-sim/isptune-sim

if (($#)); then
  scenes=("$@")
else
  scenes=("$scenes_dir/dusk-to-night.scene" "$scenes_dir/user-settings.scene" "$scenes_dir/fault-storm.scene")
fi

mkdir -p "$out/pictures"

# Every file lands whole or not at all: written beside its target, renamed
# in on success (isptune-sim does the same for its own outputs).
temporaries=()
trap 'rm -f "${temporaries[@]}"' EXIT
# into TARGET COMMAND...: COMMAND's standard output becomes TARGET.
into() {
  local target=$1 tmp
  shift
  tmp=$(mktemp "$target.XXXXXX")
  temporaries+=("$tmp")
  "$@" >"$tmp"
  chmod 0644 "$tmp"
  mv -f "$tmp" "$target"
}
html_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }

names=()
first=1
for scene in "${scenes[@]}"; do
  name=$(basename "$scene" .scene)
  outputs=(--svg "$out/$name.svg" --json "$out/$name.json" --html "$out/$name.html")
  into "$out/$name.txt" "$sim" --index-link index.html --pictures "$out/pictures/$name" run "$scene" "${outputs[@]}"
  if ((first)); then
    cat "$out/$name.txt"
    first=0
  fi
  names+=("$name")
  echo "main-job: $name: report $out/$name.html, timeline $out/$name.txt, plot $out/$name.svg, final state $out/$name.json"
done
into "$out/curves.txt" "$sim" curves --svg "$out/curves.svg"
echo "main-job: tuning curves of both modes: $out/curves.svg"

# The library against the build with the colour DRC strength of level 0
# changed (10 -> 11) on the dusk-to-night scene: compare exits 1, as diff
# does, when the builds differ, which they must.
compare_txt=$(mktemp "$out/compare.txt.XXXXXX")
temporaries+=("$compare_txt")
compare_status=0
"$sim" --index-link index.html --pictures "$out/pictures/compare" --at 5:00 \
  compare "$scenes_dir/dusk-to-night.scene" --reference "$build/isp/libisptune.so" \
  --candidate "$build/tools/isptune-sim/isptune_changed_drc/libisptune.so" \
  --reference-label "libisptune.so" --candidate-label "libisptune.so with colour DRC level 0 at 11" \
  --svg "$out/compare.svg" --html "$out/compare.html" >"$compare_txt" || compare_status=$?
if [ "$compare_status" -ne 1 ]; then
  echo "main-job: compare against the changed build exited $compare_status, not 1 (the builds differ)" >&2
  exit 1
fi
chmod 0644 "$compare_txt"
mv -f "$compare_txt" "$out/compare.txt"
echo "main-job: the library against a build with one changed table: $out/compare.html"

# out/index.html: one page linking everything above, with the plots.
# The glossary is the report pages' own, taken from the first one.
index_page() {
  local first_page=$out/${names[0]}.html
  cat <<'HEAD'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>isptune-sim: the library at work on a desk</title>
<link rel="icon" href="data:,">
<style>
body{font-family:sans-serif;font-size:14px;max-width:1180px;margin:0 auto;padding:0 16px 40px;color:#222}
img{display:block;max-width:100%;height:auto;border:1px solid #ddd;margin:8px 0}
pre{white-space:pre-wrap;overflow-wrap:anywhere;background:#fde2e2;color:#7b1010;padding:6px}
pre.notes{background:#f6f8fb;color:#222;font-size:12px}
HEAD
  grep -E '^\.legend' "$first_page"
  cat <<'HEAD'
</style>
</head>
<body>
<h1>isptune-sim: the library at work on a desk</h1>
HEAD
  sed -n '/^<details class="legend">/,/^<\/dl><\/details>$/p' "$first_page"
  local name failures
  for name in "${names[@]}"; do
    echo "<h2>$name</h2>"
    echo "<p><a href=\"$name.html\">report page</a> · <a href=\"$name.txt\">timeline</a> ·" \
      "<a href=\"$name.svg\">plot</a> · <a href=\"$name.json\">final state of every SDK record</a> ·" \
      "<a href=\"pictures/$name/index.json\">pictures and their figures</a></p>"
    echo "<img src=\"$name.svg\" alt=\"$name: fields over virtual time\">"
    failures=$(grep -E '^[0-9:.]+ +! ' "$out/$name.txt" || true)
    if [ -n "$failures" ]; then
      echo "<p>$(printf '%s\n' "$failures" | wc -l) trouble lines (failed SDK calls, the library's failure lines, failed refreshes):</p>"
      echo "<pre>$(printf '%s\n' "$failures" | html_escape)</pre>"
    fi
  done
  echo "<h2>compare: the library against a build with one changed table entry</h2>"
  echo "<p><a href=\"compare.html\">compare page</a> · <a href=\"compare.txt\">compare on the terminal</a> ·" \
    "<a href=\"compare.svg\">plot of both builds</a> · <a href=\"pictures/compare/index.json\">pictures of both builds" \
    "and their figures</a></p>"
  echo "<pre class=\"notes\">$(grep '^# ' "$out/compare.txt" | html_escape)</pre>"
  echo "<img src=\"compare.svg\" alt=\"both builds over virtual time, the differing writes marked\">"
  cat <<'TAIL'
<h2>Tuning curves</h2>
<p><a href="curves.svg">curves page</a> · <a href="curves.txt">the exported tables checked against the refreshes</a></p>
<img src="curves.svg" alt="every interpolated table of both modes, and the gamma curves">
</body>
</html>
TAIL
}
into "$out/index.html" index_page
echo "main-job: everything on one page: $out/index.html"

#!/usr/bin/env bash
# The library at work on a desk: builds isptune and isptune-sim from scratch
# and runs the example scenes. The dusk-to-night scene's timeline is printed
# and written with its plot and final SDK state to out/; the other scenes'
# timelines and plots go to out/ as well, with the page of tuning curves.
#
#   scripts/main-job.sh [SCENE ...]     default: the three example scenes
#
# Environment: ISPTUNE_BUILD_DIR (default build-main-job), ISPTUNE_OUT_DIR
# (default out), both relative to the repository.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ISPTUNE_BUILD_DIR:-$repo/build-main-job}
out=${ISPTUNE_OUT_DIR:-$repo/out}
scenes_dir=$repo/tools/isptune-sim/scenes

# Install only what is missing (Debian).
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
for pkg in libcli11-dev nlohmann-json3-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  echo "main-job: installing ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

rm -rf "$build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" isptune-sim
sim=$build/tools/isptune-sim/isptune-sim

if (($#)); then
  scenes=("$@")
else
  scenes=("$scenes_dir/dusk-to-night.scene" "$scenes_dir/user-settings.scene" "$scenes_dir/fault-storm.scene")
fi

mkdir -p "$out"
first=1
for scene in "${scenes[@]}"; do
  name=$(basename "$scene" .scene)
  if ((first)); then
    "$sim" run "$scene" --svg "$out/$name.svg" --json "$out/$name.json" | tee "$out/$name.txt"
    first=0
  else
    "$sim" run "$scene" --svg "$out/$name.svg" --json "$out/$name.json" >"$out/$name.txt"
  fi
  echo "main-job: $name: timeline $out/$name.txt, plot $out/$name.svg, final state $out/$name.json"
done
"$sim" curves --svg "$out/curves.svg" >"$out/curves.txt"
echo "main-job: tuning curves of both modes: $out/curves.svg"

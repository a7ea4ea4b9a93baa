#!/usr/bin/env bash
# track_figures.sh [build dir]: the default track's figures on this machine, from a plain
# build (scripts/build build/test): the content build time, the time from launching the game
# to its first frame of the track (best of five, the cache warm), the game's peak memory
# with the picture up, and the frames per second at 1024 x 768 with the load time of the
# track (track_view_bench, Google Benchmark).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
game=$build/apps/kestrun/kestrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

echo "== content build (kestrun-content, every unit)"
total=0
for unit in $("$build/tools/kestrun-content" units "$root/content"); do
  start=$(now)
  "$build/tools/kestrun-content" build "$root/content" "$unit" "$work/$unit.pak"
  t=$(ms "$start" "$(now)")
  total=$((total + t))
  echo "$unit: $t ms, $(stat -c %s "$work/$unit.pak") bytes"
done
echo "all: $total ms"

echo "== launch to the first frame of the track (kestrun --frames 1, best of 5)"
for track in Valley Arena; do
  best=
  for _ in 1 2 3 4 5; do
    start=$(now)
    "$game" --screenshot "$work/shot.tga" --frames 1 "$track" 2>/dev/null
    t=$(ms "$start" "$(now)")
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  echo "$track: $best ms (start, load, first frame, its screenshot and the exit)"
done

echo "== peak memory with the picture (kestrun --frames 60 Valley)"
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -f "%M" -o "$work/peak" "$game" --screenshot "$work/shot.tga" --frames 60 Valley 2>/dev/null
  echo "Valley: $(( $(cat "$work/peak") / 1024 )) MiB maximum resident"
else
  echo "(needs /usr/bin/time, Debian package time)"
fi

echo "== frames per second at 1024x768 and the track's load"
if [[ -x $build/game/shell/track_view_bench ]]; then
  "$build/game/shell/track_view_bench" --benchmark_min_time=2 2>/dev/null | grep -E '^(BM_|Benchmark|---)'
else
  echo "(build with -DKESTRUN_BENCH=ON for track_view_bench)"
fi

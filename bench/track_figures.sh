#!/usr/bin/env bash
# track_figures.sh [build dir]: the default track's figures on this machine, from a plain
# build (scripts/build build/test): the content build time, the time from launching the game
# to its first frame of the track (the whole run of kestrun --frames 1: start, load, first
# frame, its screenshot and the exit; best and median of five with the driver's shader cache
# warm, and of three with it empty, as on the first start after installing), the game's peak
# memory with the picture up, and the frames per second at 1024 x 768 with the load time of
# the track (track_view_bench, Google Benchmark: each frame waited for until the driver has
# made it). The machine's load is printed first: a loaded machine gives slower figures.
set -euo pipefail
source "$(dirname "$0")/figures_common.sh"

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

# launch TRACK RUNS [cold]: the times of RUNS whole runs of the game to its first frame of
# TRACK; cold: each run with an empty shader cache
launch() {
  local times=() cache=$MESA_SHADER_CACHE_DIR
  for ((run = 0; run < $2; ++run)); do
    if [[ ${3:-} == cold ]]; then
      cache=$work/cold-cache-$run
      rm -rf "$cache"
    fi
    local start=$(now)
    MESA_SHADER_CACHE_DIR=$cache "$game" --screenshot "$work/shot.tga" --frames 1 "$1" 2>/dev/null
    times+=("$(ms "$start" "$(now)")")
  done
  best_median "${times[@]}"
}

echo "== launch to the first frame of the track (kestrun --frames 1: start, load, first frame, its screenshot and the exit)"
for track in Valley Arena; do
  "$game" --screenshot "$work/shot.tga" --frames 1 "$track" 2>/dev/null # warms the shader cache
  echo "$track, shader cache warm: $(launch "$track" 5)"
done
for track in Valley Arena; do
  echo "$track, shader cache empty: $(launch "$track" 3 cold)"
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
  "$build/game/shell/track_view_bench" --benchmark_min_time=2 --benchmark_repetitions=3 2>/dev/null |
    grep -E '^(BM_|Benchmark|---)' | grep -vE '_(mean|stddev|cv) '
else
  echo "(build with -DKESTRUN_BENCH=ON for track_view_bench)"
fi

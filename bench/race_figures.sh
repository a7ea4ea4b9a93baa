#!/usr/bin/env bash
# race_figures.sh [build dir]: the race's figures on this machine, from a plain build with the
# benchmarks (scripts/build build/test): the time from launching the game to the first frame
# of its race (the whole run of kestrun --frames 1: start, load of the track and the six
# vehicles with their drivers, first frame, its screenshot and the exit; best and median of
# five with the driver's shader cache warm), the game's peak memory with the picture during a
# race of six (kestrun --frames 300), and race_world_bench (Google Benchmark): the headless
# race of six computer drivers over three laps of the valley in race seconds per wall second,
# a soak of 30 race minutes with the resident memory at its first and last minute, each frame
# of the race at 1024 x 768 drawn and waited for, uncapped, and a minute of the game's own
# loop at 30 Hz with the longest time between two frames. The machine's load comes first: a
# loaded machine gives slower figures.
set -euo pipefail
source "$(dirname "$0")/figures_common.sh"

echo "== launch to the first frame of the race (kestrun --frames 1, the buggy and five opponents)"
for track in Valley Arena; do
  "$game" --screenshot "$work/shot.tga" --frames 1 "$track" >/dev/null 2>&1 # warms the shader cache
  times=()
  for run in 1 2 3 4 5; do
    start=$(now)
    "$game" --screenshot "$work/shot.tga" --frames 1 "$track" >/dev/null 2>&1
    times+=("$(ms "$start" "$(now)")")
  done
  echo "$track, shader cache warm: $(best_median "${times[@]}")"
done

echo "== peak memory with the picture during a race of six (kestrun --frames 300 Valley)"
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -f "%M" -o "$work/peak" "$game" --screenshot "$work/shot.tga" --frames 300 Valley >/dev/null 2>&1
  echo "Valley: $(( $(cat "$work/peak") / 1024 )) MiB maximum resident"
else
  echo "(needs /usr/bin/time, Debian package time)"
fi

echo "== the race headless, the soak, and the frames at 1024x768 (race_world_bench)"
if [[ -x $build/game/shell/race_world_bench ]]; then
  "$build/game/shell/race_world_bench" 2>/dev/null | grep -E '^(BM_|Benchmark|---)'
else
  echo "(build with -DKESTRUN_BENCH=ON for race_world_bench)"
fi

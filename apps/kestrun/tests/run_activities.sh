#!/usr/bin/env bash
# Runs the real game headless through activities of the built-in tracks, each picked by its
# name in the track's activity list, and checks that each ends with its results.
#   run_activities.sh <kestrun> <track>:<activity> ...
set -uo pipefail
game=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"
for pick in "$@"; do
  track=${pick%%:*} activity=${pick#*:}
  log=$work/$track-$activity.log
  timeout 100 "$game" "$track" --activity "$activity" --ai-player --races 1 --laps 1 --opponents 1 \
    --time-lapse 30 --seed 5 >"$log" 2>&1
  code=$?
  if [[ $code != 0 ]] || ! grep -q "^Race 1 on $track" "$log" || ! grep -q "You" "$log"; then
    echo "FAIL: $activity on $track ended with $code"; cat "$log"; exit 1
  fi
  echo "ok: $activity on $track"; grep -A8 "^Race 1 on" "$log"
done

#!/usr/bin/env bash
# Runs the real game headless through activities of the built-in tracks, each picked by its
# name in the track's activity list, and checks that each ends with its results.
#   run_activities.sh <kestrun> <track>:<activity>[:<laps>] ...
# A ghost race must have raced a lap against the ghost of an earlier one, its playback every
# step as recorded.
set -uo pipefail
game=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"
for pick in "$@"; do
  IFS=: read -r track activity laps <<<"$pick"
  laps=${laps:-1}
  log=$work/$track-$activity.log
  # Each run on saves of its own: a ghost saved by another would race its first lap.
  export XDG_DATA_HOME=$work/share-$track-$activity
  timeout 100 "$game" "$track" --activity "$activity" --ai-player --races 1 --laps "$laps" --opponents 1 \
    --time-lapse 30 --seed 5 >"$log" 2>&1
  code=$?
  if [[ $code != 0 ]] || ! grep -q "^Race 1 on $track" "$log" || ! grep -q "You" "$log"; then
    echo "FAIL: $activity on $track ended with $code"; cat "$log"; exit 1
  fi
  if grep -q "ghost laps:" "$log"; then
    if ! grep -q "against the ghost of .* steps replayed, as recorded" "$log" || grep -q "NOT as recorded" "$log"
    then
      echo "FAIL: the ghost of $activity on $track did not race its recorded lap"; cat "$log"; exit 1
    fi
  fi
  echo "ok: $activity on $track"; grep -A12 "^Race 1 on" "$log"
done

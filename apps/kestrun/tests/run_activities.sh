#!/usr/bin/env bash
# Runs the real game headless through activities of the built-in tracks, each picked by its
# name in the track's activity list, and checks that each ends with its results.
#   run_activities.sh <kestrun> <track>:<activity>[:<laps>[:<vehicle>]] ...
# A ghost race must have raced a lap against the ghost of an earlier one, its playback every
# step as recorded. A competition's results page shows every racer's line, tells the store
# points the race earned and its keys in the table's words, and leaves by itself for the
# computer's player; a free ride and a ghost race end without one.
set -uo pipefail
game=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export MESA_SHADER_CACHE_DISABLE=true KESTRUN_TRACE=info
mkdir -p "$XDG_RUNTIME_DIR"
for pick in "$@"; do
  IFS=: read -r track activity laps vehicle <<<"$pick"
  laps=${laps:-1}
  vehicle=${vehicle:-buggy}
  log=$work/$track-$activity-$vehicle.log
  # Each run on saves of its own: a ghost saved by another would race its first lap.
  export XDG_DATA_HOME=$work/share-$track-$activity-$vehicle
  timeout 100 "$game" "$track" --activity "$activity" --vehicle "$vehicle" --ai-player --races 1 --laps "$laps" \
    --opponents 1 --time-lapse 60 --seed 5 >"$log" 2>&1
  code=$?
  if [[ $code != 0 ]] || ! grep -q "^Race 1 on $track" "$log" || ! grep -q "You" "$log"; then
    echo "FAIL: $activity on $track by $vehicle ended with $code"; cat "$log"; exit 1
  fi
  # A race (not a free ride, nor a score challenge, which its time ends) is won by a racer who
  # did every lap: a waypoint race's laps count its waypoints passed in order.
  want=$(sed -n "s/^Race 1 on $track, \([0-9]*\) laps:$/\1/p" "$log")
  won=$(grep -A2 "^Race 1 on" "$log" | awk '$1 == "1" { print $(NF-2); exit }')
  if [[ $activity != *FreeRide* && $activity != *HighScore* && $want != 0 && $won != "$want" ]]; then
    echo "FAIL: nobody did the $want laps of $activity on $track"; cat "$log"; exit 1
  fi
  if grep -q "ghost laps:" "$log"; then
    if ! grep -q "against the ghost of .* steps replayed, as recorded" "$log" || grep -q "NOT as recorded" "$log"
    then
      echo "FAIL: the ghost of $activity on $track did not race its recorded lap"; cat "$log"; exit 1
    fi
  fi
  racers=$(grep -A12 "^Race 1 on" "$log" | grep -cE '^ +[0-9]+ ')
  lines=$(grep -c "results line [0-9]*: " "$log")
  if [[ $activity == *FreeRide* || $activity == *Ghost* ]]; then
    if grep -q "the results page shown" "$log"; then
      echo "FAIL: $activity on $track showed a results page"; cat "$log"; exit 1
    fi
  elif ! grep -q "results line 1: 1st | " "$log" || [[ $lines != "$racers" ]] ||
    ! grep -q "the results page left for the player" "$log"; then
    echo "FAIL: $activity on $track: $lines results lines shown for $racers racers"; cat "$log"; exit 1
  elif ! grep -qE "results store points: ([0-9]+|no); keys: [^|:]+: [^|]+ \| [^|:]+: .+$" "$log" ||
    grep "results store points" "$log" | grep -q "STR_"; then
    # The store points the race earned (a number, or the table's "no") and the keys, in words.
    echo "FAIL: $activity on $track: no store points or keys told on the results page"; cat "$log"; exit 1
  fi
  echo "ok: $activity on $track by $vehicle"; grep -A12 "^Race 1 on" "$log"
done

#!/usr/bin/env bash
# Races a ghost race, ends the game, starts it again on the same save folder and checks that
# the second run races the ghost the first one saved from its first lap on, every step as
# recorded, and that the first run's lap record is still the record.
#   saved_ghost.sh <kestrun> <track> <laps>
set -uo pipefail
game=$1 track=$2 laps=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share
export MESA_SHADER_CACHE_DISABLE=true KESTRUN_TRACE=info
mkdir -p "$XDG_RUNTIME_DIR"

race() {
  timeout 100 "$game" "$track" --activity GhostRace --ai-player --races 1 --laps "$laps" --opponents 0 \
    --time-lapse 30 --seed 5 >"$work/$1.out" 2>"$work/$1.err"
  local code=$?
  if [[ $code != 0 ]] || ! grep -q "^Race 1 on $track" "$work/$1.out"; then
    echo "FAIL: run $1 ended with $code"; cat "$work/$1.out" "$work/$1.err"; exit 1
  fi
}
fail() { echo "FAIL: $1"; cat "$work/first.out" "$work/second.out" 2>/dev/null; exit 1; }
lapTime() { sed -n 's/.*lap record of '"$track"' GhostRace buggy: \([0-9:.]*\).*/\1/p' "$1"; }

race first
grep -q "lap 1  .*recorded as the ghost" "$work/first.out" || fail "the first run's first lap did not become the ghost"
grep -q "(new)" "$work/first.out" || fail "the first run set no lap record"
grep -q "ghost of .* handed to the save" "$work/first.out" || fail "the first run kept no ghost"
grep -q "\[Save\] info: GHOST .* saved" "$work/first.err" || fail "the ghost was not written"
grep -q "\[Save\] info: the profile saved" "$work/first.err" || fail "the profile was not written"
record=$(lapTime "$work/first.out")
[[ -n $record ]] || fail "no lap record in the first run"
# The ghost is the first run's best lap.
best=$(grep -o "lap [0-9]*  [0-9:.]*  recorded as the ghost" "$work/first.out" | tail -1 | awk '{print $3}')

race second
grep -q "\[Game\] info: profile: PROFILE " "$work/second.err" || fail "the second run did not load the saved profile"
grep -q "\[Game\] info: the saved ghost of $best" "$work/second.err" || fail "the second run did not load the ghost of $best"
grep -q "^    lap 1  .*against the saved ghost of $best: .* steps replayed, as recorded" "$work/second.out" ||
  fail "the second run's first lap did not race the saved ghost as recorded"
grep -q "NOT as recorded" "$work/second.out" && fail "a lap raced a ghost that did not play as recorded"
second=$(lapTime "$work/second.out")
# The record survives: the same, or a better lap of the second run (then marked new).
if ! grep -q "(new)" "$work/second.out"; then
  [[ $second == "$record" ]] || fail "the lap record $record of the first run became $second"
fi
echo "ok: the ghost of $best raced again from the first lap; the lap record $record kept"
grep -A12 "^Race 1 on" "$work/second.out"

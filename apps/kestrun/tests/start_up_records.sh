#!/usr/bin/env bash
# Starts the real game into its menus and checks what its start-up gives the records it made:
# the music's final playlist, the profile's audio mix, the save prompts' fields bound to the
# front end's texts; and a race on the valley, whose gap trigger makes its jump gap, against
# an opponent of the catalogue's computer riders, counted without a window into the profile's
# statistics, on which the arena's race of the next run counts on, the ghost runs after it, and
# a lap race of each track left part-way.
#   start_up_records.sh <kestrun>
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'kill -KILL ${first:-} 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share KESTRUN_TRACE=info
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"
log=$work/game.log

fail() { echo "FAIL: $*"; echo "--- game output"; cat "$log"; exit 1; }

"$game" 2>"$log" &
first=$!
for _ in $(seq 600); do
  grep -q 'save prompts:' "$log" && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$first" 2>/dev/null
wait "$first"
first=

grep -q 'music: the final playlist holds [1-9][0-9]* songs' "$log" || fail "the music has no final playlist"
# A new player's profile: the content's game mix.
grep -q 'audio mix 0: music 70, engines 60' "$log" || fail "the profile's mix was not applied"
grep -q 'save prompts: 5 of 5 fields bound' "$log" || fail "the save prompts' fields are not bound"
# The front end asks for no file the content does not have: every shader its materials name
# is there, and its movies' glyph font reads.
! grep -q 'is missing' "$log" || fail "the front end asks for a file that is not there: $(grep 'is missing' "$log")"
! grep -q 'Flash font set' "$log" || fail "the movies' glyph font does not read: $(grep 'Flash font set' "$log")"
timeout 100 "$game" Valley --ai-player --races 1 --laps 1 --opponents 1 --time-lapse 30 --seed 5 \
  >"$work/race.out" 2>"$log" || fail "the valley's race did not run"
grep -q 'Valley: 1 jump gaps' "$log" || fail "the valley's gap was not made"
# The opponent is one of the catalogue's computer riders.
riders=$(dirname "$0")/../../../content/common/catalogues/Riders.dat
opponent=$(grep -v ' You ' "$work/race.out" | sed -n 's/^ *[0-9][0-9]*  \(.*[^ ]\)  *[0-9][0-9]*  .*/\1/p' | head -1)
[[ -n $opponent ]] || fail "no opponent in the results: $(cat "$work/race.out")"
grep -qxF "Rider = \"$opponent\"" "$riders" || fail "the opponent $opponent is no computer rider of the catalogue"
# A race without a window counts into the profile's statistics, which the next run reads back.
grep -q 'the race counted into the statistics: 1 races completed, 1 laps' "$log" ||
  fail "the race without a window was not counted into the statistics"
grep -q '\[Save\] info: the profile saved' "$log" || fail "the counted race's profile was not written"
timeout 100 "$game" Arena --ai-player --races 1 --laps 1 --opponents 0 --time-lapse 30 --seed 5 \
  >"$work/again.out" 2>"$log" || fail "the arena's race did not run"
grep -q 'the race counted into the statistics: 2 races completed, 2 laps' "$log" ||
  fail "the second run did not count on from the first one's statistics"
# A ghost run is a race never finished: one the game is closed in counts the laps done by then,
# saved before the game ends; a session of one lap over counts that lap.
# The game run with the arguments after the first two until its log says the first, then
# closed; the second names the run in the failures.
close_once() {
  local line=$1 what=$2
  shift 2
  "$game" "$@" >"$work/run.out" 2>"$log" &
  first=$!
  for _ in $(seq 1000); do
    grep -q "$line" "$log" && break
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$line" "$log" || fail "$what: never said '$line'"
  kill -TERM "$first" 2>/dev/null
  wait "$first" || fail "$what closed part-way did not end cleanly"
  first=
}
close_once 'became the ghost' "the ghost run" Valley --activity GhostRace --ai-player --races 1 --laps 9 \
  --time-lapse 30 --seed 5
laps=$(sed -n 's/.*the race counted into the statistics: 2 races completed, \([0-9]*\) laps.*/\1/p' "$log")
[[ -n $laps ]] && ((laps >= 3 && laps <= 10)) ||
  fail "the ghost run left mid-session was not counted as its laps: $(grep 'counted' "$log")"
grep -q '\[Save\] info: the profile saved' "$log" || fail "the ghost run's count was not saved before the end"
timeout 100 "$game" Valley --activity GhostRace --ai-player --races 1 --laps 1 --time-lapse 30 --seed 5 \
  >"$work/ghost.out" 2>"$log" || fail "the valley's ghost session did not run"
grep -q "the race counted into the statistics: 2 races completed, $((laps + 1)) laps" "$log" ||
  fail "the ghost session was not counted on: $(grep 'counted' "$log")"
# A lap race left part-way on either track (the game closed in it, which leaves the race as the
# pause menu's Quit does) is a race not finished: its laps done count, no race completed.
total=$((laps + 1))
for track in Valley Arena; do
  close_once "the player's lap 1 done" "$track's race" "$track" --ai-player --races 1 --laps 9 --opponents 1 \
    --time-lapse 30 --seed 5
  done_laps=$(sed -n "s/.*the player's lap \([0-9]*\) done.*/\1/p" "$log" | tail -1)
  total=$((total + done_laps))
  grep -q "the race counted into the statistics: 2 races completed, $total laps" "$log" ||
    fail "$track: the race left part-way was not counted as its $done_laps laps: $(grep 'counted' "$log")"
done
echo "ok"

#!/usr/bin/env bash
# Every way a race's load can end the game, run as a user would from the command line: each
# ends with code 1 and the message that says why (never a crash of the loading icon's thread
# drawing on a device the exit took down).
#   load_exits.sh [--menu] <kestrun> <kestrun-pak>
# With --menu (under an X server: the menu's pad reaches a window that has the focus) only
# the race started from the menu with a changed physics file.
# The game runs from a folder of its own beside a data folder whose archives are the built
# ones, with an archive that goes first holding a changed or damaged file where asked.
set -uo pipefail
menuOnly=
if [[ $1 == --menu ]]; then menuOnly=1; shift; fi
game=$(realpath "$1") pak=$(realpath "$2")
data=$(dirname "$game")/data
content=$(cd "$(dirname "$0")/../../../content/common/vehicles" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"
failures=0

# A game folder: the program and the built archives, less those named; an archive "0mod.pak"
# of the files below $work/mod when there are any.
setup() {
  rm -rf "$work/game" && mkdir -p "$work/game/data"
  ln "$game" "$work/game/kestrun" 2>/dev/null || cp "$game" "$work/game/kestrun"
  for archive in "$data"/*.pak; do
    local name=${archive##*/} skip=
    for left in "$@"; do [[ $name == "$left" ]] && skip=1; done
    [[ $skip ]] || ln -s "$archive" "$work/game/data/$name"
  done
  if [[ -d $work/mod ]]; then "$pak" pak "$work/game/data/0mod.pak" "$work/mod" >/dev/null || exit 1; fi
}

# Runs a race with the arguments; wants code 1 and the text in what the game printed.
expect() {
  local what=$1 text=$2; shift 2
  timeout 100 "$work/game/kestrun" "$@" --ai-player --races 1 --laps 1 --opponents 1 --time-lapse 30 \
    --seed 5 >"$work/log" 2>&1
  local code=$?
  if [[ $code != 1 ]] || ! grep -qF -- "$text" "$work/log"; then
    echo "FAIL: $what ended with $code"; cat "$work/log"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

if [[ ! $menuOnly ]]; then
# A stock vehicle's physics file changed: the integrity message, for every vehicle with one.
stock=$(sed -n 's/^.*\(data\\Veh\\[A-Za-z]*\.phy\)$/\1/p' <("$pak" list "$data/Common.pak"))
for vehicle in buggy baja sandrail golfcart monstertruck; do
  file=$(grep -i "\\\\$vehicle\.phy$" <<<"$stock" | head -1)
  [[ $file ]] || { echo "FAIL: no physics file of $vehicle in Common.pak"; failures=$((failures + 1)); continue; }
  name=${file##*\\}
  rm -rf "$work/mod" && mkdir -p "$work/mod/data/Veh"
  # One point of the engine's curve moved by 100 rpm.
  awk -F= '/^RPM3[ \t]*=/ { print $1 "= " ($2 + 100); next } { print }' "$content/$name" >"$work/mod/data/Veh/$name"
  cmp -s "$content/$name" "$work/mod/data/Veh/$name" && { echo "FAIL: $name unchanged"; exit 1; }
  setup
  expect "a changed physics file of $vehicle" "PHYSICS data has been modified or is corrupted!" Valley \
    --vehicle "$vehicle"
done

fi

if [[ $menuOnly ]]; then
# The same from the menu: a pad of the game's test hook takes the title (the splash goes on by
# itself) and the menu down to Start and starts the race with the menu's first vehicle, the buggy.
rm -rf "$work/mod" && mkdir -p "$work/mod/data/Veh"
awk -F= '/^RPM3[ \t]*=/ { print $1 "= " ($2 + 100); next } { print }' "$content/Buggy.phy" >"$work/mod/data/Veh/Buggy.phy"
setup
rm -f "$work/pad" && mkfifo "$work/pad"
# On the X server's window, whatever driver the caller chose: a pad's presses reach only a
# window with the focus, and an offscreen one never has it.
SDL_VIDEODRIVER=x11 KESTRUN_TRACE=info KESTRUN_TEST_PAD=stdin timeout 100 "$work/game/kestrun" <"$work/pad" \
  >"$work/log" 2>&1 &
menu=$!
exec 3>"$work/pad"
running() { kill -0 $menu 2>/dev/null; }
# Waits (at most a minute) for a line in the game's output.
waitFor() {
  for _ in $(seq 600); do grep -qF -- "$1" "$work/log" && return 0; running || return 1; sleep 0.1; done
  return 1
}
press() { printf 'press %s\n' "$1" >&3; sleep 0.2; printf 'release %s\n' "$1" >&3; }
# The row the menu last told it stood on.
row() { sed -n 's/^.*the main menu on row \([0-9]*\)$/\1/p' "$work/log" | tail -1; }
# Each press waits for the menu to tell its effect, and one not seen is pressed again: a busy
# machine's frames come slowly, and a press and its release between two of them are lost.
toRow() {
  for _ in $(seq 20); do
    local at told
    at=$(row)
    [[ $at == "$1" ]] && return 0
    told=$(grep -c "the main menu on row" "$work/log")
    if [[ ${at:-0} -lt $1 ]]; then press dpdown; else press dpup; fi
    for _ in $(seq 50); do (($(grep -c "the main menu on row" "$work/log") > told)) && break; running || return 1; sleep 0.1; done
  done
  return 1
}
start() {
  for _ in 1 2 3 4 5; do
    press a
    for _ in $(seq 100); do grep -qF "race started from the menu" "$work/log" && return 0; running || return 1; sleep 0.1; done
    toRow 4 || return 1
  done
  return 1
}
# The title waits for its start key: A, again until the menu comes.
title() {
  for _ in 1 2 3 4 5; do
    press a
    for _ in $(seq 30); do grep -qF "the main menu on row" "$work/log" && return 0; running || return 1; sleep 0.1; done
  done
  return 1
}
waitFor "scripted pad on standard input" && waitFor "the page Title shows" && title && toRow 4 && start
wait $menu
code=$?
exec 3>&-
if [[ $code != 1 ]] || ! grep -qF "PHYSICS data has been modified or is corrupted!" "$work/log"; then
  echo "FAIL: a changed physics file of the buggy raced from the menu ended with $code"; cat "$work/log"
  failures=$((failures + 1))
else
  echo "ok: a changed physics file of the buggy raced from the menu"
fi

fi

if [[ ! $menuOnly ]]; then
# A damaged physics file: the vehicle cannot be made, the race is not had.
rm -rf "$work/mod" && mkdir -p "$work/mod/data/Veh"
printf '[Engine]\nNumberOfRPMPoints = 400000000\n' >"$work/mod/data/Veh/Buggy.phy"
setup
expect "a damaged physics file" "The buggy cannot be made: its model or physics is missing or damaged." Valley \
  --vehicle buggy
rm -rf "$work/mod"

# The track's archive missing, or damaged; a track that is not there; the common archive gone.
setup Valley.pak
expect "the track's archive missing" "There is no track Valley" Valley
setup Valley.pak
head -c 4096 "$data/Valley.pak" >"$work/game/data/Valley.pak"
expect "the track's archive cut short" "There is no track Valley" Valley
setup
expect "a track that is not there" "There is no track Nowhere" Nowhere
setup Common.pak
expect "the common archive missing" "Common.pak" Valley

fi

[[ $failures == 0 ]]

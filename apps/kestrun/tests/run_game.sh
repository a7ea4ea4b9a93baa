#!/usr/bin/env bash
# Starts the real game and checks how it ends.
#   run_game.sh stop <TERM|INT> <kestrun>  runs until it presents frames, then stops it by signal
#   run_game.sh second <kestrun>           a second start while one runs ends at once, silently
#   run_game.sh nosound <kestrun>          without a sound device start-up fails with code 1
#   run_game.sh nodisplay <kestrun>        with no display to reach (none named, or one with no
#                                          server) start-up fails with code 1 and says so
#   run_game.sh fullscreen <index> <kestrun>  under an X server without a window manager the
#                                          window covers the screen at that resolution index,
#                                          in the screen's own mode when it has the size
#   run_game.sh windowgone <destroy_window> <kestrun>  under an X server, its window destroyed
#                                          by another client: the game closes, with code 0
#   run_game.sh serverlost <Xvfb> <kestrun>  on an X server of its own that stops under it:
#                                          the game ends at once with a code that is not 0
#   run_game.sh help <version> <kestrun>   --help prints the usage and --version the version on
#                                          standard output and end with 0, with no display or
#                                          sound; an option the game does not take still fails
set -uo pipefail
mode=$1; shift
if [[ $mode == stop ]]; then signal=$1; shift; fi
if [[ $mode == fullscreen ]]; then index=$1; shift; fi
if [[ $mode == windowgone || $mode == serverlost ]]; then helper=$1; shift; fi
if [[ $mode == help ]]; then version=$1; shift; fi
game=$1
work=$(mktemp -d)
trap 'kill -KILL ${first:-} ${server:-} 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share KESTRUN_TRACE=info
# The driver's shader cache would write below the user's home, from a thread of its own.
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; echo "--- game output"; cat "$work"/*.log; exit 1; }

# Waits (at most a minute) for a line in a log.
wait_for() {
  for _ in $(seq 600); do
    grep -q "$2" "$1" && return 0
    kill -0 "$first" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

if [[ $mode == nosound ]]; then
  ALSOFT_DRIVERS=no-such-output "$game" 2>"$work/nosound.log"
  code=$?
  [[ $code == 1 ]] || fail "ended with $code"
  grep -q 'Sound device failed to initialize' "$work/nosound.log" || fail "no message"
  echo "ok: exit $code"
  exit 0
fi

if [[ $mode == help ]]; then
  for ask in --help "Arena --laps 2 --help" --version "--seed 3 --version"; do
    # shellcheck disable=SC2086 # the words are the command line
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none ALSOFT_DRIVERS=none timeout 60 "$game" $ask \
      >"$work/help.out" 2>"$work/help.log"
    code=$?
    [[ $code == 0 ]] || fail "'$ask' ended with $code"
    [[ ! -s $work/help.log ]] || fail "'$ask' wrote to standard error"
    if [[ $ask == *--help ]]; then
      head -1 "$work/help.out" | grep -q '^usage: kestrun \[TRACK\]' || fail "'$ask' printed no usage"
      for option in --vehicle --laps --opponents --activity --screenshot --frames --ai-player --races \
        --time-lapse --seed --state-hash --lan-host --lan-join --lan-address --lan-port --help --version; do
        grep -q -- "^  $option " "$work/help.out" || fail "'$ask' does not tell $option"
      done
    else
      [[ $(cat "$work/help.out") == "kestrun $version" ]] || fail "'$ask' printed '$(cat "$work/help.out")'"
    fi
  done
  "$game" --no-such-option >"$work/help.out" 2>"$work/help.log"
  code=$?
  [[ $code == 1 ]] || fail "an unknown option ended with $code"
  [[ ! -s $work/help.out ]] || fail "an unknown option wrote to standard output"
  grep -q '^usage: kestrun' "$work/help.log" || fail "an unknown option showed no usage"
  echo "ok: --help and --version"
  exit 0
fi

if [[ $mode == nodisplay ]]; then
  for display in "" ":9731"; do
    if [[ -n $display ]]; then export DISPLAY=$display; else unset DISPLAY; fi
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout 60 "$game" 2>"$work/nodisplay.log"
    code=$?
    [[ $code == 1 ]] || fail "with DISPLAY '$display' ended with $code"
    grep -q 'No display was found' "$work/nodisplay.log" || fail "with DISPLAY '$display' no message"
  done
  echo "ok: exit 1"
  exit 0
fi

# Waits (at most 20 s) for the game to end; its code in $code, 124 when it did not.
wait_end() {
  for _ in $(seq 200); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$first" 2>/dev/null; then
    kill -KILL "$first"
    code=124
  else
    wait "$first"
    code=$?
  fi
  first=
}

if [[ $mode == serverlost ]]; then
  "$helper" -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/server.log" &
  server=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || fail "the X server did not start"
  export DISPLAY=:$(cat "$work/display") SDL_VIDEODRIVER=x11
fi

if [[ $mode == fullscreen ]]; then
  mkdir -p "$XDG_CONFIG_HOME/Zuv"
  printf 'Settings\\Display\\Resolution=dword:%s\n' "$index" >"$XDG_CONFIG_HOME/Zuv/Kestrun.reg"
fi

"$game" 2>"$work/first.log" &
first=$!
wait_for "$work/first.log" '\[Entry\] info: running' || fail "the game did not reach its loop"
# The loop may load for a while before its first picture (more so on a busy machine).
if [[ $mode == stop || $mode == fullscreen || $mode == second ]]; then
  wait_for "$work/first.log" 'first frame presented' || fail "no frame presented"
fi

if [[ $mode == fullscreen ]]; then
  screen=$(xwininfo -root | sed -n 's/.*geometry \([0-9]*x[0-9]*\).*/\1/p')
  shown=$(xwininfo -root -tree | grep '"Kestrun' | grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*' | head -1)
  [[ $shown == "$screen+0+0" ]] || fail "the window is $shown on a $screen screen"
  # A picture of the screen's own size takes that mode; the others are fitted between bars.
  sizes=(640x480 800x600 1024x768 1152x864 1280x1024 1600x1200)
  if [[ ${sizes[$index]} == "$screen" ]]; then
    grep -q "the screen takes the mode $screen" "$work/first.log" || fail "the screen's own mode was not taken"
  else
    grep -q "the screen takes the mode" "$work/first.log" && fail "a mode the screen has not was taken"
  fi
  signal=TERM
fi

if [[ $mode == windowgone ]]; then
  sleep 1
  "$helper" "$first" >"$work/destroy.log" 2>&1 || fail "no window destroyed: $(cat "$work/destroy.log")"
  wait_end
  [[ $code == 0 ]] || fail "ended with $code after its window was destroyed"
  grep -q 'destroyed by another client' "$work/first.log" || fail "no word of the window's loss"
  echo "ok: exit $code"
  exit 0
fi

if [[ $mode == serverlost ]]; then
  sleep 1
  kill -KILL "$server"
  wait "$server" 2>/dev/null
  server=
  wait_end
  [[ $code != 124 ]] || fail "still running 20 s after its display went"
  [[ $code != 0 ]] || fail "ended with 0 when its display went"
  grep -q "connection was lost" "$work/first.log" || fail "no word of the lost display"
  echo "ok: exit $code"
  exit 0
fi

if [[ $mode == second ]]; then
  # Started the same way, and started without a runtime folder: the mark is found either way.
  for runtime in "$XDG_RUNTIME_DIR" ""; do
    if [[ -n $runtime ]]; then
      timeout 60 "$game" >"$work/second.out.log" 2>"$work/second.log"
    else
      env -u XDG_RUNTIME_DIR timeout 60 "$game" >"$work/second.out.log" 2>"$work/second.log"
    fi
    code=$?
    [[ $code == 0 ]] || fail "second instance (runtime folder '$runtime') ended with $code"
    grep -q 'Window' "$work/second.log" && fail "second instance (runtime folder '$runtime') made a window"
    [[ -s "$work/second.out.log" ]] && fail "second instance (runtime folder '$runtime') printed something"
  done
  kill -0 "$first" 2>/dev/null || fail "the first instance did not survive the second"
  signal=TERM
fi

# Let it present a few frames before stopping it.
sleep 1
kill -s "$signal" "$first"
wait "$first"
code=$?
first=
[[ $code == 0 ]] || fail "ended with $code after SIG$signal"
frames=$(sed -n 's/.*presented \([0-9]*\) frames.*/\1/p' "$work/first.log")
[[ -n $frames && $frames -gt 0 ]] || fail "no frames presented"
echo "ok: $frames frames, exit $code"

#!/usr/bin/env bash
# The real game with a front end whose files are damaged or missing, each on its own: the
# first page's name, the page list without pages, the resource group's name, the group file,
# the main menu's layer file (its root, its rows, the whole file) and the splash's. The game
# must not come up on a screen with nothing to choose: it says which file is to blame and
# ends with code 1, before any race.
#   damaged_front_end.sh <kestrun> <kestrun-content> <content folder>
set -uo pipefail
game=$1 content_tool=$2 content=$3
work=$(mktemp -d)
trap 'kill -KILL ${first:-} 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share KESTRUN_TRACE=info
export MESA_SHADER_CACHE_DISABLE=true SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
mkdir -p "$XDG_RUNTIME_DIR"
data=$(dirname "$game")/data

fail() { echo "FAIL: $*"; echo "--- game output"; cat "$work/game.log"; exit 1; }

# The program and its data folder, the front end's archive rebuilt from a damaged copy.
mkdir -p "$work/program/data"
cp -l "$game" "$work/program/kestrun" 2>/dev/null || cp "$game" "$work/program/kestrun"
for pak in "$data"/*.pak; do
  [[ $(basename "$pak") == FrontEnd.pak ]] || ln -s "$(cd "$(dirname "$pak")" && pwd)/$(basename "$pak")" "$work/program/data/"
done

# case <what> <file the game must name> <command that damages the copy in the current folder>
run_case() {
  local what=$1 file=$2; shift 2
  rm -rf "$work/content"
  cp -r "$content" "$work/content"
  (cd "$work/content/ui/definitions" && eval "$@") || fail "$what: the damage did not apply"
  "$content_tool" build "$work/content" FrontEnd "$work/program/data/FrontEnd.pak" >"$work/tool.log" 2>&1 ||
    fail "$what: the content tool refused the damaged copy: $(cat "$work/tool.log")"
  timeout 60 "$work/program/kestrun" >"$work/game.out" 2>"$work/game.log"
  local code=$?
  [[ $code == 1 ]] || fail "$what: ended with $code, not 1"
  # The trace's error line and the message (on standard error where no box can show).
  local said
  said=$(grep -F "$file" "$work/game.log" | grep -E '\] error: |^Kestrun Farrowind: ' | head -1)
  [[ -n $said ]] || fail "$what: the game did not name $file"
  ! grep -q "first frame drawn\|\[Track\] info" "$work/game.log" || fail "$what: the game went on past the front end"
  echo "ok: $what: $said"
}

run_case "the first page's name damaged" 'UI\FrontEnd.pag' "sed -i 's/^\[ZUV Splash\]/[ZUV Sp1ash]/' FrontEnd.pag"
run_case "a page list without pages" 'UI\FrontEnd.pag' "printf '[General]\nStyleSheet = FrontEnd\n' > FrontEnd.pag"
run_case "the resource group's name damaged" 'UI\FrontEnd.lod' "sed -i 's/^\[Main\]/[Mian]/' FrontEnd.lod"
run_case "no resource group file" 'UI\FrontEnd.lod' "rm FrontEnd.lod"
run_case "the menu layer's root damaged" 'UI\MainMenu.lyr' "sed -i 's/^\[Root\]/[Rot]/' MainMenu.lyr"
run_case "the menu without its rows" 'UI\MainMenu.lyr' "sed -i '/^component = Item/d' MainMenu.lyr"
run_case "no menu layer file" 'UI\MainMenu.lyr' "rm MainMenu.lyr"
run_case "no splash layer file" 'UI\Splash.lyr' "rm Splash.lyr"
echo "ok"

# Sourced by the figures scripts: the build folder (the script's first argument, build/test by
# default), the game in it, a work folder of the run's own with the driver's shader cache
# (warmed by a first run), and the timing helpers. The machine's load is printed first: a
# loaded machine gives slower figures.
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
game=$build/apps/kestrun/kestrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DIR=$work/shader-cache
# The runs keep their saves (profile, lap records, ghosts) in the scratch folder too.
export XDG_DATA_HOME=$work/share
mkdir -p "$XDG_RUNTIME_DIR"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
# best and median of the numbers given
best_median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print "best " v[1] " ms, median " v[int((NR + 1) / 2)] " ms" }'; }

echo "== load: $(uptime)"

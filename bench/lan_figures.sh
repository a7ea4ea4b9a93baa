#!/usr/bin/env bash
# lan_figures.sh [build dir]: the LAN race's figures, as root (network namespaces): six games,
# each in a namespace of its own on one bridge, race over the LAN (apps/kestrun/tests/lan_race.sh),
# once on clean links and once with 80 ms of delay and 5% loss on every link; for each, the
# time from the first game's start to the last game's end, and the largest difference of a
# racer's position between two machines at the same race time, from the states each machine
# sends of its racer ten times a second, and the bytes each game sent a second of race. The
# machine's load comes first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
echo "== load: $(uptime)"
for link in clean lossy; do
  echo "== six games over a LAN, $link links"
  bash "$root/apps/kestrun/tests/lan_race.sh" "$build/apps/kestrun/kestrun" "${link/clean/}" |
    grep -E "^(host: |largest|bytes each|six games)" || echo "(the run failed or was skipped)"
done

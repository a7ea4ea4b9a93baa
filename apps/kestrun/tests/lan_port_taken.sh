#!/bin/bash
# A LAN game whose session port another socket holds, run as a player would from the command
# line, joining and hosting, several times over (its end once crashed now and then): each
# ends with code 1 and says why. On a private network of its own (a network namespace with
# a pair of virtual interfaces); skipped (77) where the test cannot make one.
#   lan_port_taken.sh <kestrun> <python3>
game=$1 python=$2
if [[ -z $KESTRUN_PORT_NETNS ]]; then
  unshare --net true 2>/dev/null || { echo "skipped: no network namespace for the private network"; exit 77; }
  exec unshare --net env KESTRUN_PORT_NETNS=1 bash "$0" "$@"
fi
ip link set lo up && ip link add kport0 type veth peer name kport1 && ip addr add 10.80.0.1/24 brd + dev kport0 &&
  ip link set kport0 up && ip link set kport1 up || { echo "FAIL: the private network cannot be made"; exit 1; }
work=$(mktemp -d)
holder=
trap '[[ $holder ]] && kill $holder 2>/dev/null; rm -rf "$work"' EXIT
# The game session's port (11000) held by another socket until the test ends.
"$python" -c "import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('0.0.0.0', 11000)); print('held', flush=True); time.sleep(600)" \
  >"$work/holder" &
holder=$!
for _ in $(seq 50); do grep -q held "$work/holder" && break; sleep 0.1; done
grep -q held "$work/holder" || { echo "FAIL: the port could not be held"; exit 1; }
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work
failures=0
for role in join host; do
  if [[ $role == join ]]; then args=(--lan-join); else args=(Arena --laps 1 --lan-host 2); fi
  for run in 1 2 3 4 5; do
    timeout 60 "$game" "${args[@]}" --ai-player --races 1 >"$work/out" 2>"$work/err"
    code=$?
    if [[ $code != 1 ]] || ! grep -q "the game session's port cannot be bound" "$work/err"; then
      echo "FAIL: $role, run $run: code $code: $(tail -3 "$work/err")"
      failures=$((failures + 1))
    fi
  done
  echo "ok: $role with the session port taken: code 1 and the message, five times"
done
exit $((failures > 0))

#!/bin/bash
# Six games, each in a network namespace of its own on one bridge: one hosts a LAN race from
# its command line, five find it by discovery and join, and all six run the race the start
# record prepared to its end (each drives only its own racer, by its computer driver, the clock
# in time-lapse; the others' racers follow the states their machines send); the results
# tables, the host's, must be the same on all six, as must the grid (each rider in the vehicle
# its game rides, the others told by its records), and each game sets where the others say
# their racers are against where it showed them. With "lossy", every link is delayed 80 ms and
# loses 5% (vde's wirefilter). Needs root for the namespaces: skipped (77) otherwise.
#
#   lan_race.sh <kestrun> [lossy]     (KEEP_WORK=<dir>: the games' output is kept there)
set -u
game=$1
lossy=${2:-}
[[ $(id -u) == 0 ]] || { echo "skipped: network namespaces need root; CI runs this as root"; exit 77; }
command -v ip >/dev/null || { echo "skipped: no ip (iproute2)"; exit 77; }
[[ -z $lossy ]] || command -v wirefilter >/dev/null || { echo "skipped: no wirefilter (vde2)"; exit 77; }
id=$$
work=$(mktemp -d)
bridge=klr-br$id
names=()
cleanup() {
  for f in "$work"/wf*.pid; do [[ -s $f ]] && kill -- -"$(cat "$f")" 2>/dev/null; done
  for f in "$work"/sw*.pid; do [[ -s $f ]] && kill "$(cat "$f")" 2>/dev/null; done
  for n in "${names[@]}"; do ip netns del "$n" 2>/dev/null; done
  ip netns del $bridge 2>/dev/null
  [[ -n ${KEEP_WORK:-} ]] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
ip netns add $bridge && ip -n $bridge link add br0 type bridge && ip -n $bridge link set br0 up || fail "no bridge"
for i in 0 1 2 3 4 5; do
  n=klr-g$i-$id
  names+=("$n")
  ip netns add "$n" && ip link add klrv$i-$id type veth peer name klrp$i-$id &&
    ip link set klrv$i-$id netns "$n" name eth0 && ip link set klrp$i-$id netns $bridge name p$i &&
    ip -n "$n" addr add 10.204.78.$((i + 1))/24 broadcast 10.204.78.255 dev eth0 &&
    ip -n "$n" link set eth0 up && ip -n "$n" link set lo up || fail "no namespace $i"
  if [[ -z $lossy ]]; then
    ip -n $bridge link set p$i master br0 up || fail "no port $i"
  else
    ip -n $bridge link add bx$i type bridge && ip -n $bridge tuntap add ta$i mode tap &&
      ip -n $bridge tuntap add tb$i mode tap && ip -n $bridge link set p$i master bx$i up &&
      ip -n $bridge link set ta$i master bx$i up && ip -n $bridge link set tb$i master br0 up &&
      ip -n $bridge link set bx$i up || fail "no taps $i"
    ip netns exec $bridge vde_switch --daemon --hub --tap ta$i --sock "$work/sw$i" --pidfile "$work/sw$i.pid" \
      </dev/null >"$work/sw$i.log" 2>&1 || fail "no vde_switch $i"
    ip netns exec $bridge setsid -f sh -c "echo \$\$ > $work/wf$i.pid; sleep infinity | wirefilter -v $work/sw$i:tap://tb$i -d 80 -l 5" \
      </dev/null >"$work/wf$i.log" 2>&1 || fail "no wirefilter $i"
  fi
done
# Static neighbours: a lost address resolution costs a second.
for i in 0 1 2 3 4 5; do
  mac=$(ip netns exec "${names[$i]}" cat /sys/class/net/eth0/address)
  for j in 0 1 2 3 4 5; do
    [[ $i == "$j" ]] || ip -n "${names[$j]}" neigh replace 10.204.78.$((i + 1)) lladdr "$mac" dev eth0 nud permanent
  done
done
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
start=$(date +%s.%N)
pids=()
# Each game its own vehicle; the biplane, which the game does not allow, races as its first car.
vehicles=(buggy baja sandrail golfcart monstertruck biplane)
raced=(buggy baja sandrail golfcart monstertruck buggy)
for i in 0 1 2 3 4 5; do
  if [[ $i == 0 ]]; then role=(Arena --laps 1 --lan-host 6); else role=(--lan-join); fi
  role+=(--vehicle "${vehicles[$i]}")
  mkdir -p "$work/home$i"
  ip netns exec "${names[$i]}" env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR HOME="$work/home$i" \
    timeout 400 "$game" "${role[@]}" --ai-player --races 1 --time-lapse 8 >"$work/out$i" 2>"$work/err$i" &
  pids+=($!)
  [[ $i == 0 ]] && sleep 1
done
for i in 0 1 2 3 4 5; do wait "${pids[$i]}" || fail "game $i ended with $? ($(tail -1 "$work/err$i"))"; done
end=$(date +%s.%N)
# The results table: the lines from "Race 1" to the lap record, which is each machine's own.
for i in 0 1 2 3 4 5; do sed -n '/^Race 1/,/^  lap record/p' "$work/out$i" | grep -v '^  lap record' >"$work/table$i"; done
[[ -s $work/table0 ]] || fail "the host printed no results: $(cat "$work/out0")"
# A table that differs comes with what that game told of its network on the way.
for i in 1 2 3 4 5; do cmp -s "$work/table0" "$work/table$i" || fail "game $i's results differ: $(cat "$work/table$i") against the host's $(cat "$work/table0")
game $i's network: $(grep -iE 'net|lan|lost|left|host' "$work/err$i" | tail -20)"; done
# Every game races each rider in the same vehicle, its own in the one it rides.
grid=$(grep '^LAN lobby: the grid: ' "$work/out0") || fail "the host told no grid: $(cat "$work/out0")"
for i in 0 1 2 3 4 5; do
  [[ $(grep '^LAN lobby: the grid: ' "$work/out$i") == "$grid" ]] ||
    fail "game $i's grid differs: $(grep 'LAN lobby' "$work/out$i") against the host's $grid"
  [[ $grid == *"Player$((i + 1)) in the ${raced[$i]}"* ]] || fail "game $i's rider is not in its ${raced[$i]}: $grid"
done
# Every game told the others where its racer was and set what it heard against what it showed:
# the largest difference of a racer's position between two machines at the same race time.
largest=0
for i in 0 1 2 3 4 5; do
  line=$(grep '^LAN racers:' "$work/out$i") || fail "game $i told nothing of its racers"
  read -r sent compared refused far < <(sed -E 's/^LAN racers: ([0-9]+) states sent, ([0-9]+) compared, ([0-9]+) refused;.*largest ([0-9.]+) m.*/\1 \2 \3 \4/' <<<"$line")
  [[ $sent -gt 0 ]] || fail "game $i: $line"
  # Under the sanitizers, slowed many times over, a peer on the lossy links has once heard no
  # state it could set against its own run; the host, which hears all five, still must.
  if [[ $compared == 0 && ! ($i != 0 && -n ${ASAN_OPTIONS:-} && -n $lossy) ]]; then fail "game $i: $line"; fi
  [[ $refused == 0 ]] || fail "game $i refused states of its peers: $line"
  largest=$(echo "if ($far > $largest) $far else $largest" | bc)
done
head -1 "$work/out0"
cat "$work/table0"
echo "$grid"
grep '^LAN racers:' "$work/out0" | sed 's/^/host: /'
echo "largest difference of a racer's position between two machines: $largest m"
echo "bytes each game sent a race second: $(for i in 0 1 2 3 4 5; do sed -nE 's/^LAN racers:.*sent ([0-9]+) bytes a race second.*/\1/p' "$work/out$i"; done | tr '\n' ' ')"
echo "six games${lossy:+ (80 ms, 5% loss)}: lobby and race done in $(echo "$end - $start" | bc) s, the same results on all six"

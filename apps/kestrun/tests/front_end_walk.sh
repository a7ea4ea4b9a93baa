#!/bin/bash
# The front end's walk (front_end_walk_under_xvfb.py) on an X server of its own at 1024x768
# (started by scripts/with-x-server, the script given, before the namespace), on a
# private network of its own when this machine lets the test make one: a network namespace
# holding only a pair of virtual interfaces, so that the LAN pages may look for games without
# reaching any other machine. Elsewhere the walk leaves the LAN search alone.
#   front_end_walk.sh <with-x-server> <python3> <walk script> <kestrun> <xwd-to-png> [pictures folder]
xserver=$1 python=$2
shift 2
if [[ -z $KESTRUN_WALK_X ]]; then
  exec bash "$xserver" -s "-screen 0 1024x768x24" env KESTRUN_WALK_X=1 bash "$0" "$xserver" "$python" "$@"
fi
if [[ -z $KESTRUN_WALK_NETNS ]] && unshare --net true 2>/dev/null; then
  exec unshare --net env KESTRUN_WALK_NETNS=1 bash "$0" "$xserver" "$python" "$@"
fi
lan=()
if [[ $KESTRUN_WALK_NETNS ]]; then
  if ! { ip link set lo up && ip link add kwalk0 type veth peer name kwalk1 &&
    ip addr add 10.77.0.1/24 brd + dev kwalk0 && ip link set kwalk0 up && ip link set kwalk1 up; }; then
    echo "FAIL: the private network cannot be made"
    exit 1
  fi
  lan=(--lan)
  # A LAN game hosted from the command line on the same private network (this machine): the
  # game list must find it. It gives up by itself when nobody joins; the trap ends it sooner.
  home=$(mktemp -d)
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null HOME=$home XDG_CONFIG_HOME=$home XDG_DATA_HOME=$home \
    "$2" Arena --laps 1 --lan-host 2 --ai-player --races 1 >"$home/host.out" 2>&1 &
  host=$!
  trap 'kill $host 2>/dev/null; wait $host 2>/dev/null; rm -rf "$home"' EXIT
  export KESTRUN_WALK_LAN_HOST=1
fi
script=$1
shift
"$python" "$script" "${lan[@]}" "$@"
exit $?

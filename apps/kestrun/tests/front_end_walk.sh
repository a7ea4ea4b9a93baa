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
fi
script=$1
shift
exec "$python" "$script" "${lan[@]}" "$@"

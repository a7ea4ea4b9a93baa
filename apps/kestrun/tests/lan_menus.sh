#!/bin/bash
# A LAN or online race from the menus (lan_menus_under_xvfb.py, online_menus_under_xvfb.py): two
# games, each on an X server of its own (started by scripts/with-x-server, the script given,
# before the namespace), on a private network: a network namespace holding only a pair of
# virtual interfaces. Skipped (77) where this machine does not let the test make one.
#   lan_menus.sh <with-x-server> <python3> <script> <the script's arguments>
xserver=$1 python=$2
shift 2
# The host's server first, then the joiner's: each stage runs this script again inside it.
case ${KESTRUN_LAN_STAGE:-} in
'')
  exec bash "$xserver" -s "-screen 0 800x600x24" env KESTRUN_LAN_STAGE=host bash "$0" "$xserver" "$python" "$@" ;;
host)
  export KESTRUN_HOST_DISPLAY=$DISPLAY KESTRUN_HOST_XAUTHORITY=$XAUTHORITY
  exec bash "$xserver" -s "-screen 0 800x600x24" env KESTRUN_LAN_STAGE=joiner bash "$0" "$xserver" "$python" "$@" ;;
esac
if [[ -z $KESTRUN_LAN_NETNS ]]; then
  unshare --net true 2>/dev/null || { echo "skipped: no network namespace for the private network"; exit 77; }
  exec unshare --net env KESTRUN_LAN_NETNS=1 bash "$0" "$xserver" "$python" "$@"
fi
if ! { ip link set lo up && ip link add klan0 type veth peer name klan1 &&
  ip addr add 10.78.0.1/24 brd + dev klan0 && ip link set klan0 up && ip link set klan1 up; }; then
  echo "FAIL: the private network cannot be made"
  exit 1
fi
script=$1
shift
"$python" "$script" "$@"

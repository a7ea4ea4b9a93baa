#!/usr/bin/env bash
# online_service_load.sh <build dir> [load options...]: runs the online service's load on
# SQLite, then on a PostgreSQL server started in a temporary folder (one and two service
# instances on it), when the machine has PostgreSQL.
set -euo pipefail
load=$1/net/service/online_service_load
shift
"$load" --store sqlite "$@"
initdb=$(ls /usr/lib/postgresql/*/bin/initdb 2>/dev/null | tail -1 || true)
if [[ -z $initdb ]]; then
  echo "PostgreSQL is not installed: its runs are left out"
  exit 0
fi
bin=$(dirname "$initdb")
dir=$(mktemp -d /tmp/kestrun-pg-load-XXXXXX)
run=()
if [[ $(id -u) == 0 ]]; then
  chown postgres "$dir"
  run=(runuser -u postgres --)
fi
trap '"${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
"${run[@]}" "$bin/initdb" -D "$dir/data" -A trust -U kestrun >/dev/null
"${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-k $dir -c listen_addresses='' -c max_connections=50" start >/dev/null
url="host=$dir user=kestrun dbname=postgres"
"$load" --store "$url" --instances 1 "$@"
"$load" --store "$url" --instances 2 "$@"

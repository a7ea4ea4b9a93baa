#!/usr/bin/env bash
# run_service.sh <kestrun-service>: the program as a user starts it: --help, a refused
# argument, and a start with no store named (the data folder's SQLite file), stopped by
# SIGTERM.
set -euo pipefail
program=$1
dir=$(mktemp -d /tmp/kestrun-service-run-XXXXXX)
trap 'kill $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
pid=
"$program" --help | grep -q -- "--store PATH|URL"
if "$program" --bogus 2>"$dir/err"; then echo "an unknown argument was taken"; exit 1; fi
grep -q 'unknown argument "--bogus"' "$dir/err"
if "$program" --listen 127.0.0.1 2>/dev/null; then echo "an address without a port was taken"; exit 1; fi
# Port 0: one the system picks, so that parallel tests never meet.
XDG_DATA_HOME=$dir "$program" --listen 127.0.0.1:0 --nat-port 0 --cost 10 >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "serving on" "$dir/out" && break; sleep 0.1; done
grep -q "serving on 127.0.0.1:" "$dir/out" || { cat "$dir/out"; exit 1; }
grep -Eq "NAT negotiation on UDP port [1-9][0-9]*$" "$dir/out" || { cat "$dir/out"; exit 1; }
test -f "$dir/kestrun/service.db" || { echo "no store in the data folder"; exit 1; }
# It serves only TLS, on a certificate it made in the data folder, whose fingerprint it tells.
test -f "$dir/kestrun/service.crt" || { echo "no certificate in the data folder"; exit 1; }
test "$(stat -c %a "$dir/kestrun/service.key")" = 600 || { echo "the key is readable by others"; exit 1; }
grep -Eq "SHA-256 fingerprint [0-9a-f]{64}$" "$dir/out" || { cat "$dir/out"; exit 1; }
first=$(grep -Eo "[0-9a-f]{64}$" "$dir/out")
kill -TERM $pid
wait $pid
pid=
# A second start keeps the certificate.
XDG_DATA_HOME=$dir "$program" --listen 127.0.0.1:0 --cost 10 >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "fingerprint" "$dir/out" && break; sleep 0.1; done
test "$(grep -Eo "[0-9a-f]{64}$" "$dir/out")" = "$first" || { echo "the certificate changed"; cat "$dir/out"; exit 1; }
kill -TERM $pid
wait $pid
pid=
if "$program" --cert "$dir/kestrun/service.crt" 2>"$dir/err"; then echo "a certificate without its key was taken"; exit 1; fi
grep -q -- "--cert and --key go together" "$dir/err"
if "$program" --nat-port 70000 2>"$dir/err"; then echo "a port out of range was taken"; exit 1; fi
grep -q -- "--nat-port needs a port" "$dir/err"
echo "kestrun-service: started on its default store and stopped cleanly"

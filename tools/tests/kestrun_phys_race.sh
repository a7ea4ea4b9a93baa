#!/usr/bin/env bash
# kestrun-phys race as a user runs it: on the game's drivers by default and on a riders' file
# given, with its report; a riders' file that is missing or makes no rider ends it with code 1
# and says why.
#   kestrun_phys_race.sh <kestrun-phys>
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/out" "$work/err"; exit 1; }

# Runs the tool; $code, $work/out and $work/err hold what it did.
run() { "$tool" "$@" >"$work/out" 2>"$work/err"; code=$?; }

run race 1
[[ $code == 0 ]] || fail "race 1 ended with $code"
grep -Eq '^[0-9]+ bodies, 1 pass: 1\.00 simulated s in .* state [0-9a-f]{16}$' "$work/out" || fail "no report"
first=$(grep -o 'state [0-9a-f]*' "$work/out")
# The same race again, with two passes, and on a riders' file named: each its own report.
run race 1 2
[[ $code == 0 ]] && grep -q ' 2 passes: ' "$work/out" || fail "race 1 2"
"$tool" ragdoll "$work/two.phy" 40 Spine Head >/dev/null || fail "no ragdoll written"
run race 1 --riders "$work/two.phy"
[[ $code == 0 ]] || fail "a riders' file of the figure's joints is refused"
run race 1 1 --riders "$work/two.phy"
[[ $code == 0 ]] || fail "passes and a riders' file"
# The default drivers race alike every time.
run race 1
[[ $(grep -o 'state [0-9a-f]*' "$work/out") == "$first" ]] || fail "the same race differs"

# Riders' files that make no rider.
run race 1 --riders "$work/none.phy"
[[ $code == 1 ]] && grep -q "cannot read the riders' physics file" "$work/err" || fail "a missing file"
: >"$work/empty.phy"
run race 1 --riders "$work/empty.phy"
[[ $code == 1 ]] && grep -q 'cannot make a rider' "$work/err" || fail "an empty file"
"$tool" ragdoll "$work/tail.phy" 40 Tail >/dev/null
run race 1 --riders "$work/tail.phy"
[[ $code == 1 ]] && grep -q 'its part Tail is no joint' "$work/err" || fail "a part that is no joint"
# Arguments out of place.
for args in "race 0" "race 1 0" "race 1 --riders" "race 1 2 3" "race 1 --riders a b"; do
  run $args
  [[ $code == 2 ]] || fail "$args ended with $code"
done
echo ok

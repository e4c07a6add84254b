#!/bin/sh
# No loopback port can be bound: the alert is shown, no main window, every
# candidate port was tried in order, and after the alert the app quits.
# The third argument is the preload library that makes every TCP bind fail.
. "$(dirname "$0")/lib.sh" "$@"
shim=$3
export QUIBRA_TEST_PORTE="$WORK/porte.txt"
LD_PRELOAD="$shim" timeout -k 5 40 "$QUIBRA" > "$WORK/out.log" 2>&1 &
pid=$!
wait_alert
# 8757 and the 29 ports after it, then any port the system gives.
expected=$( (seq 8757 8786; echo 0) | tr '\n' ' ')
tried=$(tr '\n' ' ' < "$QUIBRA_TEST_PORTE")
[ "$tried" = "$expected" ] || fail "ports tried: $tried"
xdotool windowfocus --sync "$ALERT" key Return
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "the app did not quit after the alert (status $rc)"
echo OK

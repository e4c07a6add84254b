#!/bin/sh
# Under a Wayland compositor that offers no seat (weston's headless backend
# alone): the page loads, synthetic input makes no event without a device,
# and the clipboard actions, which GTK cannot serve without a seat, leave the
# app running. What GTK and WebKit say there themselves is not ours; the
# warnings of events made without a device would be.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
start_selftest "$WORK/run" "$HERE/scripts/seatless.js" 60
wait_log "$WORK/run/result.json.log" ready 40
for a in copy cut paste select-all; do
  gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra \
    --method org.gtk.Actions.Activate "$a" '[]' '{}' > /dev/null || fail "menu action $a"
done
gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra \
  --method org.gtk.Actions.Activate quit '[]' '{}' > /dev/null || fail "menu action quit"
rc=0
wait "$APP_PID" || rc=$?
[ "$rc" -eq 0 ] || fail "the app ended with status $rc"
grep -qx "played true clicks 0" "$WORK/run/result.json.log" ||
  fail "input without a seat: $(head -n 1 "$WORK/run/result.json.log") (expected true and no click)"
if grep -E "not holding a GdkDevice|gdk_device_get_source|gdk_event_get_device" "$WORK/run/stderr.log"; then
  fail "events were made without a device"
fi
echo OK

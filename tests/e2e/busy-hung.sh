#!/bin/sh
# A page that hangs counts as busy: quitting shows the alert after a few
# seconds, and more quit requests meanwhile neither get lost nor stack
# alerts; closing anyway quits.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
quit() {
  gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra \
    --method org.gtk.Actions.Activate quit '[]' '{}' > /dev/null || fail "the quit action could not be reached"
}
start_selftest "$WORK/run" "$HERE/scripts/busy-hung.js" 60
wait_log "$WORK/run/result.json.log" hung 40
quit
sleep 0.5
quit
wait_alert
quit
sleep 0.5
wait_alert   # still one alert
xdotool windowfocus --sync "$ALERT" key Tab key space   # close anyway
rc=0
wait "$APP_PID" || rc=$?
[ "$rc" -eq 0 ] || fail "closing anyway did not quit (status $rc)"
echo OK

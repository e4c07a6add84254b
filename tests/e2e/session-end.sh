#!/bin/sh
# Logging out while the page is busy: the app holds the logout at once, asks
# the page, shows the busy alert, and keeps the hold until the job ends; while
# idle it lets the session go on at once, without an alert. The third
# argument is a stand-in session manager on the test's private bus.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
sm=$3
log="$WORK/sm.log"
"$sm" "$log" &
smpid=$!
trap 'kill "$smpid" 2>/dev/null || true; pulisci' EXIT
wait_log "$log" ready 20

start_selftest "$WORK/run" "$HERE/scripts/session-end.js" 60
wait_log "$WORK/run/result.json.log" busy 40
grep -qx register "$log" || fail "the app did not register with the session"
kill -USR1 "$smpid"
wait_log "$log" "inhibit 1 A job is in progress" 10
wait_alert
xdotool windowfocus --sync "$ALERT" key Return   # keep working
sleep 1
kill -0 "$APP_PID" || fail "the app ended although the user kept working"
! grep -qx uninhibit "$log" || fail "the logout was let through while the page was busy"
# The job ends: the hold is released.
wait_log "$WORK/run/result.json.log" idle 20
wait_log "$log" uninhibit 10

# Idle: held only while the page is asked, no alert.
kill -USR1 "$smpid"
n=0
until [ "$(grep -cx uninhibit "$log")" -ge 2 ]; do
  n=$((n + 1)); [ "$n" -lt 100 ] || fail "the logout stayed held while idle"; sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^quibra$' 2>/dev/null)" ] || fail "an alert appeared while idle"
[ "$(grep -c '^inhibit' "$log")" -eq 2 ] || fail "expected one hold per request"
finish_selftest "$WORK/run"
cat "$log"
echo OK

#!/bin/sh
# The page's first exchanges fail: no engine error page, the first address is
# tried again, and a file opened at launch waits for the real page. When every
# try fails, the start-failure alert is the only window and the app quits.
# The third argument is the preload library that closes accepted connections.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
shim=$3
printf '%%PDF-1.4\n' > "$WORK/a.pdf"

# The network layer itself sends a request again once when its connection is
# closed unanswered; two closed connections make the load fail.
export LD_PRELOAD="$shim" QUIBRA_TEST_CHIUSE=2
run_selftest "$WORK/run" "$HERE/scripts/load-retry.js" 60 "$WORK/a.pdf"
cat "$WORK/run/result.json"; echo
grep -q 'the page did not load' "$WORK/run/stderr.log" || fail "the first exchange did not fail"
[ "$(json_get "$WORK/run/result.json" opened)" = '[["a.pdf"]]' ] || fail "the file did not reach the page once"
case "$(json_get "$WORK/run/result.json" url)" in
  http://127.0.0.1:*/) ;;
  *) fail "the script did not run on the served page" ;;
esac
[ "$(grep -c '^run$' "$WORK/run/result.json.log")" -eq 1 ] || fail "the script ran more than once"

export QUIBRA_TEST_CHIUSE=tutte
timeout -k 5 60 "$QUIBRA" "$WORK/a.pdf" > "$WORK/out.log" 2>&1 &
pid=$!
# The first try and three more, then the alert alone on screen.
n=0
until [ "$(grep -c 'the page did not load' "$WORK/out.log")" -ge 4 ]; do
  n=$((n + 1)); [ "$n" -lt 300 ] || fail "the first address was not tried 4 times"; sleep 0.1
done
sleep 1   # the main window is taken off screen as the alert comes
wait_alert
xdotool windowfocus --sync "$ALERT" key Return
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "the app did not quit after the alert (status $rc)"
tries=$(grep -c 'the page did not load' "$WORK/out.log" || true)
[ "$tries" -eq 4 ] || fail "expected the first try and 3 more, saw $tries"
echo OK

#!/bin/sh
# The busy confirmation, answered with real X input: keep working, then close
# anyway; and closing the window while busy asks once and quits.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
command -v xdotool >/dev/null || fail "xdotool is needed"

dialog() {  # waits for the confirmation to be on screen, gives its window id
  n=0
  while :; do
    for w in $(xdotool search --onlyvisible --name '^quibra$' 2>/dev/null); do
      [ "$w" = "${1:-}" ] && continue
      echo "$w"
      return 0
    done
    n=$((n + 1))
    [ "$n" -lt 150 ] || fail "the confirmation did not appear"
    sleep 0.1
  done
}

start_selftest "$WORK/run" "$HERE/scripts/busy.js" 60
wait_log "$WORK/run/result.json.log" busy 40
d=$(dialog)
xdotool windowfocus --sync "$d" key Return     # the default: keep working
wait_log "$WORK/run/result.json.log" alive 20
sleep 0.5
d=$(dialog)
xdotool windowfocus --sync "$d" key Tab key space   # the second button: close anyway
finish_selftest "$WORK/run"
[ "$(json_get "$WORK/run/result.json" phase)" = 2 ] || fail "the first answer did not keep the app running"

# Closing the window while busy: one question, then the app quits.
export QUIBRA_SELFTEST_SHOW=1
start_selftest "$WORK/close" "$HERE/scripts/busy-close.js" 40
wait_log "$WORK/close/result.json.log" busy-close 40
main=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
xdotool windowfocus --sync "$main" key ctrl+w
d=$(dialog "$main")
xdotool windowfocus --sync "$d" key Tab key space
rc=0
wait "$APP_PID" || rc=$?
[ "$rc" -eq 0 ] || fail "closing the window while busy did not quit (status $rc)"
echo OK

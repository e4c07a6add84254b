#!/bin/sh
# The busy confirmation where no X11 tool can press its buttons (Wayland): the
# page asks to quit and answers the question with synthetic keys. Keep working
# leaves the app running and the question closed; closing the window while
# busy asks once, and close anyway quits.
. "$(dirname "$0")/lib.sh" "$@"
test_tree

# asked RUNDIR SCRIPT LINES — runs SCRIPT until the app quits by itself; its
# log must be exactly LINES: a quit that did not ask would end it earlier.
asked() {
  start_selftest "$1" "$HERE/scripts/$2" 60
  rc=0
  wait "$APP_PID" || rc=$?
  [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] || fail "$2: the app did not quit (watchdog)"
  [ "$rc" -eq 0 ] || fail "$2: the app ended with status $rc"
  got=$(tr '\n' ' ' < "$1/result.json.log")
  [ "$got" = "$3" ] || fail "$2: log '$got', expected '$3'"
}
asked "$WORK/run" busy-wayland.js "busy asked alive "
asked "$WORK/close" busy-close-wayland.js "busy-close asked "
echo OK

#!/bin/sh
# The self-test window, shown and asked to minimise after 2.5 s, is iconified
# by the window manager, and the page goes on running while it is hidden.
# Xvfb has no window manager of its own, so one runs for this test.
. "$(dirname "$0")/lib.sh" "$@"
wm=""
trap 'kill $wm 2>/dev/null || true; pulisci' EXIT
start_wm

export QUIBRA_SELFTEST_SHOW=1 QUIBRA_SELFTEST_RIDUCI=2.5
start_selftest "$WORK/run" "$HERE/scripts/minimise.js" 90
iconic() {
  for w in $(xdotool search --name '^quibra$' 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
  done
  return 1
}
# On screen first; on a loaded machine it may already be iconic by the time
# we look, which the window manager only does to a window it mapped.
n=0
while [ -z "$(xdotool search --onlyvisible --name '^quibra$' 2>/dev/null)" ] && ! iconic; do
  n=$((n + 1)); [ "$n" -lt 300 ] || fail "the window was never on screen"; sleep 0.1
done
# Then iconic to the window manager, and no longer on screen.
n=0
until iconic; do
  n=$((n + 1)); [ "$n" -lt 300 ] || fail "the window was not minimised"; sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^quibra$' 2>/dev/null)" ] || fail "a minimised window is on screen"
finish_selftest "$WORK/run"
cat "$WORK/run/result.json"; echo
[ "$(json_get "$WORK/run/result.json" hidden)" = true ] || fail "the page did not see itself hidden"
[ "$(json_get "$WORK/run/result.json" ticks)" = 6 ] || fail "the hidden page stopped running"
[ "$(json_get "$WORK/run/result.json" stillHidden)" = true ] || fail "the window came back by itself"
echo OK

#!/bin/sh
# A page in a hidden self-test window, and in a minimised one, runs at full
# speed: 50 chained zero-delay timers finish far below the second each a
# throttled hidden page gives them.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
check() {  # RUNDIR
  cat "$1/result.json"; echo
  [ "$(json_get "$1/result.json" hidden)" = true ] || fail "the page was not hidden"
  ms=$(json_get "$1/result.json" timersMs)
  # Throttled, the 50 timers take about 38 s; at full speed a small fraction of a second.
  node -e 'process.exit(Number(process.argv[1]) < 1500 ? 0 : 1)' "$ms" || fail "50 timers took $ms ms hidden"
}

run_selftest "$WORK/hidden" "$HERE/scripts/hidden-speed.js" 90
check "$WORK/hidden"

# Minimised by the window manager (Xvfb has none of its own).
wm=""
trap 'kill $wm 2>/dev/null || true; pulisci' EXIT
start_wm
QUIBRA_SELFTEST_SHOW=1 QUIBRA_SELFTEST_RIDUCI=1 run_selftest "$WORK/minimised" "$HERE/scripts/hidden-speed.js" 90
check "$WORK/minimised"
echo OK

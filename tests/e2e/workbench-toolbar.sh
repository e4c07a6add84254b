#!/bin/sh
# The workbench's bars at 1240 (the default), 1024 and 800 px wide in each
# language: one row each, nothing overlapping (the page checks it); the window
# is resized here when the page asks in its log. Screenshots kept.
. "$(dirname "$0")/lib.sh" "$@"
command -v xdotool > /dev/null || fail "xdotool is needed"
export QUIBRA_SELFTEST_SHOW=1
R="$WORK/run"
start_selftest "$R" "$(workbench_script workbench-toolbar)" 120
wait_log "$R/result.json.log" "width 1240" 60
main=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
[ -n "$main" ] || fail "the window is not on screen"
for w in 1024 800; do
  wait_log "$R/result.json.log" "width $w" 60
  xdotool windowsize "$main" "$w" 840
done
finish_selftest "$R"
cat "$R/result.json"; echo
for shot in "$R"/toolbar-*.png; do
  if [ -f "$shot" ]; then cp "$shot" "$ARTIFACTS/"; fi
done
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"
echo OK

#!/bin/sh
# The page's context menu holds only editing items: right-clicking a link
# (whose items would all fetch or open it) shows no menu at all, right-clicking
# a text field shows one.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
export QUIBRA_SELFTEST_SHOW=1
start_selftest "$WORK/run" "$HERE/scripts/context-menu.js" 60
wait_log "$WORK/run/result.json.log" ready 40
main=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
[ -n "$main" ] || fail "the window is not on screen"
windows() { xdotool search --onlyvisible --classname quibra 2>/dev/null | wc -l; }
[ "$(windows)" -eq 1 ] || fail "more than the main window on screen"
# The link "outside", under the menu bar.
xdotool mousemove --window "$main" 30 230 click 3
sleep 1
[ "$(windows)" -eq 1 ] || fail "right-clicking a link opened a menu"
# The text field: Cut, Copy, Paste and the other editing items.
xdotool mousemove --window "$main" 100 120 click 1 click 3
n=0
until [ "$(windows)" -eq 2 ]; do
  n=$((n + 1)); [ "$n" -lt 50 ] || fail "right-clicking a text field opened no menu"; sleep 0.1
done
xdotool key Escape
finish_selftest "$WORK/run"
echo OK

#!/bin/sh
# "light" gives light widgets and the light background under a dark GTK
# theme, "dark" the dark ones; read from the menu bar's pixels on screen.
# The third argument is the pixel reader.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
pixel=$3
export GTK_THEME=Adwaita:dark QUIBRA_SELFTEST_SHOW=1
start_selftest "$WORK/run" "$HERE/scripts/theme.js" 60
menubar() {  # the top strip of the window: common colour, darkest, lightest
  w=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
  [ -n "$w" ] || fail "the window is not on screen"
  "$pixel" "$w" 0 0 400 22 || fail "cannot read the window"
}
wait_log "$WORK/run/result.json.log" light 40
set -- $(menubar)
echo "light: $*"
[ "$1" = 247,247,248 ] || fail "light background expected, found $1"
[ "$2" -lt 100 ] || fail "the menu bar's text is not dark (darkest $2): dark widgets"
wait_log "$WORK/run/result.json.log" dark 20
set -- $(menubar)
echo "dark: $*"
[ "$1" = 32,32,35 ] || fail "dark background expected, found $1"
[ "$3" -gt 150 ] || fail "the menu bar's text is not light (lightest $3)"
finish_selftest "$WORK/run"
echo OK

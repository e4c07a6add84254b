#!/bin/sh
# "light" gives light widgets and the light background under a dark GTK
# theme, "dark" the dark ones; without a preference the desktop's colour
# scheme is followed as it changes. Read from the menu bar's pixels on screen.
# The third argument is the pixel reader, the fourth a stand-in settings portal.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
pixel=$3 portale=$4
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

# No preference: the portal's scheme decides, light first, then dark.
"$portale" 2 &
ppid=$!
trap 'kill "$ppid" 2>/dev/null || true; pulisci' EXIT
n=0
until gdbus introspect --session --dest org.freedesktop.portal.Desktop \
  --object-path /org/freedesktop/portal/desktop > /dev/null 2>&1; do
  n=$((n + 1)); [ "$n" -lt 100 ] || fail "the stand-in portal did not start"; sleep 0.1
done
start_selftest "$WORK/system" "$HERE/scripts/theme-system.js" 60
wait_log "$WORK/system/result.json.log" ready 40
set -- $(menubar)
echo "system light: $*"
[ "$1" = 247,247,248 ] || fail "the desktop's light scheme gave $1"
kill -USR1 "$ppid"
n=0
until set -- $(menubar) && [ "$1" = 32,32,35 ] && [ "$3" -gt 150 ]; do
  n=$((n + 1)); [ "$n" -lt 50 ] || fail "the change to the dark scheme was not followed: $*"; sleep 0.1
done
echo "system dark: $*"
finish_selftest "$WORK/system"
echo OK

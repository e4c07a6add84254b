#!/bin/sh
# "light" gives light widgets and the light background under a dark GTK
# theme, "dark" the dark ones; without a preference the desktop's colour
# scheme is followed as it changes. Read from the menu bar's pixels on screen.
# The third argument is the pixel reader, the fourth a stand-in settings portal.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
pixel=$3 portale=$4
export GTK_THEME=Adwaita:dark QUIBRA_SELFTEST_SHOW=1
menubar() {  # the top strip of the window: common colour, darkest, lightest
  w=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
  [ -n "$w" ] || fail "the window is not on screen"
  "$pixel" "$w" 0 0 400 22 || fail "cannot read the window"
}
# expect NAME light|dark — waits (5 s at most) for the menu bar to show the
# variant: its background, and text darker or lighter than it.
expect() {
  n=0
  while :; do
    set -- "$1" "$2" $(menubar)
    if [ "$2" = light ]; then
      [ "$3" = 247,247,248 ] && [ "$4" -lt 100 ] && break
    else
      [ "$3" = 32,32,35 ] && [ "$5" -gt 150 ] && break
    fi
    n=$((n + 1)); [ "$n" -lt 50 ] || fail "$1: $2 menu bar expected, found colour $3, darkest $4, lightest $5"
    sleep 0.1
  done
  echo "$1: $2 ($3 $4 $5)"
}

start_selftest "$WORK/run" "$HERE/scripts/theme.js" 60
wait_log "$WORK/run/result.json.log" light 40
expect preference light
wait_log "$WORK/run/result.json.log" dark 20
expect preference dark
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
expect desktop light
kill -USR1 "$ppid"
expect desktop dark
finish_selftest "$WORK/system"
echo OK

#!/bin/sh
# A damaged package: the menu is installed, the alert is shown, and after it
# is dismissed the app quits without ever showing its window.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
pak="$WORK/inst/share/quibra/app.pak"
# Flip one byte of the sealed index.
printf '\377' | dd of="$pak" bs=1 seek=20 conv=notrunc 2>/dev/null
timeout -k 5 40 "$QUIBRA" > "$WORK/out.log" 2>&1 &
pid=$!
wait_alert
gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra/menus/menubar \
  --method org.gtk.Menus.Start "[0,1,2,3]" | grep -q "'Quit quibra'" || fail "menu not installed before the alert"
xdotool windowfocus --sync "$ALERT" key Return
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "the app did not quit after the alert (status $rc)"
echo OK

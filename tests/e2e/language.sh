#!/bin/sh
# The menu bar is rebuilt in the page's language after the next page load;
# read from the menus the application exports on the session bus.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
menus() {
  gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra/menus/menubar \
    --method org.gtk.Menus.Start "[0,1,2,3,4,5,6,7,8,9]"
}
start_selftest "$WORK/run" "$HERE/scripts/language.js" 60
wait_log "$WORK/run/result.json.log" menu1 40
m1=$(menus)
echo "$m1" | grep -q "'Quit quibra'" || fail "English menu expected first: $m1"
echo "$m1" | grep -q "'Edit'" || fail "English Edit menu expected"
wait_log "$WORK/run/result.json.log" menu2 40
m2=$(menus)
finish_selftest "$WORK/run"
for label in "'quibra beenden'" "'Bearbeiten'" "'Über quibra'" "'Fenster'" "'Schliessen'" "'Alles auswählen'"; do
  echo "$m2" | grep -q "$label" || fail "German menu item $label missing: $m2"
done
echo OK

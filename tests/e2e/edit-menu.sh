#!/bin/sh
# The Edit menu's Undo, Redo and Select All reach the page's documents, and
# a text field's own editing when one has the focus.
. "$(dirname "$0")/lib.sh" "$@"
act() {
  gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra \
    --method org.gtk.Actions.Activate "$1" '[]' '{}' > /dev/null || fail "menu action $1"
}
R="$WORK/run"
start_selftest "$R" "$HERE/scripts/edit-menu.js" 90
wait_log "$R/result.json.log" undo 60
act undo
wait_log "$R/result.json.log" redo 20
act redo
wait_log "$R/result.json.log" select-all 20
act select-all
wait_log "$R/result.json.log" field 20
act select-all
finish_selftest "$R"
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"
echo OK

#!/bin/sh
# Pending saves go when the page that began them does: reloaded here, killed
# in web-process.sh.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
R="$WORK/run"
run_selftest "$R" "$HERE/scripts/saves-dropped.js" 60
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "the save outlived its page: $(json_get "$R/result.json" esito)"
grep -qx begun "$R/result.json.log" || fail "no save was begun"
echo OK

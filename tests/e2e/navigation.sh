#!/bin/sh
# Scripted and clicked navigations to outside addresses stay on the page.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
run_selftest "$WORK/run" "$HERE/scripts/navigation.js" 90
cat "$WORK/run/result.json"; echo
[ "$(json_get "$WORK/run/result.json" ok)" = true ] || fail "navigation checks failed"
echo OK

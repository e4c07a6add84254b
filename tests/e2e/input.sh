#!/bin/sh
# Clicks, a drag, keys and text typed into a field through synthetic input.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
run_selftest "$WORK/run" "$HERE/scripts/input.js" 120
cat "$WORK/run/result.json"; echo
[ "$(json_get "$WORK/run/result.json" ok)" = true ] || fail "input checks failed"
# The events carried the seat's devices, so GDK had nothing to complain of.
if grep -E "Gdk-CRITICAL|not holding a GdkDevice" "$WORK/run/stderr.log"; then fail "GDK criticals"; fi
echo OK

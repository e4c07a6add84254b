#!/bin/sh
# A failing test script leaves a result file with valid JSON and the app quits.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
run_selftest "$WORK/run" "$HERE/scripts/fails.js" 60
cat "$WORK/run/result.json"; echo
msg=$(json_get "$WORK/run/result.json" error) || fail "result file is not valid JSON"
case "$msg" in
  *'broken "quoted" \ path'*) ;;
  *) fail "error description missing: $msg" ;;
esac
head -c 11 "$WORK/run/result.json" | grep -q '^{"error": "' || fail "result shape"
echo OK

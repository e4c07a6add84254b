#!/bin/sh
# Downloads are cancelled, fullscreen is refused, alert/confirm/prompt/print
# answer at once without a window (confirm false, prompt null).
. "$(dirname "$0")/lib.sh" "$@"
test_tree
run_selftest "$WORK/run" "$HERE/scripts/page-limits.js" 60
cat "$WORK/run/result.json"; echo
[ "$(json_get "$WORK/run/result.json" confirmed)" = false ] || fail "confirm did not answer false"
[ "$(json_get "$WORK/run/result.json" prompted)" = null ] || fail "prompt did not answer null"
[ "$(json_get "$WORK/run/result.json" fullscreen)" = false ] || fail "the page went fullscreen"
saved=$(find "$WORK" -path "$WORK/inst" -prune -o \( -name 'scaricato*' -o -name 'scarica.bin*' \) -print)
[ -z "$saved" ] || fail "a download was saved: $saved"
echo OK

#!/bin/sh
# Message bodies of every kind through the real web view (scripts/page-values.js);
# the bytes they leave on disk are checked here.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
R="$WORK/run"
# A sparse archived file of 1.6 GB, read with one call asking for all of it.
mkdir -p "$R/dati-prova/archivio"
truncate -s 1600000000 "$R/dati-prova/archivio/grande.bin"
run_selftest "$R" "$HERE/scripts/page-values.js" 120
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"
D="$R/dati-prova"
# The unpaired surrogate is U+FFFD in the file, and the text is whole.
printf '{"a":"x\357\277\275y"}' | cmp - "$D/preferenze.json" || { od -c "$D/preferenze.json" | head; fail "preferences bytes"; }
[ -f "$D/salvati/a_b.pdf" ] || fail "the name with U+0000 was cut"
[ "$(stat -c %s "$D/salvati/x.pdf")" -eq $((6 * 1024 * 1024)) ] || fail "the save that received large values"
# A line logged by a body posted directly, its surrogate as U+FFFD.
grep -qx "$(printf 'x\357\277\275y')" "$R/result.json.log" || fail "logged line with a lone surrogate"
echo OK

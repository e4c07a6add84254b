#!/bin/sh
# Every bridge command through the real app; results checked on disk here.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
R="$WORK/run"
mkdir -p "$R"
# An existing log is appended to, not replaced.
printf 'before\n' > "$R/result.json.log"
# A hidden file and a sub-folder that the archive commands must not show.
mkdir -p "$R/dati-prova/archivio/sub"
printf 'secret' > "$R/dati-prova/archivio/.hidden"
run_selftest "$R" "$HERE/scripts/bridge.js" 120
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"
D="$R/dati-prova"
# save_finish in self-test mode: the folder "salvati", unique names, exact bytes.
[ "$(cat "$D/salvati/report.pdf")" = "%PDF-hello" ] || fail "saved document content"
[ -f "$D/salvati/report (2).pdf" ] || fail "second save not numbered"
[ -f "$D/salvati/a_b_c_.pdf" ] || fail "unsafe name not made safe"
[ ! -s "$D/salvati/documento.pdf" ] && [ -f "$D/salvati/documento.pdf" ] || fail "empty save"
# The archive: what is left after the page deleted one entry.
ls -A "$D/archivio" | sort > "$WORK/arch.txt"
printf '.hidden\narchived (2).pdf\nsub\n' | sort | diff - "$WORK/arch.txt" || fail "archive folder content"
[ "$(cat "$D/archivio/archived (2).pdf")" = "0123456789" ] || fail "archived bytes"
# Preferences: exact bytes written by prefs_merge.
printf '%s' '{"a\/b":"x\/y","n":5,"quibra-theme":"dark","z":"è"}' | cmp - "$D/preferenze.json" || {
  cat "$D/preferenze.json"; fail "preferences bytes"; }
# The log: appended lines.
printf 'before\none\ntwo\n' | cmp - "$R/result.json.log" || fail "log lines"
# Snapshots beside the result file.
[ -s "$R/step_1.png" ] || fail "snapshot step/1 missing"
head -c 8 "$R/step_1.png" | od -An -c | grep -q 'P   N   G' || fail "snapshot is not a PNG"
cp "$R/step_1.png" "$ARTIFACTS/bridge-snapshot.png"
echo OK

#!/bin/sh
# A file that stops the engine costs only that file: with a sound document
# (turned, moved, selected pages) and a password-protected one open, a file
# whose content inflates past the engine's memory is opened while a save
# runs. The save fails plainly and leaves nothing; the engine starts again
# by itself, the sound documents are open as they were and save whole; the
# file is named, and after stopping the engine twice it is not tried again.
. "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo (poppler-utils) is needed"
command -v qpdf > /dev/null || fail "qpdf is needed"
SRC=$(cd "$HERE/../.." && pwd)

R="$WORK/run"
A="$R/dati-prova/archivio"
mkdir -p "$A" "$WORK/docs"
python3 "$HERE/make-bomb.py" "$A/bomb.pdf" || fail "cannot make the inflating file"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/d.pdf" 2 D || fail "cannot make fixture D"
qpdf --encrypt geheim owner-secret 256 -- "$WORK/docs/d.pdf" "$A/locked.pdf" || fail "cannot encrypt fixture D"

start=$(date +%s)
run_selftest "$R" "$(workbench_script engine-stop)" 240
echo "app run: $(($(date +%s) - start)) s"
cat "$R/result.json"; echo
if [ -f "$R/result.json.log" ]; then cat "$R/result.json.log"; fi
if [ "$(json_get "$R/result.json" ok)" != true ]; then
  why=$(json_get "$R/result.json" errors)
  [ "$why" != undefined ] || why=$(json_get "$R/result.json" error)
  fail "page checks failed: $why"
fi

# The two saves made after the stop, and nothing of the one it cut short.
saved=$(json_get "$R/result.json" saved.path)
locked=$(json_get "$R/result.json" savedLocked.path)
[ "$(ls -A "$R/dati-prova/salvati" | sort)" = "$(printf '%s\n' "$(basename "$saved")" "$(basename "$locked")" | sort)" ] ||
  fail "salvati holds: $(ls -A "$R/dati-prova/salvati")"
for f in "$saved" "$locked"; do qpdf --check "$f" > /dev/null || fail "qpdf --check: $f"; done
# fixture-A: page 3 moved first, page 2 turned a quarter.
got=$(pdfinfo -f 1 -l 9 "$saved" | sed -n 's/^Page *[0-9]* size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p; s/^Page *[0-9]* rot: *\([0-9]*\)/\1/p' | paste -d' ' - -)
want='320 x 400 0
300 x 400 0
310 x 400 90'
[ "$got" = "$want" ] || { printf 'got:\n%s\n' "$got" >&2; fail "fixture-A as saved after the stop"; }
[ "$(pdfinfo "$locked" | sed -n 's/^Pages: *//p')" = 2 ] || fail "locked.pdf: page count"
[ "$(pdfinfo -f 1 -l 1 "$locked" | sed -n 's/^Page *1 rot: *//p')" = 180 ] || fail "locked.pdf: the first page's turn"
echo OK

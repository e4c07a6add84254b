#!/bin/sh
# The bundled workbench: two fixture PDFs opened from the command line are
# merged, edited, saved and archived; the files are checked here with pdfinfo.
. "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo (poppler-utils) is needed"
BUILD=$(cd "$(dirname "$QUIBRA")/.." && pwd)
export QUIBRA_NODE_MODULES="$BUILD/webapp/npm/node_modules"
SRC=$(cd "$HERE/../.." && pwd)

# Fixtures made now: page i of label L measures (300 + 10i) x (400 + 10(L - A)) pt.
mkdir -p "$WORK/docs"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/fixture-A.pdf" 3 A || fail "cannot make fixture A"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/fixture-B.pdf" 2 B || fail "cannot make fixture B"

R="$WORK/run"
start=$(date +%s)
run_selftest "$R" "$HERE/scripts/workbench.js" 60 "$WORK/docs/fixture-A.pdf" "$WORK/docs/fixture-B.pdf"
echo "app run: $(($(date +%s) - start)) s"
cat "$R/result.json"; echo
if [ -f "$R/result.json.log" ]; then cat "$R/result.json.log"; fi
# The screenshots are kept whatever the checks say.
for theme in light dark; do
  if [ -f "$R/workbench-$theme.png" ]; then cp "$R/workbench-$theme.png" "$ARTIFACTS/workbench-$theme.png"; fi
done
if [ "$(json_get "$R/result.json" ok)" != true ]; then
  # Either the page's own list, or the host's report of a script that threw.
  why=$(json_get "$R/result.json" errors)
  [ "$why" != undefined ] || why=$(json_get "$R/result.json" error)
  fail "page checks failed: $why"
fi
D="$R/dati-prova"

for theme in light dark; do
  shot="$R/workbench-$theme.png"
  [ "$(json_get "$R/result.json" "shots.$theme")" = "$shot" ] || fail "snapshot path ($theme)"
  head -c 8 "$shot" | od -An -c | grep -q 'P   N   G' || fail "snapshot is not a PNG ($theme)"
done
if cmp -s "$R/workbench-light.png" "$R/workbench-dark.png"; then fail "both themes gave the same screenshot"; fi

# pages FILE — "size rot" per page: A-1, A-2 turned a quarter, A-3, B-1.
pages() {
  pdfinfo -f 1 -l 99 "$1" | sed -n 's/^Page *[0-9]* size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p; s/^Page *[0-9]* rot: *\([0-9]*\)/\1/p' |
    paste -d' ' - -
}
expected='300 x 400 0
310 x 400 90
320 x 400 0
300 x 410 0'
check_pdf() {
  [ "$(pdfinfo "$1" | sed -n 's/^Pages: *//p')" = 4 ] || fail "$2: page count"
  got=$(pages "$1")
  [ "$got" = "$expected" ] || { printf 'got:\n%s\n' "$got" >&2; fail "$2: page sizes and rotation"; }
}

# The saved document: the only file in "salvati", the one the page was told about.
saved=$(json_get "$R/result.json" saved.path)
[ "$(ls -A "$D/salvati")" = "$(basename "$saved")" ] || fail "salvati holds: $(ls -A "$D/salvati")"
[ "$(wc -c < "$saved")" -eq "$(json_get "$R/result.json" saved.size)" ] || fail "saved size"
check_pdf "$saved" "saved document"

# The archive: exactly the one entry the page kept, complete.
kept=$(json_get "$R/result.json" kept.name)
[ "$(ls -A "$D/archivio")" = "$kept" ] || fail "archive holds: $(ls -A "$D/archivio")"
[ "$(wc -c < "$D/archivio/$kept")" -eq "$(json_get "$R/result.json" kept.size)" ] || fail "archived size"
check_pdf "$D/archivio/$kept" "archived document"

# The last theme chosen was stored for the next launch.
[ "$(json_get "$D/preferenze.json" quibra-theme)" = dark ] || fail "theme preference: $(cat "$D/preferenze.json")"
echo OK

#!/bin/sh
# The bundled workbench: fixture PDFs opened from the command line, one of
# them owner-protected and one with a user password, are unlocked, merged,
# edited, saved and archived; the files are checked here with pdfinfo and
# qpdf (page sizes and turns, bookmarks, links, no encryption left).
. "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo (poppler-utils) is needed"
command -v qpdf > /dev/null || fail "qpdf is needed"
BUILD=$(cd "$(dirname "$QUIBRA")/.." && pwd)
export QUIBRA_NODE_MODULES="$BUILD/webapp/npm/node_modules"
SRC=$(cd "$HERE/../.." && pwd)

# Fixtures made now: page i of label L measures (300 + 10i) x (400 + 10(L - A)) pt.
mkdir -p "$WORK/docs"
# A has bookmarks and links (page i to i + 1 explicitly, to i - 1 by name);
# B has bookmarks. C is owner-protected (opens without asking), D needs the
# user password "geheim".
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/fixture-A.pdf" 3 A outline,links || fail "cannot make fixture A"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/fixture-B.pdf" 2 B outline || fail "cannot make fixture B"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/c.pdf" 2 C || fail "cannot make fixture C"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/d.pdf" 1 D outline || fail "cannot make fixture D"
qpdf --encrypt "" owner-only 256 --modify=none --extract=n -- "$WORK/docs/c.pdf" "$WORK/docs/owner.pdf" ||
  fail "cannot encrypt fixture C"
qpdf --encrypt geheim owner-secret 256 -- "$WORK/docs/d.pdf" "$WORK/docs/locked.pdf" || fail "cannot encrypt fixture D"

R="$WORK/run"
start=$(date +%s)
run_selftest "$R" "$(workbench_script workbench)" 90 "$WORK/docs/fixture-A.pdf" "$WORK/docs/fixture-B.pdf" \
  "$WORK/docs/owner.pdf" "$WORK/docs/locked.pdf"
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

# The saved documents: the three files in "salvati", the ones the page was told about.
saved=$(json_get "$R/result.json" saved.path)
locked=$(json_get "$R/result.json" savedLocked.path)
owner=$(json_get "$R/result.json" savedOwner.path)
[ "$(ls -A "$D/salvati" | sort)" = "$(printf '%s\n' "$(basename "$saved")" "$(basename "$locked")" "$(basename "$owner")" | sort)" ] ||
  fail "salvati holds: $(ls -A "$D/salvati")"
[ "$(wc -c < "$saved")" -eq "$(json_get "$R/result.json" saved.size)" ] || fail "saved size"
check_pdf "$saved" "saved document"

# What the saved files hold, read by qpdf: bookmarks, where the links go, encryption.
structure() { node "$HERE/workbench-check.mjs" "$1" || fail "cannot read $1 with qpdf"; }
for f in "$saved" "$locked" "$owner"; do
  qpdf --check "$f" > /dev/null || fail "qpdf --check: $f"
done
got=$(structure "$locked")
[ "$got" = '{"outline":[["D chapter",0,[["D page 1",0]]]],"links":[[]],"encrypted":false}' ] ||
  fail "the unlocked document as saved: $got"
[ "$(pdfinfo "$owner" | sed -n 's/^Pages: *//p')" = 2 ] || fail "owner-protected document: page count"
got=$(structure "$owner")
[ "$got" = '{"outline":[],"links":[[],[]],"encrypted":false}' ] || fail "the owner-protected document as saved: $got"
# Merged A (3 pages) then B (2), B-2 deleted: one entry per source; A's
# links still reach A's pages, at their places in the result.
want='{"outline":[["fixture-A",0,[["A chapter",0,[["A page 1",0],["A page 2",1],["A page 3",2]]]]],["fixture-B",3,[["B chapter",3,[["B page 1",3]]]]]],"links":[[1,2],[2,0],[0,1],[]],"encrypted":false}'
got=$(structure "$saved")
[ "$got" = "$want" ] || { printf 'got:  %s\nwant: %s\n' "$got" "$want" >&2; fail "bookmarks and links of the merged document"; }

# The archive: exactly the one entry the page kept, complete.
kept=$(json_get "$R/result.json" kept.name)
[ "$(ls -A "$D/archivio")" = "$kept" ] || fail "archive holds: $(ls -A "$D/archivio")"
[ "$(wc -c < "$D/archivio/$kept")" -eq "$(json_get "$R/result.json" kept.size)" ] || fail "archived size"
check_pdf "$D/archivio/$kept" "archived document"

# The last theme chosen was stored for the next launch.
[ "$(json_get "$D/preferenze.json" quibra-theme)" = dark ] || fail "theme preference: $(cat "$D/preferenze.json")"
echo OK

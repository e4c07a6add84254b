#!/bin/sh
# The bundled workbench with files as they come: a damaged PDF that readers
# can rebuild opens and saves; a cut-off one and a file that is no PDF are
# refused with the page's message; real manuals found under /usr/share/doc
# open and save back whole, with their bookmarks and where their links go,
# and one of them, given a user password, opens with it and is saved without.
# The saved files are checked here with pdfinfo and qpdf.
. "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo (poppler-utils) is needed"
command -v qpdf > /dev/null || fail "qpdf is needed"
BUILD=$(cd "$(dirname "$QUIBRA")/.." && pwd)
SRC=$(cd "$HERE/../.." && pwd)

mkdir -p "$WORK/docs"
cd "$WORK/docs"
node "$SRC/webapp/test/make-fixture.mjs" good.pdf 3 A outline,links || fail "cannot make the fixture"
# Every cross-reference offset wrong: the table has to be rebuilt.
sed 's/^[0-9]\{10\} 00000 n/0000000001 00000 n/' good.pdf > repairable.pdf
qpdf --check repairable.pdf > /dev/null 2>&1 && fail "the damaged fixture is not damaged"
qpdf repairable.pdf qpdf-repaired.pdf > /dev/null 2>&1 || [ $? -eq 3 ] || fail "qpdf cannot repair the fixture"
head -c 300 good.pdf > cutoff.pdf
echo "just text" > notes.pdf
# Real manuals, when this machine has some (documentation may be left out of
# minimal systems); the smallest two of a few known ones.
real=""
for f in /usr/share/doc/fontconfig/fontconfig-user.pdf.gz /usr/share/doc/bzip2/manual.pdf.gz \
  /usr/share/doc/libtasn1-doc/libtasn1.pdf /usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .gz)
  case $f in *.gz) gzip -dc "$f" > "$name" ;; *) cp "$f" "$name" ;; esac
  if pdfinfo "$name" > /dev/null 2>&1; then real="$real $name"; else rm -f "$name"; fi
  [ "$(echo $real | wc -w)" -lt 2 ] || break
done
echo "real documents:${real:- none found}"
locked=""
if [ -n "$real" ]; then
  first=$(echo $real | cut -d' ' -f1)
  qpdf --encrypt geheim owner-secret 256 -- "$first" locked-manual.pdf || fail "cannot encrypt $first"
  locked=locked-manual.pdf
fi

R="$WORK/run"
# shellcheck disable=SC2086
run_selftest "$R" "$(workbench_script workbench-files)" 90 repairable.pdf cutoff.pdf notes.pdf $real $locked
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"

# Each opened file saved back: every page there, and clean for qpdf.
# A real manual (and the locked copy of the first) also keeps its bookmarks
# and where its links go, and is saved without encryption.
for name in repairable.pdf $real $locked; do
  saved=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).saved[process.argv[2]] ?? "")' \
    "$R/result.json" "$name")
  [ -f "$saved" ] || fail "$name was not saved"
  case $name in
    repairable.pdf) source=good.pdf ;;
    locked-manual.pdf) source=$first ;;
    *) source=$name ;;
  esac
  want=$(pdfinfo "$source" | sed -n 's/^Pages: *//p')
  got=$(pdfinfo "$saved" | sed -n 's/^Pages: *//p')
  [ "$got" = "$want" ] || fail "$name saved with $got pages of $want"
  qpdf --check "$saved" > /dev/null || fail "qpdf --check: $name as saved"
  [ "$name" = repairable.pdf ] && continue
  want=$(node "$HERE/workbench-check.mjs" "$source")
  got=$(node "$HERE/workbench-check.mjs" "$saved")
  [ "$got" = "$want" ] || { printf 'got:  %.600s\nwant: %.600s\n' "$got" "$want" >&2; fail "$name: bookmarks or links not kept"; }
  echo "$name: $(echo "$got" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const j=JSON.parse(s);const n=(o)=>o.reduce((k,x)=>k+1+(Array.isArray(x[2])?n(x[2]):0),0);console.log(n(j.outline)+" bookmarks, "+j.links.flat().length+" links kept")})')"
done
chosen=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).saved["chosen.pdf"] ?? "")' "$R/result.json")
[ -f "$chosen" ] && [ "$(pdfinfo "$chosen" | sed -n 's/^Pages: *//p')" = 5 ] || fail "the chosen file was not saved with its 5 pages"
# The split parts: pages 1-2 and 3 saved, pages 1 and 2-3 archived.
parts() {
  node -e 'const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    for (const p of r[process.argv[2]].parts) console.log(p.path ?? process.argv[3] + "/" + p.name)' "$R/result.json" "$1" "$2"
}
got=$(parts split "" | while read -r f; do pdfinfo "$f" | sed -n 's/^Pages: *//p'; done | tr '\n' ' ')
[ "$got" = "2 1 " ] || fail "saved split parts have $got pages"
got=$(parts splitKept "$R/dati-prova/archivio" | while read -r f; do pdfinfo "$f" | sed -n 's/^Pages: *//p'; done | tr '\n' ' ')
[ "$got" = "1 2 " ] || fail "archived split parts have $got pages"
[ "$(parts split "" | head -1 | xargs basename)" = repairable-p1-2.pdf ] || fail "split part name: $(parts split "" | head -1)"
echo OK

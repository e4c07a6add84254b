#!/bin/sh
# The workbench's tools for scans, images and properties on real files: a
# real JPEG and a real PNG open as one-page documents (a cut-off JPEG and a
# PNG declaring billions of pixels are refused, each alone, with the page's
# message) and are merged and saved with a PDF; a real manual's properties
# are set (Unicode title) and saved into its information dictionary and XMP;
# two fixtures are interleaved as fronts and backs, reversed and saved; the
# manual is split at its top-level bookmarks into the archive. The saved
# files are checked here with pdfinfo and qpdf.
. "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo (poppler-utils) is needed"
command -v qpdf > /dev/null || fail "qpdf is needed"
SRC=$(cd "$HERE/../.." && pwd)

mkdir -p "$WORK/docs"
cd "$WORK/docs"
node "$SRC/webapp/test/make-fixture.mjs" fronts.pdf 3 F || fail "cannot make the fixture"
node "$SRC/webapp/test/make-fixture.mjs" backs.pdf 3 B || fail "cannot make the fixture"
# A real manual with top-level bookmarks, when this machine has one; else
# the fixture with bookmarks.
manual=""
for f in /usr/share/doc/libtasn1-doc/libtasn1.pdf; do
  [ -f "$f" ] && pdfinfo "$f" > /dev/null 2>&1 || continue
  cp "$f" manual.pdf
  manual=$f
  break
done
[ -n "$manual" ] || node "$SRC/webapp/test/make-fixture.mjs" manual.pdf 4 M outline || fail "cannot make the fixture"
echo "manual: ${manual:-fixture}"
# A real JPEG and PNG (Node's and pip's documentation ship some), else made.
for f in /usr/share/doc/nodejs/full-white-stripe.jpg /usr/share/doc/nodejs/thin-white-stripe.jpg; do
  [ -f "$f" ] && { cp "$f" photo.jpg; break; }
done
# None of these states a resolution: their pages are at 96 dpi.
for f in /usr/share/doc/python3-pip/html/topics/deps.png /usr/share/doc/valgrind/html/images/kcachegrind_xtree.png; do
  [ -f "$f" ] && { cp "$f" drawing.png; break; }
done
[ -f photo.jpg ] || fail "no JPEG found on this machine"
[ -f drawing.png ] || fail "no PNG found on this machine"
# Hostile copies: the JPEG cut in half; a PNG header declaring 100000 × 100000.
size=$(stat -c %s photo.jpg)
head -c $((size / 2)) photo.jpg > cut.jpg
node -e '
const b = Buffer.from(require("fs").readFileSync("drawing.png"));
b.writeUInt32BE(100000, 16);
b.writeUInt32BE(100000, 20);
require("fs").writeFileSync("huge.png", b);'

R="$WORK/run"
run_selftest "$R" "$(workbench_script workbench-tools)" 150 manual.pdf photo.jpg drawing.png cut.jpg huge.png fronts.pdf backs.pdf
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"

saved() { json_get "$R/result.json" "saved.$1"; }
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
for k in images properties interleaved; do
  f=$(saved $k)
  [ -f "$f" ] || fail "$k was not saved"
  qpdf --check "$f" > /dev/null || fail "qpdf --check: $k as saved"
done
[ "$(pages "$(saved images)")" = 3 ] || fail "the images merged with a page: $(pages "$(saved images)") pages"
# Each image page as large as its image at 96 dpi (neither states a
# resolution); the JPEG kept as JPEG, the PNG's pixels compressed.
f=$(saved images)
want=$(pdfimages -list "$f" | awk 'NR > 2 && $3 == "image" && $1 <= 2 {printf "%gx%g ", $4 * 0.75, $5 * 0.75}')
got=$(pdfinfo -f 1 -l 2 "$f" | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p' | tr '\n' ' ')
[ "$got" = "$want" ] || fail "image page sizes: $got, want $want"
got=$(pdfimages -list "$f" | awk 'NR > 2 && $3 == "image" && $1 <= 2 {printf "%s ", $9}')
[ "$got" = "jpeg image " ] || fail "image encodings: $got"

# The properties, in the information dictionary and in the XMP packet.
f=$(saved properties)
title=$(json_get "$R/result.json" title)
field() { pdfinfo -enc UTF-8 "$f" | sed -n "s/^$1: *//p"; }
[ "$(field Title)" = "$title" ] || fail "title not saved: $(field Title)"
[ "$(field Author)" = "Zoë Brontë & Co" ] || fail "author not saved: $(field Author)"
[ "$(field Keywords)" = "scans, bookmarks" ] || fail "keywords not saved: $(field Keywords)"
[ -z "$(field Subject)" ] || fail "an emptied subject saved: $(field Subject)"
meta=$(pdfinfo -meta "$f")
echo "$meta" | grep -qF "<rdf:li xml:lang=\"x-default\">$title</rdf:li>" || fail "XMP title: $meta"
echo "$meta" | grep -qF "<rdf:li>Zoë Brontë &amp; Co</rdf:li>" || fail "XMP author"
echo "$meta" | grep -qF "<pdf:Keywords>scans, bookmarks</pdf:Keywords>" || fail "XMP keywords"
echo "$meta" | grep -q "<xmp:MetadataDate>20[0-9-]*T[0-9:]*Z</xmp:MetadataDate>" || fail "XMP date"
[ "$(pages "$f")" = "$(pages manual.pdf)" ] || fail "the manual saved with $(pages "$f") pages"

# Interleaved: F1 B3 F2 B2 F3 B1 (the fixtures' pages differ in size by label and place).
f=$(saved interleaved)
[ "$(pages "$f")" = 6 ] || fail "interleaved: $(pages "$f") pages"
got=$(pdfinfo -f 1 -l 6 "$f" | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p' | tr '\n' ' ')
[ "$got" = "300x450 320x410 310x450 310x410 320x450 300x410 " ] || fail "interleaved page order: $got"

# The parts at the manual's bookmarks: each clean, all the pages once.
total=0
for name in $(json_get "$R/result.json" bookmarkParts | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{for(const p of JSON.parse(s))console.log(encodeURIComponent(p.name))})'); do
  f="$R/dati-prova/archivio/$(node -e 'console.log(decodeURIComponent(process.argv[1]))' "$name")"
  [ -f "$f" ] || fail "bookmark part missing: $f ($(ls "$R/dati-prova/archivio"))"
  qpdf --check "$f" > /dev/null || fail "qpdf --check: $f"
  total=$((total + $(pages "$f")))
done
[ "$total" = "$(pages manual.pdf)" ] || fail "the bookmark parts hold $total pages of $(pages manual.pdf)"
echo OK

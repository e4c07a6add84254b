#!/bin/sh
# The workbench's find, crop and image export on a real manual (the
# fixture where this machine has none): the pages found agree with
# pdftotext's; a search of the manual forty times over shows its progress,
# leaves the page answering and stops on request; the crop made by numbers, by the white margins and by a box
# on the large view is saved as each page's /CropBox, in a file qpdf finds
# clean; pages exported as PNG images (several in one ZIP, one alone in the
# archive) have the size the resolution, crop and turn give them.
. "$(dirname "$0")/lib.sh" "$@"
for tool in qpdf pdftotext pdfinfo unzip python3; do
  command -v $tool > /dev/null || fail "$tool is needed"
done
SRC=$(cd "$HERE/../.." && pwd)

mkdir -p "$WORK/docs"
cd "$WORK/docs"
doc=""
for f in /usr/share/doc/bzip2/manual.pdf.gz /usr/share/doc/fontconfig/fontconfig-user.pdf.gz \
  /usr/share/doc/libtasn1-doc/libtasn1.pdf; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .gz)
  case $f in *.gz) gzip -dc "$f" > "$name" ;; *) cp "$f" "$name" ;; esac
  pages=$(pdfinfo "$name" 2> /dev/null | sed -n 's/^Pages: *//p')
  if [ "${pages:-0}" -ge 4 ]; then doc=$name; break; fi
  rm -f "$name"
done
if [ -z "$doc" ]; then
  echo "no real manual found: the fixture stands in"
  node "$SRC/webapp/test/make-fixture.mjs" fixture.pdf 6 A || fail "cannot make the fixture"
  doc=fixture.pdf
fi
echo "document: $doc"

R="$WORK/run"
run_selftest "$R" "$(workbench_script workbench-pagetools)" 150 "$doc"
cat "$R/result.json"; echo
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"

# The pages holding the word, as pdftotext reads them.
query=$(json_get "$R/result.json" query)
pages=$(pdfinfo "$doc" | sed -n 's/^Pages: *//p')
want=""
i=1
while [ "$i" -le "$pages" ]; do
  pdftotext -q -f "$i" -l "$i" "$doc" - | grep -qi -- "$query" && want="$want$i,"
  i=$((i + 1))
done
got=$(json_get "$R/result.json" found | tr -d '[]')
[ "$got," = "$want" ] || [ -z "$got$want" ] || fail "pages holding \"$query\": found $got, pdftotext reads $want"
echo "\"$query\" on pages ${got:-none}"

# The crops, as saved: qpdf finds the file clean, and each page's /CropBox
# is what was asked.
saved=$(json_get "$R/result.json" saved)
[ -f "$saved" ] || fail "the cropped document was not saved"
qpdf --check "$saved" > /dev/null || fail "qpdf --check: $saved"
zip=$(json_get "$R/result.json" zip)
[ -f "$zip" ] || fail "the ZIP was not saved"
unzip -tq "$zip" > /dev/null || fail "unzip -t: $zip"
kept="$R/dati-prova/archivio/$(json_get "$R/result.json" kept)"
[ -f "$kept" ] || fail "the image was not kept in the archive: $kept"
# The images: a ZIP of three (72 dpi; the first cropped, the fourth turned)
# and one alone in the archive (150 dpi, cropped by the box).
python3 - "$saved" "$zip" "$kept" "${doc%.pdf}" << 'PY' || fail "the saved crop boxes or the exported images"
import json, struct, subprocess, sys, zipfile
saved, zpath, kept, base = sys.argv[1:5]
j = json.loads(subprocess.run(["qpdf", "--json", "--json-key=pages", "--json-key=qpdf", saved], capture_output=True, check=True).stdout)
objs = j["qpdf"][1]
def entry(p, key):
    o = objs["obj:" + p["object"]]["value"]
    v = o.get(key)
    if isinstance(v, str) and v.endswith(" R"):
        v = objs["obj:" + v]["value"]
    return [float(x) for x in v] if isinstance(v, list) else v
pages = j["pages"]
media = [entry(p, "/MediaBox") for p in pages[:5]]
crops = [entry(p, "/CropBox") for p in pages[:5]]
print("crop boxes:", crops)
m = media[0]
want = [m[0] + 36, m[1] + 36, m[2] - 36, m[3] - 36]
assert all(abs(a - c) < 0.6 for a, c in zip(crops[0], want)), ("numbers", crops[0], want)
m = media[2]
w, h = m[2] - m[0], m[3] - m[1]
want = [m[0] + w / 4, m[1] + h / 4, m[2] - w / 4, m[3] - h / 4]
assert all(abs(a - c) < 0.6 for a, c in zip(crops[2], want)), ("box", crops[2], want)
t, m = crops[1], media[1]
assert m[0] < t[0] < t[2] < m[2] and m[1] < t[1] < t[3] < m[3], ("trimmed", t, m)
assert crops[3] is None or crops[3] == media[3], ("untouched", crops[3])
assert (entry(pages[3], "/Rotate") or 0) % 360 == 90
m = media[4]
want = [m[0], m[1], m[2], m[1] + (m[3] - m[1]) / 2]
assert all(abs(a - c) < 0.6 for a, c in zip(crops[4], want)), ("turned box", crops[4], want)

def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])
near = lambda a, b: abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1
z = zipfile.ZipFile(zpath)
names = [i.filename for i in z.infolist()]
assert names == [f"{base}-p1.png", f"{base}-p2.png", f"{base}-p4.png"], names
assert all(i.compress_type == zipfile.ZIP_STORED for i in z.infolist())
sizes = {n: png_size(z.read(n)) for n in names}
c = crops[0]
assert near(sizes[f"{base}-p1.png"], (round(c[2] - c[0]), round(c[3] - c[1]))), sizes
m = media[3]
assert near(sizes[f"{base}-p4.png"], (round(m[3] - m[1]), round(m[2] - m[0]))), sizes
c = crops[2]
alone = png_size(open(kept, "rb").read())
assert near(alone, (round((c[2] - c[0]) * 150 / 72), round((c[3] - c[1]) * 150 / 72))), alone
print("images:", sizes, "alone:", alone)
PY
echo OK

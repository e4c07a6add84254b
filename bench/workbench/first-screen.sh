#!/bin/bash
# The first screen on the user's path: the real app launched with a document
# (`quibra file.pdf`), timed from the file reaching the page to its first
# twelve thumbnails drawn (first-screen.js), against pdftoppm drawing the
# same twelve thumbnails of the same file in the same run. At launch the
# engine is still loading and warming up; "mid-warm-up" is the app launched
# without it and handed the file 0.9 s after its page began, while the
# engine warms up, as a file opened from the desktop a moment after launch;
# "warm" is the same file handed to the app once its engine is ready, as a
# second launch hands it over.
# Each figure is the median of its runs; the load average is printed beside
# it, since the machine may be shared. Prints figures and ratios with the
# goal (launch and mid-warm-up / pdftoppm <= 4); asserts nothing about them.
#
# Usage: bench/workbench/first-screen.sh [BUILD_DIR]   (default ./build)
# QUIBRA_BENCH_DOCS="a.pdf b.pdf" takes other documents; otherwise documents
# from several producers are fetched once into QUIBRA_BENCH_CACHE (default
# ~/.cache/quibra-bench) or made there: Debian's texlive-pictures-doc (the
# PGF manual, pdfTeX; VisualPSTricks, dvips and Ghostscript; the mathsPIC
# source listing, OpenOffice.org), xfig-doc (xfig's reference, htmldoc) and
# that reference written again by cairo (pdftocairo). QUIBRA_BENCH_RUNS
# launches per document (default 3).
# QUIBRA_BENCH_CPU=1 also sums, for each launch, the processor time each part
# of the app took from the file's arrival to its first screen (cpu-parts.mjs;
# the sampling itself takes a little).
# QUIBRA_BENCH_WARMUP="a.pdf b.pdf" times each of these warm-up documents in
# place of the built one (a web-root build, QUIBRA_SEAL=OFF, serves it from
# disk), and says which one in each line.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
QUIBRA=$BUILD/bin/quibra
[ -x "$QUIBRA" ] || { echo "missing $QUIBRA: build the tree first" >&2; exit 1; }
for tool in pdftoppm pdfinfo node; do
  command -v "$tool" > /dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
CACHE=${QUIBRA_BENCH_CACHE:-$HOME/.cache/quibra-bench}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)

fetch() { # PACKAGE FILE-IN-IT
  [ -f "$CACHE/$2" ] && return
  (cd "$CACHE" && apt-get download "$1" > /dev/null && dpkg-deb -x "$1"_*.deb . && rm -f "$1"_*.deb) ||
    { echo "bench: cannot fetch $1" >&2; exit 1; }
}
if [ -z "${QUIBRA_BENCH_DOCS:-}" ]; then
  T=usr/share/doc/texlive-doc
  fetch texlive-pictures-doc "$T/generic/pgf/pgfmanual.pdf"
  fetch xfig-doc usr/share/doc/xfig/xfig_ref_en.pdf
  if [ ! -f "$CACHE/cairo-xfig.pdf" ] && command -v pdftocairo > /dev/null; then
    pdftocairo -pdf "$CACHE/usr/share/doc/xfig/xfig_ref_en.pdf" "$CACHE/cairo-xfig.pdf"
  fi
  QUIBRA_BENCH_DOCS="$CACHE/$T/generic/pgf/pgfmanual.pdf $CACHE/$T/latex/visualpstricks/VisualPSTricks.pdf"
  QUIBRA_BENCH_DOCS+=" $CACHE/$T/latex/mathspic/sourcecode113.pdf $CACHE/usr/share/doc/xfig/xfig_ref_en.pdf"
  [ -f "$CACHE/cairo-xfig.pdf" ] && QUIBRA_BENCH_DOCS+=" $CACHE/cairo-xfig.pdf"
fi
# QUIBRA_BENCH_FETCH_ONLY=1: only fetch or make them and print their list.
[ -n "${QUIBRA_BENCH_FETCH_ONLY:-}" ] && { echo "$QUIBRA_BENCH_DOCS"; exit 0; }
read -r -a DOCS <<< "$QUIBRA_BENCH_DOCS"
RUNS=${QUIBRA_BENCH_RUNS:-3}
WARMUPS=()
[ -n "${QUIBRA_BENCH_WARMUP:-}" ] && read -r -a WARMUPS <<< "$QUIBRA_BENCH_WARMUP"
SERVED=$BUILD/share/quibra/app/warmup.pdf
if [ ${#WARMUPS[@]} -gt 0 ]; then
  [ -f "$SERVED" ] || { echo "bench: QUIBRA_BENCH_WARMUP needs a web-root build (QUIBRA_SEAL=OFF)" >&2; exit 1; }
  cp "$SERVED" "$CACHE/warmup-built.pdf"
fi

# shellcheck source=bench/lib.sh
. "$HERE/../lib.sh"
in_own_session "$BUILD"
private_home quibra-bench-fs
[ ${#WARMUPS[@]} -gt 0 ] && trap 'cp "$CACHE/warmup-built.pdf" "$SERVED"; rm -rf "$WORK"' EXIT
ms_since() { echo "$(( ($(date +%s%N) - $1) / 1000000 ))"; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
load() { cut -d' ' -f1 /proc/loadavg; }

OUT=$WORK/lines.txt
: > "$OUT"
[ ${#WARMUPS[@]} -gt 0 ] || WARMUPS=(built)
FIGS=$WORK/figs
mkdir -p "$FIGS"
# Run by run, each warm-up in turn: a load that changes over the run weighs
# on every warm-up alike.
for di in "${!DOCS[@]}"; do
  d=${DOCS[$di]}
  [ -f "$d" ] || { echo "bench: no $d" >&2; continue; }
  for run in $(seq "$RUNS"); do
    for wi in "${!WARMUPS[@]}"; do
      w=${WARMUPS[$wi]}
      [ "$w" = built ] || cp "$w" "$SERVED"
      F=$FIGS/$wi-$di
      load >> "$F.load"
      t=$(date +%s%N)
      pdftoppm -l 12 -scale-to 150 -png "$d" "$WORK/thumb"
      ms_since "$t" >> "$F.ppm"
      rm -f "$WORK"/thumb*
      R=$WORK/run
      mkdir -p "$R/dati-prova/archivio"
      cp "$d" "$R/dati-prova/archivio/doc.pdf"
      APP_ARGS=("$d")
      launch_app "$R" "$HERE/first-screen.js" 300 QUIBRA_SELFTEST_SHOW=1
      app_pid "$R"
      [ -n "${QUIBRA_BENCH_CPU:-}" ] && node "$HERE/cpu-parts.mjs" sample "$APP_PID" "$R/cpu.txt" &
      finish_app "$R"
      node -e '
        const r = JSON.parse(require("fs").readFileSync(process.argv[1]));
        if (r.errors.length) { console.error(r.errors.join("; ")); process.exit(1); }
        console.log(r.cold.ms.toFixed(0), Math.min(...r.warm).toFixed(0));' "$R/result.json" > "$R/ms" ||
        die "$(basename "$d"): no first screen"
      read -r c w2 < "$R/ms"
      echo "$c" >> "$F.cold"
      echo "$w2" >> "$F.warm"
      if [ -n "${QUIBRA_BENCH_CPU:-}" ]; then
        wait
        node "$HERE/cpu-parts.mjs" parts "$R/cpu.txt" "$R/result.json" >> "$F.cpu"
      fi
      # Launched without it, the file handed over while the engine warms up.
      rm -rf "$R"
      mkdir -p "$R/dati-prova/archivio"
      cp "$d" "$R/dati-prova/archivio/doc.pdf"
      : > "$R/dati-prova/archivio/midwarm"
      APP_ARGS=()
      launch_app "$R" "$HERE/first-screen.js" 300 QUIBRA_SELFTEST_SHOW=1
      app_pid "$R"
      finish_app "$R"
      node -e '
        const r = JSON.parse(require("fs").readFileSync(process.argv[1]));
        if (r.errors.length) { console.error(r.errors.join("; ")); process.exit(1); }
        console.log(r.midwarm.ms.toFixed(0) + (r.midwarm.engineWasReady ? "r" : ""));' "$R/result.json" >> "$F.mid" ||
        die "$(basename "$d"): no first screen during the warm-up"
      rm -rf "$R"
    done
  done
done
for wi in "${!WARMUPS[@]}"; do
  for di in "${!DOCS[@]}"; do
    d=${DOCS[$di]}
    F=$FIGS/$wi-$di
    [ -f "$F.cold" ] || continue
    producer=$(pdfinfo "$d" 2> /dev/null | sed -n 's/^Producer: *//p' | head -1)
    pages=$(pdfinfo "$d" 2> /dev/null | sed -n 's/^Pages: *//p')
    # shellcheck disable=SC2046
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "${WARMUPS[$wi]}")" "$(basename "$d")" "$producer" "$pages" \
      "$(median $(cat "$F.ppm"))" "$(median $(cat "$F.cold"))" "$(median $(cat "$F.warm"))" "$(median $(cat "$F.load"))" \
      "$(paste -sd' ' "$F.cold")" "$(paste -sd'|' "$F.cpu" 2> /dev/null || true)" "$(paste -sd' ' "$F.mid")" >> "$OUT"
  done
done

node - "$OUT" << 'EOF'
const rows = require("fs").readFileSync(process.argv[2], "utf8").trim().split("\n").map((l) => l.split("\t"));
const multi = new Set(rows.map((r) => r[0])).size > 1;
console.log("\n-- first screen on the user's path: the file in the page to twelve thumbnails drawn, against pdftoppm (medians)");
console.log(`${multi ? "warm-up".padEnd(22) : ""}${"document".padEnd(22)} ${"producer".padEnd(28)} pages  pdftoppm  launch  ratio  mid-warm-up ratio  warm  ratio  load  (launch runs)`);
const ratios = [];
const cpus = [];
for (const [w, doc, producer, pages, ppm, cold, warm, load, runs, cpu, mids] of rows) {
  if (cpu) cpus.push([doc, cpu.split("|").map((j) => JSON.parse(j))]);
  // A file handed over once the engine had finished warming up is marked "r".
  const mid = mids.split(" ").map((m) => parseFloat(m)).sort((a, b) => a - b)[Math.floor((mids.split(" ").length - 1) / 2)];
  const late = mids.split(" ").filter((m) => m.endsWith("r")).length;
  const r1 = cold / ppm;
  const r2 = warm / ppm;
  const r3 = mid / ppm;
  ratios.push(r1, r3);
  const midCell = `${String(Math.round(mid)).padStart(11)}${late ? `(${late}r)` : ""}`;
  console.log(`${multi ? w.padEnd(22) : ""}${doc.padEnd(22)} ${producer.slice(0, 28).padEnd(28)} ${pages.padStart(5)} ${ppm.padStart(8)} ${cold.padStart(7)} ${r1.toFixed(2).padStart(6)} ${midCell} ${r3.toFixed(2).padStart(5)} ${warm.padStart(5)} ${r2.toFixed(2).padStart(6)} ${load.padStart(5)}  (${runs})`);
}
console.log(`worst ratio, at launch or mid-warm-up: ${Math.max(...ratios).toFixed(2)}  goal <= 4: ${Math.max(...ratios) <= 4 ? "met" : "NOT met"}`);
if (cpus.length) {
  // Medians over the launches of each document, in processor ms.
  const names = ["all", "engine", "compiling", "page", "painting", "web other", "host", "network", "other"];
  const med = (v) => v.sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
  console.log("\n-- processor time from the file in the page to its first screen, by part (ms, medians)");
  console.log(`${"document".padEnd(22)} ${names.map((n) => n.padStart(10)).join("")}`);
  for (const [doc, runs] of cpus) console.log(`${doc.padEnd(22)} ${names.map((n) => String(Math.round(med(runs.map((r) => r[n] ?? 0)))).padStart(10)).join("")}`);
}
if (multi) {
  // Each warm-up's warm first screens as one figure, the geometric mean over
  // the documents: against pdftoppm's, and in milliseconds (pdftoppm's own
  // time swings with a heavy load), each also against the first warm-up's.
  const by = new Map();
  for (const [w, , , , ppm, , warm] of rows) by.set(w, [...(by.get(w) ?? []), [Math.log(warm / ppm), Math.log(warm)]]);
  const mean = (v, k) => Math.exp(v.reduce((a, b) => a + b[k], 0) / v.length);
  const [first] = by.values();
  console.log("\n-- warm first screen, geometric mean over the documents: / pdftoppm, and in ms; each against the first warm-up");
  for (const [w, v] of by) {
    const cells = [0, 1].map((k) => `${mean(v, k).toFixed(k ? 0 : 2).padStart(6)} ${(mean(v, k) / mean(first, k)).toFixed(2).padStart(5)}`);
    console.log(`${w.padEnd(22)} ${cells.join("   ")}`);
  }
}
EOF

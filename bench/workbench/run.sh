#!/bin/bash
# Workbench benchmark through the real app and its web view, in one run: three
# large real manuals (Debian's texlive-pictures-doc: the PGF manual, 10 MB and
# 1,321 pages; pgfplots, 13 MB; mercatormap, 25 MB) are opened, merged and
# saved, against poppler's pdftoppm drawing the same twelve thumbnails and
# qpdf --empty --pages merging the same files. Prints raw figures and ratios
# with their goals; asserts nothing about them.
#
# The memory figure moves by about one input from run to run: it depends on
# when WebKit's script engine collects. The app runs that engine in its
# small-footprint mode; JSC_forceMiniVMMode=0 in the environment measures the
# engine's default, which on machines with 16 GiB of RAM or more lets a heap
# grow to about four times what it kept at its last full collection (the
# engine's worker counts its WebAssembly memory in that). Compare medians of
# several runs on one machine.
#
# Usage: bench/workbench/run.sh [BUILD_DIR]   (default ./build; builds nothing)
# QUIBRA_BENCH_DOCS="a.pdf b.pdf c.pdf" takes other documents; otherwise the
# package is downloaded once into QUIBRA_BENCH_CACHE (default ~/.cache/quibra-bench).
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
QUIBRA=$BUILD/bin/quibra
[ -x "$QUIBRA" ] || { echo "missing $QUIBRA: build the tree first" >&2; exit 1; }
for tool in pdftoppm qpdf node; do
  command -v "$tool" > /dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

if [ -z "${QUIBRA_BENCH_DOCS:-}" ]; then
  CACHE=${QUIBRA_BENCH_CACHE:-$HOME/.cache/quibra-bench}
  mkdir -p "$CACHE"
  D=$CACHE/usr/share/doc/texlive-doc
  if [ ! -f "$D/latex/mercatormap/mercatormap.pdf" ]; then
    (cd "$CACHE" && apt-get download texlive-pictures-doc > /dev/null && dpkg-deb -x texlive-pictures-doc_*.deb . &&
      rm -f texlive-pictures-doc_*.deb) || { echo "bench: cannot fetch texlive-pictures-doc" >&2; exit 1; }
  fi
  QUIBRA_BENCH_DOCS="$D/generic/pgf/pgfmanual.pdf $D/latex/pgfplots/pgfplots.pdf $D/latex/mercatormap/mercatormap.pdf"
fi
export QUIBRA_BENCH_DOCS

# shellcheck source=bench/lib.sh
. "$HERE/../lib.sh"
in_own_session "$BUILD"
private_home quibra-bench-wb
ms_since() { echo "$(( ($(date +%s%N) - $1) / 1000000 ))"; }

read -r -a DOCS <<< "$QUIBRA_BENCH_DOCS"
FIG=$WORK/figures.txt
: > "$FIG"

# Baselines, in the same run.
# pdftoppm: the median of five runs.
runs=()
for _ in 1 2 3 4 5; do
  t=$(date +%s%N)
  pdftoppm -l 12 -scale-to 150 -png "${DOCS[0]}" "$WORK/thumb"
  runs+=("$(ms_since "$t")")
done
echo "pdftoppm_ms=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)" >> "$FIG"
t=$(date +%s%N)
qpdf --empty --pages "${DOCS[@]}" -- "$WORK/qpdf.pdf" 2> /dev/null || [ $? -eq 3 ]
echo "qpdf_ms=$(ms_since "$t")" >> "$FIG"
echo "qpdf_pages=$(qpdf --show-npages "$WORK/qpdf.pdf")" >> "$FIG"
rm -f "$WORK"/thumb* "$WORK/qpdf.pdf"

R=$WORK/run
A=$R/dati-prova/archivio
mkdir -p "$A"
i=0
for d in "${DOCS[@]}"; do
  i=$((i + 1))
  cp "$d" "$A/$i.pdf"
done
echo "input_bytes=$(cat "${DOCS[@]}" | wc -c)" >> "$FIG"

launch_app "$R" "$HERE/bench.js" 600
app_pid "$R"
WEB=""
on_mark() {
  case $1 in
    "mark idle")
      WEB=$(web_process "$APP_PID")
      [ -n "$WEB" ] || die "no web process"
      echo "web_idle_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
      reset_peak "$WEB"
      ;;
    "mark read")
      echo "web_read_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
      reset_peak "$WEB"
      ;;
    "mark done") echo "web_peak_kb=$(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
    *) echo "at_${1#mark }=$(status_kb "$WEB" VmRSS) $(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
  esac
}
follow_marks "$R" "$APP_PID" on_mark
finish_app "$R"
saved=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).saved?.path ?? "")' "$R/result.json")
[ -f "$saved" ] || die "the merged document was not written"
echo "saved_pages=$(qpdf --show-npages "$saved")" >> "$FIG"
qpdf --check "$saved" > /dev/null 2>&1 || [ $? -eq 3 ] || echo "saved_check=failed" >> "$FIG"
echo "saved_outline_top=$(qpdf --json=2 --json-key=outlines "$saved" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).outlines.length))')" >> "$FIG"
grep '^at_' "$FIG" || true
node "$HERE/report.mjs" "$R/result.json" "$FIG"

#!/bin/bash
# Workbench benchmark through the real app and its web view, in one run: three
# large real manuals (Debian's texlive-pictures-doc: the PGF manual, 10 MB and
# 1,321 pages; pgfplots, 13 MB; mercatormap, 25 MB) are opened, merged and
# saved, against poppler's pdftoppm drawing the same twelve thumbnails and
# qpdf --empty --pages merging the same files; and, in Node, the same merge
# written by the byte copy and by the engine's own page import. Prints raw
# figures and ratios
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
# Then a large document, the first page of the first document (or of a
# fixture) copied QUIBRA_BENCH_LARGE times (default 100,000; 0 skips it), is
# opened, scrolled, selected, rotated, shown large and saved, each step with
# the longest time the page's thread was held; and a one-page file whose page
# tree claims a million pages is opened. A hold seen from the page (a late
# timer) counts the time its thread waited for a processor, which on a
# shared machine is most of it: cpu-holds.mjs also takes, from the kernel,
# each stretch in which the thread never slept and the processor time it
# took, what the same work holds the thread on a machine of its own; the
# report gives the longest per step, with the load average.
#
# Usage: bench/workbench/run.sh [BUILD_DIR]   (default ./build; builds nothing)
# QUIBRA_BENCH_DOCS="a.pdf b.pdf c.pdf" takes other documents, "none" none;
# otherwise the package is downloaded once into QUIBRA_BENCH_CACHE (default
# ~/.cache/quibra-bench), where the large document is kept too.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
QUIBRA=$BUILD/bin/quibra
[ -x "$QUIBRA" ] || { echo "missing $QUIBRA: build the tree first" >&2; exit 1; }
for tool in pdftoppm qpdf node; do
  command -v "$tool" > /dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

CACHE=${QUIBRA_BENCH_CACHE:-$HOME/.cache/quibra-bench}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)
if [ -z "${QUIBRA_BENCH_DOCS:-}" ]; then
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

DOCS=()
[ "$QUIBRA_BENCH_DOCS" = none ] || read -r -a DOCS <<< "$QUIBRA_BENCH_DOCS"
FIG=$WORK/figures.txt
: > "$FIG"
LARGE=${QUIBRA_BENCH_LARGE:-100000}

# The large document and the one that claims a million pages, from one page.
if [ ${#DOCS[@]} -gt 0 ]; then
  qpdf --empty --pages "${DOCS[0]}" 1 -- "$WORK/one.pdf" 2> /dev/null || [ $? -eq 3 ]
else
  node "$HERE/../../webapp/test/make-fixture.mjs" "$WORK/one.pdf" 1 A
fi
if [ "$LARGE" -gt 0 ]; then
  BIG=$CACHE/large-$LARGE-$(cksum < "$WORK/one.pdf" | cut -d' ' -f1).pdf
  if [ ! -f "$BIG" ]; then
    # The page list in an argument file: 100,000 numbers outgrow a command line.
    node -e 'console.log(["--empty", "--pages", process.argv[1], Array(Number(process.argv[2])).fill(1).join(","), "--", process.argv[3]].join("\n"))' \
      "$WORK/one.pdf" "$LARGE" "$BIG.part" > "$WORK/large.args"
    qpdf "@$WORK/large.args" 2> /dev/null || [ $? -eq 3 ]
    mv "$BIG.part" "$BIG"
  fi
  echo "large_source_pages=$(qpdf --show-npages "$BIG")" >> "$FIG"
fi
qpdf --qdf --object-streams=disable "$WORK/one.pdf" "$WORK/one-qdf.pdf" 2> /dev/null || [ $? -eq 3 ]
sed 's|^  /Count 1$|  /Count 1000000|' "$WORK/one-qdf.pdf" | fix-qdf > "$WORK/liar.pdf"

if [ ${#DOCS[@]} -gt 0 ]; then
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
# The same merge in Node, written by the byte copy and by the engine's own
# page import (FPDF_ImportPagesByIndex): the reason the copy exists, as a
# figure. Each line: milliseconds, bytes written, peak kB, the way taken.
NM=$BUILD/webapp/npm/node_modules
if [ -d "$NM" ] && [ -x /usr/bin/time ]; then
  for way in copy engine; do
    flag=()
    [ "$way" = engine ] && flag=(--engine)
    QUIBRA_NODE_MODULES=$NM /usr/bin/time -f %M -o "$WORK/$way.kb" \
      node "$HERE/../../webapp/test/time-merge.mjs" "${flag[@]}" "$WORK/$way.pdf" "${DOCS[@]}" > "$WORK/$way.json"
    echo "merge_${way}=$(node -e 'const r = JSON.parse(require("fs").readFileSync(process.argv[1])); console.log(r.mergeAndWriteMs, r.outBytes)' "$WORK/$way.json") $(tail -n 1 "$WORK/$way.kb") $(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).way.how)' "$WORK/$way.json") $(qpdf --show-npages "$WORK/$way.pdf")" >> "$FIG"
    rm -f "$WORK/$way.pdf"
  done
fi
fi

R=$WORK/run
A=$R/dati-prova/archivio
mkdir -p "$A"
i=0
for d in "${DOCS[@]}"; do
  i=$((i + 1))
  cp "$d" "$A/$i.pdf"
done
echo "input_bytes=$(cat "${DOCS[@]}" /dev/null | wc -c)" >> "$FIG"
[ "$LARGE" -gt 0 ] && cp "$BIG" "$A/large.pdf"
cp "$WORK/liar.pdf" "$A/liar.pdf"

# The window shown, as a user has it: a hidden one neither paints nor
# scrolls, and its thread's work would look lighter than it is.
cat "$HERE/page-runner.js" "$HERE/bench.js" > "$WORK/page.js"
echo "load_average_start=$(cut -d' ' -f1-3 /proc/loadavg)" >> "$FIG"
launch_app "$R" "$WORK/page.js" 900 QUIBRA_SELFTEST_SHOW=1
app_pid "$R"
WEB=""
SAMPLER=""
on_mark() {
  echo "t_$(echo "${1#mark }" | tr -c 'a-zA-Z0-9\n' _)=$(date +%s%3N)" >> "$FIG"
  case $1 in
    "mark idle")
      WEB=$(web_process "$APP_PID")
      [ -n "$WEB" ] || die "no web process"
      echo "web_idle_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
      reset_peak "$WEB"
      # The page's thread's holds in processor time (cpu-holds.mjs).
      node "$HERE/cpu-holds.mjs" "$WEB" "$WORK/cpu-holds.txt" &
      SAMPLER=$!
      ;;
    "mark read")
      echo "web_read_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
      reset_peak "$WEB"
      ;;
    "mark done") echo "web_peak_kb=$(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
    "mark large-read")
      echo "large_read_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
      reset_peak "$WEB"
      ;;
    "mark large-"*) echo "${1#mark }_kb=$(status_kb "$WEB" VmRSS) $(status_kb "$WEB" VmHWM)" | tr - _ >> "$FIG" ;;
    *) echo "at_${1#mark }=$(status_kb "$WEB" VmRSS) $(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
  esac
}
follow_marks "$R" "$APP_PID" on_mark
finish_app "$R"
if [ -n "$SAMPLER" ]; then
  kill -TERM "$SAMPLER" 2> /dev/null || true
  wait "$SAMPLER" 2> /dev/null || true
fi
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)" >> "$FIG"
saved_path() { node -e 'const r = JSON.parse(require("fs").readFileSync(process.argv[1])); console.log((process.argv[2] ? r.large?.saved : r.saved)?.path ?? "")' "$R/result.json" "$@"; }
if [ ${#DOCS[@]} -gt 0 ]; then
  saved=$(saved_path)
  [ -f "$saved" ] || die "the merged document was not written"
  echo "saved_pages=$(qpdf --show-npages "$saved")" >> "$FIG"
  qpdf --check "$saved" > /dev/null 2>&1 || [ $? -eq 3 ] || echo "saved_check=failed" >> "$FIG"
  echo "saved_outline_top=$(qpdf --json=2 --json-key=outlines "$saved" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).outlines.length))')" >> "$FIG"
fi
if [ "$LARGE" -gt 0 ]; then
  saved=$(saved_path large)
  [ -f "$saved" ] && echo "large_saved_pages=$(qpdf --show-npages "$saved")" >> "$FIG"
fi
grep '^at_' "$FIG" || true
node "$HERE/report.mjs" "$R/result.json" "$FIG" "$WORK/cpu-holds.txt"

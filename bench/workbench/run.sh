#!/bin/bash
# Workbench benchmark through the real app and its web view, in one run: three
# large real manuals (Debian's texlive-pictures-doc: the PGF manual, 10 MB and
# 1,321 pages; pgfplots, 13 MB; mercatormap, 25 MB) are opened, merged and
# saved, against poppler's pdftoppm drawing the same twelve thumbnails and
# qpdf --empty --pages merging the same files. Prints raw figures and ratios
# with their goals; asserts nothing about them.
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

# A session bus and an X server of its own, as the end-to-end tests have.
if [ -z "${QUIBRA_BENCH_INNER:-}" ]; then
  export QUIBRA_BENCH_INNER=1
  exec 3>&2 4>&1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$BUILD" > /dev/null 2>&1
fi
if { true >&3 && true >&4; } 2> /dev/null; then exec 1>&4 2>&3 3>&- 4>&-; fi

WORK=$(mktemp -d /tmp/quibra-bench-wb.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
unset QUIBRA_SELFTEST QUIBRA_SELFTEST_JS QUIBRA_SELFTEST_SHOW QUIBRA_SELFTEST_RIDUCI QUIBRA_ARCHIVE_DIR \
  QUIBRA_PREFS_FILE QUIBRA_SITO QUIBRA_DEBUG 2>/dev/null || true
export LANGUAGE=en LANG=C.UTF-8
die() {
  echo "bench: $*" >&2
  exit 1
}
status_kb() {
  local k v _
  while read -r k v _; do
    [ "$k" = "$2:" ] && { echo "$v"; return; }
  done < "/proc/$1/status" 2>/dev/null || true
}
# The WebKit web process started by PID, found through the children lists.
web_process() {
  local todo=("$1") p c comm
  while [ ${#todo[@]} -gt 0 ]; do
    p=${todo[0]}
    todo=("${todo[@]:1}")
    for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do
      comm=$(cat /proc/"$c"/comm 2>/dev/null || true)
      [ "$comm" = WebKitWebProces ] && { echo "$c"; return; }
      todo+=("$c")
    done
  done
}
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

(
  export QUIBRA_SELFTEST="$R/result.json" QUIBRA_SELFTEST_JS="$HERE/bench.js"
  exec timeout -k 5 600 bash -c 'echo $$ > "$0"; exec "$@"' "$R/pid" "$QUIBRA" > "$R/stdout.log" 2> "$R/stderr.log"
) &
WATCH=$!
while [ ! -s "$R/pid" ]; do sleep 0.01; done
APP=$(cat "$R/pid")
seen=0
WEB=""
while kill -0 "$APP" 2> /dev/null; do
  if [ -f "$R/result.json.log" ]; then
    mapfile -t lines < "$R/result.json.log"
    while [ "$seen" -lt "${#lines[@]}" ]; do
      line=${lines[$seen]}
      seen=$((seen + 1))
      case $line in
        "mark idle")
          WEB=$(web_process "$APP")
          [ -n "$WEB" ] || die "no web process"
          echo "web_idle_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
          echo 5 > "/proc/$WEB/clear_refs"
          ;;
        "mark read")
          echo "web_read_kb=$(status_kb "$WEB" VmRSS)" >> "$FIG"
          echo 5 > "/proc/$WEB/clear_refs"
          ;;
        "mark done") echo "web_peak_kb=$(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
        "mark "*) echo "at_${line#mark }=$(status_kb "$WEB" VmRSS) $(status_kb "$WEB" VmHWM)" >> "$FIG" ;;
      esac
      case $line in "mark "*) : > "$A/ack-${line#mark }" ;; esac
    done
  fi
  sleep 0.02
done
rc=0
wait "$WATCH" || rc=$?
[ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] || { tail -20 "$R/stderr.log" >&2; die "the app did not finish in time"; }
[ -f "$R/result.json" ] || { tail -20 "$R/stderr.log" >&2; die "no result file"; }
saved=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).saved?.path ?? "")' "$R/result.json")
[ -f "$saved" ] || die "the merged document was not written"
echo "saved_pages=$(qpdf --show-npages "$saved")" >> "$FIG"
qpdf --check "$saved" > /dev/null 2>&1 || [ $? -eq 3 ] || echo "saved_check=failed" >> "$FIG"
echo "saved_outline_top=$(qpdf --json=2 --json-key=outlines "$saved" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).outlines.length))')" >> "$FIG"
grep '^at_' "$FIG" || true
node "$HERE/report.mjs" "$R/result.json" "$FIG"

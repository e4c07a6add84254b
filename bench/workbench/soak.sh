#!/bin/bash
# A day's work in one window: the real app opens a large manual as a new
# document, turns a page, saves and closes it, ROUNDS times (default 300) in
# one session; the web process's size (VmRSS, read from outside) is taken
# after each round. Prints each round's size and time against those of the
# first ten rounds, with the goal (within 15%); asserts nothing about them.
# The manual is Debian's texlive-pictures-doc pgfplots.pdf (12.7 MB, 573
# pages; downloaded once, as run.sh does) unless QUIBRA_SOAK_DOC names one.
#
# Usage: bench/workbench/soak.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ROUNDS=${2:-300}
HERE=$(cd "$(dirname "$0")" && pwd)
QUIBRA=$BUILD/bin/quibra
[ -x "$QUIBRA" ] || { echo "missing $QUIBRA: build the tree first" >&2; exit 1; }
command -v node > /dev/null || { echo "bench: node is needed" >&2; exit 1; }

if [ -z "${QUIBRA_SOAK_DOC:-}" ]; then
  CACHE=${QUIBRA_BENCH_CACHE:-$HOME/.cache/quibra-bench}
  mkdir -p "$CACHE"
  QUIBRA_SOAK_DOC=$CACHE/usr/share/doc/texlive-doc/latex/pgfplots/pgfplots.pdf
  if [ ! -f "$QUIBRA_SOAK_DOC" ]; then
    (cd "$CACHE" && apt-get download texlive-pictures-doc > /dev/null && dpkg-deb -x texlive-pictures-doc_*.deb . &&
      rm -f texlive-pictures-doc_*.deb) || { echo "bench: cannot fetch texlive-pictures-doc" >&2; exit 1; }
  fi
fi
export QUIBRA_SOAK_DOC

# shellcheck source=bench/lib.sh
. "$HERE/../lib.sh"
in_own_session "$BUILD" "$ROUNDS"
private_home quibra-bench-soak

R=$WORK/run
A=$R/dati-prova/archivio
mkdir -p "$A"
cp "$QUIBRA_SOAK_DOC" "$A/soak.pdf"
: > "$A/rounds-$ROUNDS"
FIG=$WORK/rounds.txt
: > "$FIG"

launch_app "$R" "$HERE/soak.js" $((ROUNDS * 30 + 120))
app_pid "$R"
WEB=""
on_mark() {
  [ -n "$WEB" ] || WEB=$(web_process "$APP_PID")
  [ -n "$WEB" ] || die "no web process"
  echo "${1#mark } $(status_kb "$WEB" VmRSS)" >> "$FIG"
  # The saved copies are not kept: 300 of them would fill a disk.
  rm -f "$R"/dati-prova/salvati/*
}
follow_marks "$R" "$APP_PID" on_mark
finish_app "$R"
node "$HERE/soak-report.mjs" "$R/result.json" "$FIG"

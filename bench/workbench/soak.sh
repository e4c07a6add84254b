#!/bin/bash
# A day's work in one window: the real app opens a large manual as a new
# document, turns a page, saves and closes it, ROUNDS times (default 300) in
# one session. After each round, with the app at rest, the web process's
# size (VmRSS, read from outside) is taken with the load average; its peak
# (VmHWM) is taken over all the rounds; the app's own process (the host: the
# window, the bridge, the server) is taken beside it. Prints the sizes after
# rounds 10, 100, 200 and 300 and each ten rounds' times against those of
# the first ten, with the goal (within 15%); asserts nothing about them, but
# a round that does not open or save, or a web process that ended, fails the
# run.
# Times depend on the machine's load (printed beside them); sizes do not.
# The manual is Debian's texlive-pictures-doc pgfplots.pdf (12.7 MB, 573
# pages; downloaded once, as run.sh does) unless QUIBRA_SOAK_DOC names one.
# QUIBRA_SOAK_KEEP=FILE keeps the raw figures, a line per round, and the
# app's error output as FILE.stderr (JSC_logGC=1 in the environment writes
# each collection of every script heap there). To find where memory goes:
# QUIBRA_SOAK_SMAPS=DIR keeps the web process's smaps_rollup after every
# round (DIR/rollup.txt) and its whole smaps after the marks named in
# QUIBRA_SOAK_SMAPS_AT (default: round-10 round-100 round-200 round-300);
# QUIBRA_SOAK_PAGE=FILE runs FILE in place of soak.js (a round cut down to
# some of its steps, say), after page-runner.js like it.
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

cat "$HERE/page-runner.js" "${QUIBRA_SOAK_PAGE:-$HERE/soak.js}" > "$WORK/page.js"
# Rounds take seconds, a minute at most on a busy machine: the watchdog
# ends a run that stalls, and the report prints the rounds before it.
launch_app "$R" "$WORK/page.js" $((ROUNDS * 60 + 300))
app_pid "$R"
WEB=""
# Each line: NAME VmRSS VmHWM (kB) load-average host-VmRSS (kB) [the round's
# figures]. A web process other than the first (WebKit's ended and the page
# was loaded again) is written down as such.
on_mark() {
  local rest=${1#mark } name detail="" now
  name=${rest%% *}
  [ "$name" = "$rest" ] || detail=${rest#* }
  now=$(web_process "$APP_PID")
  [ -n "$now" ] || die "no web process"
  if [ -z "$WEB" ]; then
    WEB=$now
  elif [ "$now" != "$WEB" ]; then
    echo "web-process-ended-before $name" >> "$FIG"
    WEB=$now
  fi
  # The peak is that of the rounds, not of reading the file.
  [ "$name" = start ] && reset_peak "$WEB"
  read -r load _ < /proc/loadavg
  echo "$name $(status_kb "$WEB" VmRSS) $(status_kb "$WEB" VmHWM) $load $(status_kb "$APP_PID" VmRSS) $detail" >> "$FIG"
  if [ -n "${QUIBRA_SOAK_SMAPS:-}" ]; then
    mkdir -p "$QUIBRA_SOAK_SMAPS"
    case " ${QUIBRA_SOAK_SMAPS_AT:-round-10 round-100 round-200 round-300} " in
      *" $name "*) cp "/proc/$WEB/smaps" "$QUIBRA_SOAK_SMAPS/$name.smaps" 2>/dev/null || true ;;
    esac
    { echo "== $name"; cat "/proc/$WEB/smaps_rollup"; } >> "$QUIBRA_SOAK_SMAPS/rollup.txt" 2>/dev/null || true
  fi
  # The saved copies are not kept: 300 of them would fill a disk.
  rm -f "$R"/dati-prova/salvati/*
}
follow_marks "$R" "$APP_PID" on_mark
rc=0
wait "$APP_WATCH" || rc=$?
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then echo "bench: the app did not finish in time (watchdog)" >&2; fi
[ -z "${QUIBRA_SOAK_KEEP:-}" ] || { cp "$FIG" "$QUIBRA_SOAK_KEEP"; cp "$R/stderr.log" "$QUIBRA_SOAK_KEEP.stderr"; }
node "$HERE/soak-report.mjs" "$R/result.json" "$FIG" "$ROUNDS" || rc=1
exit "$rc"

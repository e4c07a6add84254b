#!/bin/bash
# Benchmarks through the real app and its WebKitGTK web view, in one run:
# save_chunk and archive_read throughput against their channel floors, the
# app's peak memory during a 256 MiB save, and launch to first finished load
# against a bare WebKitGTK window. Prints raw figures and ratios; asserts
# nothing about them.
#
# Usage: bench/webview/run.sh [BUILD_DIR]   (default ./build; builds nothing)
# QUIBRA_BENCH_LAUNCHES sets the number of launches of each (default 5).
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
QUIBRA=$BUILD/bin/quibra
BARE=$BUILD/bin/bare-webview
for f in "$QUIBRA" "$BARE" "$BUILD/bin/bridge-host-work" "$BUILD/bin/quibra-pack" "$BUILD/private/package.key" "$BUILD/share/quibra/app.pak"; do
  [ -e "$f" ] || { echo "missing $f: build the tree first (ninja -C $BUILD)" >&2; exit 1; }
done

# Every run gets its own session bus and X server, as the end-to-end tests do.
# The bus, the X server and the services the bus starts chatter on both
# streams; the run's own output reaches the caller through fds 3 and 4.
if [ -z "${QUIBRA_BENCH_INNER:-}" ]; then
  export QUIBRA_BENCH_INNER=1
  exec 3>&2 4>&1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$BUILD" > /dev/null 2>&1
fi
if { true >&3 && true >&4; } 2> /dev/null; then exec 1>&4 2>&3 3>&- 4>&-; fi

WORK=$(mktemp -d /tmp/quibra-bench.XXXXXX)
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

# status_kb PID FIELD — a field of /proc/PID/status in kB (empty if gone).
status_kb() {
  local k v _
  while read -r k v _; do
    [ "$k" = "$2:" ] && { echo "$v"; return; }
  done < "/proc/$1/status" 2>/dev/null || true
}

# web_process PID — the WebKit web process started by PID (below bubblewrap
# when sandboxed), found through the children lists.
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

# reset_peak PID — starts a new high-water mark (VmHWM) from the current RSS.
reset_peak() { echo 5 > "/proc/$1/clear_refs" 2>/dev/null; }

# launch_app RUNDIR SCRIPT SECONDS [VAR=value...] — the app in self-test mode
# in the background, bounded by a watchdog (APP_WATCH); the wrapper shell
# writes its pid to RUNDIR/pid and execs into the app.
launch_app() {
  local r=$1 js=$2 secs=$3
  shift 3
  mkdir -p "$r"
  rm -f "$r/pid"
  (
    [ $# -eq 0 ] || export "$@"
    export QUIBRA_SELFTEST="$r/result.json" QUIBRA_SELFTEST_JS="$js"
    exec timeout -k 5 "$secs" bash -c 'echo $$ > "$0"; exec "$@"' "$r/pid" "$QUIBRA" \
      > "$r/stdout.log" 2> "$r/stderr.log"
  ) &
  APP_WATCH=$!
}

# app_pid RUNDIR — waits until the app has started and sets APP_PID.
app_pid() {
  while [ ! -s "$1/pid" ]; do
    kill -0 "$APP_WATCH" 2>/dev/null || die "the app did not start"
    sleep 0.005
  done
  APP_PID=$(cat "$1/pid")
}

finish_app() {
  local rc=0
  wait "$APP_WATCH" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    tail -20 "$1/stderr.log" >&2
    die "the app did not finish in time (watchdog)"
  fi
  [ -f "$1/result.json" ] || { tail -20 "$1/stderr.log" >&2; die "no result file in $1"; }
}

# ---------------------------------------------------------------- throughput
echo "== save_chunk / archive_read through the web view, peak memory (256 MiB in 4 MiB pieces)"
R=$WORK/throughput
mkdir -p "$R/dati-prova/archivio"
launch_app "$R" "$HERE/throughput.js" 240
app_pid "$R"
MEM=$WORK/mem.txt
: > "$MEM"
seen=0
WEB=""
while kill -0 "$APP_PID" 2>/dev/null; do
  if [ -f "$R/result.json.log" ]; then
    mapfile -t lines < "$R/result.json.log"
    while [ "$seen" -lt "${#lines[@]}" ]; do
      line=${lines[$seen]}
      seen=$((seen + 1))
      case $line in
        "mark save-begin")
          WEB=$(web_process "$APP_PID")
          echo "app_base_kb=$(status_kb "$APP_PID" VmRSS)" >> "$MEM"
          echo "app_hwm_before_kb=$(status_kb "$APP_PID" VmHWM)" >> "$MEM"
          reset_peak "$APP_PID" && echo "app_reset=1" >> "$MEM"
          if [ -n "$WEB" ]; then
            echo "web_base_kb=$(status_kb "$WEB" VmRSS)" >> "$MEM"
            reset_peak "$WEB" && echo "web_reset=1" >> "$MEM"
          fi
          ;;
        "mark save-end")
          echo "app_save_peak_kb=$(status_kb "$APP_PID" VmHWM)" >> "$MEM"
          echo "app_after_save_kb=$(status_kb "$APP_PID" VmRSS)" >> "$MEM"
          reset_peak "$APP_PID" || true
          if [ -n "$WEB" ]; then
            echo "web_save_peak_kb=$(status_kb "$WEB" VmHWM)" >> "$MEM"
            reset_peak "$WEB" || true
          fi
          ;;
        "mark read-end")
          echo "app_read_peak_kb=$(status_kb "$APP_PID" VmHWM)" >> "$MEM"
          [ -n "$WEB" ] && echo "web_read_peak_kb=$(status_kb "$WEB" VmHWM)" >> "$MEM"
          ;;
      esac
      case $line in
        "mark "*) : > "$R/dati-prova/archivio/ack-${line#mark }" ;;
      esac
    done
  fi
  sleep 0.02
done
finish_app "$R"
ARCH="$R/dati-prova/archivio/bench.bin"
[ -f "$ARCH" ] || die "the archived document is missing"
echo "archive_size=$(stat -c %s "$ARCH")" >> "$MEM"
echo "archive_sha256=$(sha256sum "$ARCH" | cut -d' ' -f1)" >> "$MEM"
# The same commands and payloads on the bridge alone: the host's own share.
CHUNK=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).chunk)' "$R/result.json")
"$BUILD/bin/bridge-host-work" "$ARCH" "$CHUNK" > "$WORK/host.json" || die "bridge-host-work failed"
rm -rf "$R/dati-prova"

# -------------------------------------------------------------------- launch
LAUNCHES=${QUIBRA_BENCH_LAUNCHES:-5}
echo "== launch to first finished load (1 warm-up + $LAUNCHES runs each, alternating)"
ROOT=$WORK/webroot
"$BUILD/bin/quibra-pack" --key-file "$BUILD/private/package.key" --extract "$BUILD/share/quibra/app.pak" "$ROOT" \
  > /dev/null || die "cannot unpack the web application"
[ -f "$ROOT/index.html" ] || die "the web application has no index.html"
LAUNCH=$WORK/launch.txt
: > "$LAUNCH"
for i in $(seq 0 "$LAUNCHES"); do
  L=$WORK/launch-$i
  t0=$EPOCHREALTIME
  launch_app "$L" "$HERE/launch.js" 60 QUIBRA_SELFTEST_SHOW=1
  finish_app "$L"
  echo "app $i $t0 $(cat "$L/result.json")" >> "$LAUNCH"
  rm -rf "$L"

  # Started through the same wrapper as the app, so both pay the same.
  t0=$EPOCHREALTIME
  out=$(exec timeout -k 5 60 bash -c 'echo $$ > "$0"; exec "$@"' "$WORK/bare.pid" "$BARE" "file://$ROOT/index.html" \
    2> "$WORK/bare.err") || {
    tail -20 "$WORK/bare.err" >&2
    die "the bare web view failed"
  }
  echo "bare $i $t0 $(echo "$out" | tr '\n' ' ')" >> "$LAUNCH"
done

node "$HERE/report.mjs" "$R/result.json" "$MEM" "$WORK/host.json" "$LAUNCH"

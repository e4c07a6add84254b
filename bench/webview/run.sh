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

# shellcheck source=bench/lib.sh
. "$HERE/../lib.sh"
# Every run gets its own session bus and X server, as the end-to-end tests do.
in_own_session "$BUILD"
private_home quibra-bench

# ---------------------------------------------------------------- throughput
echo "== save_chunk / archive_read through the web view, peak memory (256 MiB in 4 MiB pieces)"
R=$WORK/throughput
mkdir -p "$R/dati-prova/archivio"
launch_app "$R" "$HERE/throughput.js" 240
app_pid "$R"
MEM=$WORK/mem.txt
: > "$MEM"
WEB=""
on_mark() {
  local line=$1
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
}
follow_marks "$R" "$APP_PID" on_mark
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

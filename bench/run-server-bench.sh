#!/bin/bash
# Loopback server benchmark: quibra-serve against nginx serving the same
# files, with wrk, "Connection: close" and the access cookie.
#   bench/run-server-bench.sh [BUILD_DIR]      (default: ./build)
# Builds nothing: it needs bin/quibra-serve, bin/quibra-pack and
# bin/bench_package in BUILD_DIR. Installs nginx-light and wrk with apt-get
# when they are missing. Sends traffic to 127.0.0.1 only; every run is
# bounded in time and count.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
SERVE=$BUILD/bin/quibra-serve
PACK=$BUILD/bin/quibra-pack
FLOOR=$BUILD/bin/bench_package
for b in "$SERVE" "$PACK" "$FLOOR"; do
  [ -x "$b" ] || { echo "missing $b: build first (cmake --build $BUILD)" >&2; exit 1; }
done

if ! command -v wrk >/dev/null || ! command -v curl >/dev/null || [ ! -x /usr/sbin/nginx ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  echo "== installing nginx-light, wrk and curl" >&2
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nginx-light wrk curl >/dev/null
fi

CORES=$(nproc)
# Servers on one half of the cores, wrk on the other, so that neither takes
# the other's time and the floor can be scaled by the server's cores.
if [ "$CORES" -ge 2 ] && command -v taskset >/dev/null; then
  SCORES=$((CORES / 2))
  CCORES=$((CORES - SCORES))
  PIN_S=(taskset -c "0-$((SCORES - 1))")
  PIN_C=(taskset -c "$SCORES-$((CORES - 1))")
else
  SCORES=$CORES
  CCORES=$CORES
  PIN_S=()
  PIN_C=()
fi
DURATION=${QUIBRA_BENCH_SECONDS:-10}
WORK=$(mktemp -d /tmp/quibra-server-bench.XXXXXX)
SPID=""
NPID=""
cleanup() {
  [ -n "$SPID" ] && kill -TERM "$SPID" 2>/dev/null && wait "$SPID" 2>/dev/null || true
  [ -n "$NPID" ] && kill -QUIT "$NPID" 2>/dev/null && wait "$NPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# --- The files: a 2 KB page and about 5 MB of real JavaScript.
WWW=$WORK/www
mkdir -p "$WWW"
PAGE=$(
  printf '<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>quibra</title>\n'
  printf '<link rel="stylesheet" href="app.css"><script type="module" src="big.js"></script></head>\n<body>\n'
  for i in $(seq 1 40); do printf '<p class="row">Paragraph %02d of the benchmark page.</p>\n' "$i"; done
)
printf '%s\n</body></html>\n' "${PAGE:0:2030}" > "$WWW/index.html"
sh "$HERE/js-corpus.sh" "$WWW/big.js" 2>/dev/null
SMALL_BYTES=$(stat -c %s "$WWW/index.html")
LARGE_BYTES=$(stat -c %s "$WWW/big.js")
chmod 755 "$WORK" "$WWW"
chmod 644 "$WWW"/*

# --- quibra-serve over a package sealed with the build's key, or the web root.
if grep -q '^QUIBRA_SEAL:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null && [ -f "$BUILD/private/package.key" ]; then
  "$PACK" --key-file "$BUILD/private/package.key" "$WWW" "$WORK/app.pak"
  TARGET=$WORK/app.pak
  MODE="sealed package"
else
  TARGET=$WWW
  MODE="web root"
fi
"${PIN_S[@]}" "$SERVE" "$TARGET" > "$WORK/serve.out" 2> "$WORK/serve.err" &
SPID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/serve.out" ] && break
  sleep 0.05
done
read -r QPORT TOKEN < "$WORK/serve.out" || { cat "$WORK/serve.err" >&2; exit 1; }

# --- nginx on another loopback port, keepalive off, same files.
NPORT=""
for p in $(seq 18100 18199); do
  if [ "$p" != "$QPORT" ] && ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then NPORT=$p; break; fi
done
[ -n "$NPORT" ] || { echo "no free port for nginx" >&2; exit 1; }
cat > "$WORK/nginx.conf" <<EOF
worker_processes $SCORES;
daemon off;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_timeout 0;
  sendfile on;
  client_body_temp_path $WORK/body;
  proxy_temp_path $WORK/proxy;
  fastcgi_temp_path $WORK/fastcgi;
  uwsgi_temp_path $WORK/uwsgi;
  scgi_temp_path $WORK/scgi;
  types { text/html html; text/javascript js; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$NPORT;
    root $WWW;
    add_header Cache-Control no-store;
  }
}
EOF
"${PIN_S[@]}" /usr/sbin/nginx -c "$WORK/nginx.conf" -p "$WORK" 2>> "$WORK/nginx-error.log" &
NPID=$!
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$NPORT") 2>/dev/null && break
  sleep 0.05
done

HDR=(-H "Connection: close" -H "Cookie: quibra=$TOKEN")
rps() { awk '/^Requests\/sec:/ {print $2}' "$1"; }
errs() {
  local e
  e=$(grep -E 'Socket errors|Non-2xx' "$1" | tr -s ' ' | tr '\n' ';' || true)
  echo "${e:-none}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# Check both answer with the right bytes before timing anything.
curl -sf -H "Cookie: quibra=$TOKEN" "http://127.0.0.1:$QPORT/big.js" | cmp -s - "$WWW/big.js" ||
  { echo "quibra-serve does not serve big.js correctly" >&2; exit 1; }
curl -sf "http://127.0.0.1:$NPORT/big.js" | cmp -s - "$WWW/big.js" ||
  { echo "nginx does not serve big.js correctly" >&2; cat "$WORK/nginx-error.log" >&2; exit 1; }

echo "== quibra-serve ($MODE) on port $QPORT, nginx on port $NPORT; servers on $SCORES of $CORES cores," \
  "wrk on $CCORES; ${DURATION}s per run"

# --- Small entry.
"${PIN_C[@]}" wrk -t"$CCORES" -c32 -d"${DURATION}s" "${HDR[@]}" "http://127.0.0.1:$QPORT/index.html" > "$WORK/q-small.txt"
"${PIN_C[@]}" wrk -t"$CCORES" -c32 -d"${DURATION}s" "${HDR[@]}" "http://127.0.0.1:$NPORT/index.html" > "$WORK/n-small.txt"
QS=$(rps "$WORK/q-small.txt")
NS=$(rps "$WORK/n-small.txt")

# --- Large entry, and the in-process floor: open + inflate of the same bytes.
"${PIN_C[@]}" wrk -t"$CCORES" -c8 -d"${DURATION}s" --timeout 10s "${HDR[@]}" "http://127.0.0.1:$QPORT/big.js" > "$WORK/q-large.txt"
"${PIN_C[@]}" wrk -t"$CCORES" -c8 -d"${DURATION}s" --timeout 10s "${HDR[@]}" "http://127.0.0.1:$NPORT/big.js" > "$WORK/n-large.txt"
QL=$(rps "$WORK/q-large.txt")
NL=$(rps "$WORK/n-large.txt")
"${PIN_S[@]}" "$FLOOR" "$WWW/big.js" --benchmark_filter=floor --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true > "$WORK/floor.txt" 2>/dev/null
FLOOR_MS=$(awk '$1 ~ /floor_open_plus_inflate_median/ {print $2}' "$WORK/floor.txt")
FLOOR_RPS=$(awk -v ms="$FLOOR_MS" -v c="$SCORES" 'BEGIN { printf "%.1f", c * 1000 / ms }')

# --- Load: 100,000 requests at 64 connections. Each wrk thread stops after
# its share and leaves a mark; then wrk is interrupted so that it reports.
cat > "$WORK/count.lua" <<LUA
local limit, done_, id = 0, 0, tostring({}):sub(8)
function init(args) limit = tonumber(args[1]) end
function response()
  done_ = done_ + 1
  if done_ == limit then
    io.open("$WORK/load-done-" .. id, "w"):close()
    wrk.thread:stop()
  end
end
LUA
FD0=$(ls "/proc/$SPID/fd" | wc -l)
"${PIN_C[@]}" wrk -t"$CCORES" -c64 -d300s -s "$WORK/count.lua" "${HDR[@]}" "http://127.0.0.1:$QPORT/index.html" \
  -- $((100000 / CCORES)) > "$WORK/q-load.txt" &
WPID=$!
for _ in $(seq 1 6000); do
  [ "$(find "$WORK" -maxdepth 1 -name 'load-done-*' | wc -l)" -ge "$CCORES" ] && break
  sleep 0.05
done
kill -INT "$WPID" 2>/dev/null || true
wait "$WPID" || true
THREADS_BUSY=$(awk '/^Threads:/ {print $2}' "/proc/$SPID/status")
LOAD_REQ=$(awk '/requests in/ {print $1}' "$WORK/q-load.txt")
LOAD_RPS=$(rps "$WORK/q-load.txt")
sleep 1
FD1=$(ls "/proc/$SPID/fd" | wc -l)

# --- 500 idle connections held open, then page requests.
ulimit -n 4096 2>/dev/null || true
IDLE=()
for _ in $(seq 1 500); do
  exec {fd}<>"/dev/tcp/127.0.0.1/$QPORT"
  IDLE+=("$fd")
done
sleep 0.5
HELD=$(ls "/proc/$SPID/fd" | wc -l)
: > "$WORK/idle-times.txt"
for _ in $(seq 1 20); do
  "${PIN_C[@]}" curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: quibra=$TOKEN" "http://127.0.0.1:$QPORT/index.html" \
    >> "$WORK/idle-times.txt"
done
for fd in "${IDLE[@]}"; do exec {fd}>&-; done
IDLE_MAX_MS=$(sort -g "$WORK/idle-times.txt" | tail -1 | awk '{printf "%.1f", $1 * 1000}')
IDLE_MED_MS=$(sort -g "$WORK/idle-times.txt" | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] * 1000}')
sleep 1
FD2=$(ls "/proc/$SPID/fd" | wc -l)

echo
printf '%-44s %12s %12s %8s\n' "" "quibra-serve" "nginx" "ratio"
printf '%-44s %12s %12s %8s\n' "small entry ($SMALL_BYTES B), req/s, 32 conn" "$QS" "$NS" "$(ratio "$QS" "$NS")"
printf '%-44s %12s %12s %8s\n' "large entry ($LARGE_BYTES B), req/s, 8 conn" "$QL" "$NL" "$(ratio "$QL" "$NL")"
echo
echo "large entry floor (open + inflate, in process): $FLOOR_MS ms per request on one core"
echo "  = $FLOOR_RPS req/s on the server's $SCORES core(s); quibra-serve reaches $(ratio "$QL" "$FLOOR_RPS") of it (goal >= 0.8)"
echo "small entry: quibra-serve / nginx = $(ratio "$QS" "$NS") (goal >= 1.0)"
echo
echo "load: $LOAD_REQ requests at 64 connections, $LOAD_RPS req/s; socket errors: $(errs "$WORK/q-load.txt")"
echo "  server descriptors: $FD0 before, $FD1 after (threads at the end of the load: $THREADS_BUSY)"
echo "idle: $((HELD - FD1)) extra connections held open; page request median $IDLE_MED_MS ms, max $IDLE_MAX_MS ms (goal <= 50 ms)"
echo "  server descriptors after the idle clients left: $FD2"
echo "errors in the timed runs: small $(errs "$WORK/q-small.txt") large $(errs "$WORK/q-large.txt")"

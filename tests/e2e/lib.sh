# Shared by the end-to-end tests: a private home, a bounded launch, checks.
# Usage in a test: . "$(dirname "$0")/lib.sh" "$@"
set -eu
QUIBRA=$1
ARTIFACTS=${2:-/tmp/quibra-artifacts}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/quibra-e2e.XXXXXX)
mkdir -p "$ARTIFACTS"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
unset QUIBRA_SELFTEST QUIBRA_SELFTEST_JS QUIBRA_SELFTEST_SHOW QUIBRA_SELFTEST_RIDUCI QUIBRA_ARCHIVE_DIR \
  QUIBRA_PREFS_FILE QUIBRA_SITO QUIBRA_DEBUG 2>/dev/null || true
export LANGUAGE=en LANG=C.UTF-8
# Mesa's shader cache (in XDG_CACHE_HOME) may still be written by a web
# engine process that outlives the app by a moment: keep it off, try the
# clean-up again briefly, and never let it decide the test's result.
export MESA_SHADER_CACHE_DISABLE=true
pulisci() {
  for _ in 1 2 3 4 5 6; do
    rm -rf "$WORK" 2>/dev/null && return 0
    sleep 0.5
  done
  return 0
}
trap pulisci EXIT

fail() {
  # What the app printed, for the CI log.
  for log in "$WORK"/*/stderr.log; do
    [ -f "$log" ] || continue
    echo "--- ${log#"$WORK"/}" >&2
    grep -v '^dbus-daemon' "$log" | tail -n 15 >&2
  done
  echo "FAIL: $*" >&2
  exit 1
}

# run_selftest RUNDIR SCRIPT [seconds] — runs the app in self-test mode with
# the page script SCRIPT and waits for it to quit; a hung app is killed and
# the test fails.
run_selftest() {
  rundir=$1 script=$2 secs=${3:-90}
  shift 3 || shift $#
  mkdir -p "$rundir"
  rc=0
  QUIBRA_SELFTEST="$rundir/result.json" QUIBRA_SELFTEST_JS="$script" \
    timeout -k 5 "$secs" "$QUIBRA" "$@" > "$rundir/stdout.log" 2> "$rundir/stderr.log" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    tail -20 "$rundir/stderr.log" >&2
    fail "the app did not finish within $secs s (watchdog)"
  fi
  [ -f "$rundir/result.json" ] || { tail -20 "$rundir/stderr.log" >&2; fail "no result file"; }
}

# workbench_script NAME [FILE...] — writes the page script NAME.js with
# what every workbench script starts with (scripts/workbench-page.js) in
# front of it, and the FILEs (libraries such as axe-core) before that;
# prints the written file's path.
workbench_script() {
  _name=$1
  shift
  cat "$@" "$HERE/scripts/workbench-page.js" "$HERE/scripts/$_name.js" > "$WORK/$_name.page.js" ||
    fail "cannot write the page script $_name"
  echo "$WORK/$_name.page.js"
}

# json_get FILE EXPR — reads a value from a JSON file with node.
json_get() {
  node -e 'const fs=require("fs");const j=JSON.parse(fs.readFileSync(process.argv[1],"utf8"));const v=process.argv[2].split(".").reduce((o,k)=>o==null?undefined:o[k],j);console.log(typeof v==="object"?JSON.stringify(v):String(v))' "$1" "$2"
}

# test_tree — a copy of the app beside the test web root sealed with the
# build's key, so the tests drive the real host over a page of their own.
# Sets QUIBRA to the copy.
test_tree() {
  build=$(cd "$(dirname "$QUIBRA")/.." && pwd)
  mkdir -p "$WORK/inst/bin" "$WORK/inst/share/quibra"
  cp "$QUIBRA" "$WORK/inst/bin/quibra"
  "$build/bin/quibra-pack" --key-file "$build/private/package.key" "$HERE/webroot" \
    "$WORK/inst/share/quibra/app.pak" || fail "cannot seal the test web root"
  QUIBRA="$WORK/inst/bin/quibra"
}

# wait_log FILE TEXT [seconds] — waits until the self-test log holds a line.
wait_log() {
  n=0
  while ! grep -qx "$2" "$1" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -lt $((${3:-30} * 10)) ] || fail "timed out waiting for '$2' in $1"
    sleep 0.1
  done
}

# start_selftest RUNDIR SCRIPT [seconds] [extra args...] — like run_selftest
# but in the background; sets APP_PID. finish_selftest waits for it.
start_selftest() {
  rundir=$1 script=$2 secs=${3:-90}
  shift 3 || shift $#
  mkdir -p "$rundir"
  QUIBRA_SELFTEST="$rundir/result.json" QUIBRA_SELFTEST_JS="$script" \
    timeout -k 5 "$secs" "$QUIBRA" "$@" > "$rundir/stdout.log" 2> "$rundir/stderr.log" &
  APP_PID=$!
}
finish_selftest() {
  rc=0
  wait "$APP_PID" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    tail -20 "$1/stderr.log" >&2
    fail "the app did not finish in time (watchdog)"
  fi
  [ -f "$1/result.json" ] || { tail -20 "$1/stderr.log" >&2; fail "no result file"; }
}

# wait_alert — waits until the one window on screen is an alert, not the main
# window, and sets ALERT to it.
wait_alert() {
  n=0
  while [ -z "$(xdotool search --onlyvisible --name '^quibra$' 2>/dev/null)" ]; do
    n=$((n + 1))
    [ "$n" -lt 200 ] || { grep -v '^dbus-daemon' "$WORK/out.log" 2>/dev/null | tail -20 >&2; fail "no alert appeared"; }
    sleep 0.1
  done
  wins=$(xdotool search --onlyvisible --name '^quibra$' | wc -l)
  [ "$wins" -eq 1 ] || fail "expected only the alert on screen, found $wins windows"
  ALERT=$(xdotool search --onlyvisible --name '^quibra$')
  width=$(xdotool getwindowgeometry --shell "$ALERT" | sed -n 's/^WIDTH=//p')
  [ "$width" -lt 1000 ] || fail "the main window is on screen (width $width)"
}

# start_wm — runs openbox, since Xvfb has no window manager of its own, and
# waits until it manages the screen; its pid is left in $wm. A loaded
# machine can take several seconds to start it: up to 30 s, and one that
# exits says why.
start_wm() {
  openbox --sm-disable > "$WORK/wm.log" 2>&1 &
  wm=$!
  _n=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$wm" 2>/dev/null; then
      cat "$WORK/wm.log" >&2
      fail "the window manager exited"
    fi
    _n=$((_n + 1)); [ "$_n" -lt 300 ] || { cat "$WORK/wm.log" >&2; fail "the window manager did not start"; }
    sleep 0.1
  done
}

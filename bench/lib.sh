# shellcheck shell=bash
# Shared by the benchmarks that drive the real app (bench/webview/run.sh,
# bench/workbench/run.sh and soak.sh). Source it after `set -euo pipefail`.

die() {
  echo "bench: $*" >&2
  exit 1
}

# in_own_session ARGS... — runs the calling script again with ARGS under a
# session bus and an X server of its own, as the end-to-end tests have (their
# xvfb.sh: the server picks a free display itself, where xvfb-run -a could
# race a server still going away for :99 and fail a launch). The
# bus, the X server and the services the bus starts chatter on both streams;
# the run's own output reaches the caller through fds 3 and 4.
in_own_session() {
  if [ -z "${QUIBRA_BENCH_INNER:-}" ]; then
    export QUIBRA_BENCH_INNER=1
    exec 3>&2 4>&1
    exec dbus-run-session -- "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/xvfb.sh" "$0" "$@" > /dev/null 2>&1
  fi
  if { true >&3 && true >&4; } 2> /dev/null; then exec 1>&4 2>&3 3>&- 4>&-; fi
}

# private_home PREFIX — a work folder (removed on exit) as home and XDG
# folders, no QUIBRA_ setting from outside, English; sets WORK.
private_home() {
  WORK=$(mktemp -d "/tmp/$1.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
  export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
    XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  unset QUIBRA_SELFTEST QUIBRA_SELFTEST_JS QUIBRA_SELFTEST_SHOW QUIBRA_SELFTEST_RIDUCI QUIBRA_ARCHIVE_DIR \
    QUIBRA_PREFS_FILE QUIBRA_SITO QUIBRA_DEBUG 2>/dev/null || true
  export LANGUAGE=en LANG=C.UTF-8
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

# launch_app RUNDIR SCRIPT SECONDS [VAR=value...] — the app ($QUIBRA) in self-test mode
# in the background, bounded by a watchdog (APP_WATCH); the wrapper shell
# writes its pid to RUNDIR/pid and execs into the app, with the words in the
# array APP_ARGS (files to open) when it is set.
launch_app() {
  local r=$1 js=$2 secs=$3
  shift 3
  mkdir -p "$r"
  rm -f "$r/pid"
  (
    [ $# -eq 0 ] || export "$@"
    export QUIBRA_SELFTEST="$r/result.json" QUIBRA_SELFTEST_JS="$js"
    exec timeout -k 5 "$secs" bash -c 'echo $$ > "$0"; exec "$@"' "$r/pid" "$QUIBRA" ${APP_ARGS+"${APP_ARGS[@]}"} \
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

# follow_marks RUNDIR PID HANDLER — while the app PID runs, calls HANDLER
# with each "mark NAME [DETAIL]" line its page script logs, then answers it
# with the file ack-NAME in the archive, which the script waits for.
follow_marks() {
  local r=$1 pid=$2 handler=$3 seen=0 line lines name
  while kill -0 "$pid" 2>/dev/null; do
    if [ -f "$r/result.json.log" ]; then
      mapfile -t lines < "$r/result.json.log"
      while [ "$seen" -lt "${#lines[@]}" ]; do
        line=${lines[$seen]}
        seen=$((seen + 1))
        case $line in
          "mark "*)
            "$handler" "$line"
            name=${line#mark }
            : > "$r/dati-prova/archivio/ack-${name%% *}"
            ;;
        esac
      done
    fi
    sleep 0.02
  done
}

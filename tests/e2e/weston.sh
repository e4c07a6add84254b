#!/bin/sh
# Runs a command under a Wayland compositor of its own: weston's headless
# backend (no screen, no input devices) on a private runtime folder, with GTK
# told to use Wayland and no X display to fall back to.
# Usage: weston.sh [--seat MODULE] COMMAND...  — MODULE (sedile.so) gives the
# compositor a seat with a keyboard and a pointer; without it there is none.
set -eu
modules=""
if [ "${1:-}" = --seat ]; then
  modules="--modules=$2"
  shift 2
fi
d=$(mktemp -d /tmp/quibra-weston.XXXXXX)
chmod 700 "$d"
wpid=""
trap '[ -z "$wpid" ] || kill "$wpid" 2>/dev/null || true; rm -rf "$d"' EXIT
trap 'exit 143' TERM INT
export XDG_RUNTIME_DIR="$d"
weston --backend=headless-backend.so --socket=wayland-quibra --width=1600 --height=1200 --idle-time=0 \
  --no-config $modules > "$d/weston.log" 2>&1 &
wpid=$!
n=0
until [ -S "$d/wayland-quibra" ]; do
  n=$((n + 1))
  if [ "$n" -ge 300 ] || ! kill -0 "$wpid" 2>/dev/null; then
    cat "$d/weston.log" >&2
    echo "weston did not start" >&2
    exit 1
  fi
  sleep 0.1
done
export WAYLAND_DISPLAY=wayland-quibra GDK_BACKEND=wayland
unset DISPLAY
rc=0
"$@" || rc=$?
exit "$rc"

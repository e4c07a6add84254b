#!/bin/sh
# Runs a command under an X server of its own. Xvfb picks a free display
# itself and says which (-displayfd), so tests that follow one another never
# race for the number a server that is still going away holds.
set -eu
d=$(mktemp -d /tmp/quibra-xvfb.XXXXXX)
xpid=""
trap '[ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true; rm -rf "$d"' EXIT
trap 'exit 143' TERM INT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$d/display" 2>"$d/xvfb.log" &
xpid=$!
n=0
until [ "$(wc -l < "$d/display")" -ge 1 ]; do
  n=$((n + 1))
  if [ "$n" -ge 300 ] || ! kill -0 "$xpid" 2>/dev/null; then
    cat "$d/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$d/display")
export DISPLAY
rc=0
"$@" || rc=$?
exit "$rc"

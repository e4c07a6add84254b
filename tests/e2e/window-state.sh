#!/bin/sh
# A window size and place remembered from an earlier run: the size comes
# back, and the place is kept in the file. X11 restores it and reads it back;
# Wayland gives a client no position, so the one saved stays as it was
# instead of becoming 0,0. On Wayland the maximised state comes back too.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
state="$XDG_STATE_HOME/quibra/finestra.ini"
mkdir -p "$(dirname "$state")"

# remembered RUN MAXIMISED — launches the app (no self-test: it reads and
# saves the state only then) over a state file written here, waits until the
# app has written its own, and quits through the menu's action.
remembered() {
  printf '# before\n[Quibra]\nlarghezza=1000\naltezza=700\nx=123\ny=45\nmassimizzata=%s\n' "$2" > "$state"
  timeout -k 5 40 "$QUIBRA" > "$WORK/$1.log" 2>&1 &
  pid=$!
  n=0
  while grep -q '^# before' "$state"; do
    n=$((n + 1))
    [ "$n" -lt 300 ] || { cat "$WORK/$1.log" >&2; fail "$1: the window state was never saved"; }
    sleep 0.1
  done
  sleep 1  # a later change of size or state is saved 0.4 s after it
  gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra \
    --method org.gtk.Actions.Activate quit '[]' '{}' > /dev/null || fail "$1: quit action"
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "$1: the app ended with status $rc"
  cat "$state"
}
value() { sed -n "s/^$1=//p" "$state"; }

remembered plain false
[ "$(value larghezza)x$(value altezza)" = 1000x700 ] || fail "size not restored: $(value larghezza)x$(value altezza)"
[ "$(value x),$(value y)" = 123,45 ] || fail "place not kept: $(value x),$(value y)"
[ "$(value massimizzata)" = false ] || fail "maximised by itself"

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  remembered maximised true
  [ "$(value massimizzata)" = true ] || fail "maximised state not restored"
  [ "$(value larghezza)x$(value altezza)" = 1000x700 ] || fail "size under the maximised window lost"
  [ "$(value x),$(value y)" = 123,45 ] || fail "place lost while maximised"
fi
echo OK

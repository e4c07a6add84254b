#!/bin/sh
# PDFs dragged from a file manager onto the window open in the bundled
# workbench. The drag is real: a small GTK drag source (trascina) offers a
# text/uri-list as file managers do, and xdotool presses, moves and releases
# the pointer from it onto the app's window, under a window manager. A drag
# of addresses that are no local files is refused, and the page's own
# pointer drags still move pages afterwards. Then a long document's grid
# builds only the cards near the screen, and the keyboard reaches the others.
. "$(dirname "$0")/lib.sh" "$@"
TRASCINA=$3
SRC=$(cd "$HERE/../.." && pwd)
wm=""
src=""
trap 'kill $wm $src 2>/dev/null || true; pulisci' EXIT
start_wm

mkdir -p "$WORK/docs/cartella"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/uno è.pdf" 3 A || fail "cannot make fixture A"
node "$SRC/webapp/test/make-fixture.mjs" "$WORK/docs/due.pdf" 2 B || fail "cannot make fixture B"
uri() { node -e 'console.log(require("url").pathToFileURL(process.argv[1]).href)' "$1"; }

export QUIBRA_SELFTEST_SHOW=1
R="$WORK/run"
start_selftest "$R" "$HERE/scripts/drop.js" 90
wait_log "$R/result.json.log" ready 40
A=$(xdotool search --onlyvisible --name '^quibra$' | head -1)
[ -n "$A" ] || fail "the app's window is not on screen"

# drag URI... — drags from a new source window onto the middle of the app's
# window; waits until the source says how the drag ended.
drag() {
  : > "$WORK/src.log"
  "$TRASCINA" "$@" > "$WORK/src.log" 2>> "$WORK/src.err" &
  src=$!
  n=0
  until S=$(xdotool search --onlyvisible --name '^trascina$' 2>/dev/null | head -1) && [ -n "$S" ]; do
    n=$((n + 1)); [ "$n" -lt 100 ] || fail "the drag source did not appear"; sleep 0.1
  done
  # In the corner, clear of the centred app window.
  xdotool windowmove --sync "$S" 0 0
  eval "$(xdotool getwindowgeometry --shell "$A")"
  tx=$((X + WIDTH / 2)) ty=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$S")"
  sx=$((X + WIDTH / 2)) sy=$((Y + HEIGHT / 2))
  xdotool mousemove "$sx" "$sy"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10)); sleep 0.1
  done
  # A last move over the target, so it has answered before the release.
  sleep 0.3; xdotool mousemove $((tx + 4)) $((ty + 4)); sleep 0.5
  xdotool mouseup 1
  n=0
  until [ -s "$WORK/src.log" ]; do
    n=$((n + 1)); [ "$n" -lt 100 ] || fail "the drag did not end"; sleep 0.1
  done
  kill "$src" 2>/dev/null || true
  wait "$src" 2>/dev/null || true
  src=""
}

# Two PDFs, one with a space and an accent in its name, among a folder, a
# missing file and an address on the web: the two PDFs open.
drag "$(uri "$WORK/docs/uno è.pdf")" "$(uri "$WORK/docs/cartella")" "$(uri "$WORK/docs/nessuno.pdf")" \
  https://example.com/altro.pdf "$(uri "$WORK/docs/due.pdf")"
[ "$(cat "$WORK/src.log")" = dropped ] || fail "the drop of files was not taken: $(cat "$WORK/src.log")"
wait_log "$R/result.json.log" 'opened .*' 40
grep -q '^opened \[\[' "$R/result.json.log" || fail "the dropped files did not open: $(cat "$R/result.json.log")"
wait_log "$R/result.json.log" '\(move .*\|no cards\)' 20

# Only addresses that are no local files: refused, nothing opens. A file:
# address with another machine's name is not a file here.
drag https://example.com/altro.pdf "resource:///org/gtk/libgtk/cursor/dnd-ask.png" \
  "file://otherhost$WORK/docs/due.pdf"
[ "$(cat "$WORK/src.log")" = refused ] || fail "a drop without local files was taken: $(cat "$WORK/src.log")"

# The page's own drag of a page card, with the pointer: the first to the end.
set -- $(sed -n 's/^move //p' "$R/result.json.log")
[ "$#" -eq 5 ] || fail "the page did not give its cards: $(cat "$R/result.json.log")"
eval "$(xdotool getwindowgeometry --shell "$A")"
top=$((HEIGHT - $5))
xdotool mousemove --window "$A" "$1" $(($2 + top)); sleep 0.3
xdotool mousedown 1; sleep 0.2
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --window "$A" $(($1 + ($3 - $1) * i / 10)) $(($2 + top + ($4 - $2) * i / 10)); sleep 0.1
done
sleep 0.3
xdotool mouseup 1

finish_selftest "$R"
cat "$R/result.json"; echo
r() { json_get "$R/result.json" "$1"; }
opened=$(node -e 'console.log(JSON.stringify(JSON.parse(process.argv[1]).sort()))' "$(r opened)")
[ "$opened" = '[["due.pdf",2],["uno è.pdf",3]]' ] || fail "dropped files opened: $opened"
[ "$(r overlayShown)" = true ] || fail "the page showed no drop hint during the drag"
[ "$(r overlayHidden)" = true ] || fail "the drop hint stayed after the drop"
[ "$(r sameAddress)" = true ] || fail "the page navigated away"
[ "$(r docs)" = 2 ] || fail "the refused drop opened something: $(r docs) documents"
[ "$(r order)" = '[1,2,0]' ] || fail "the page card was not moved by the pointer: $(r order)"
[ "$(r grid)" = '[]' ] || fail "a long document's grid: $(r grid)"
echo OK

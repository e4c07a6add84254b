#!/bin/sh
# Files opened at launch and by a second launch reach the page.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
mkdir -p "$WORK/docs/a" "$WORK/docs/b"
printf 'first' > "$WORK/docs/a/same.pdf"
printf 'second' > "$WORK/docs/b/same.pdf"
: > "$WORK/docs/empty.pdf"

# Only regular local files are read: a pipe with no writer, a folder and a
# file that is not local (GTK's own resource) are skipped, and none of them
# holds up the window.
mkfifo "$WORK/docs/pipe.pdf"
RISORSA=resource:///org/gtk/libgtk/cursor/dnd-ask.png

# At launch, before the page exists: one call after the first load.
run_selftest "$WORK/r1" "$HERE/scripts/open.js" 60 "$WORK/docs/a/same.pdf" "$WORK/docs/missing.pdf" \
  "$WORK/docs/pipe.pdf" "$WORK/docs/a" "$RISORSA" "$WORK/docs/b/same.pdf" "$WORK/docs/empty.pdf" || true
cat "$WORK/r1/result.json"; echo
[ "$(json_get "$WORK/r1/result.json" calls)" = '[[["same.pdf","first"],["same.pdf","second"],["empty.pdf",""]]]' ] ||
  fail "files opened at launch"

# Later launches hand their files to the running app, one call each, in the
# order they came even when the first takes longer to read.
head -c 30000000 /dev/zero > "$WORK/docs/big.pdf"
start_selftest "$WORK/r2" "$HERE/scripts/open.js" 60
wait_log "$WORK/r2/result.json.log" ready 40
QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" "$WORK/docs/big.pdf" || fail "second launch failed"
QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" "$WORK/docs/b/same.pdf" || fail "third launch failed"
finish_selftest "$WORK/r2"
cat "$WORK/r2/result.json"; echo
[ "$(json_get "$WORK/r2/result.json" calls)" = '[[["big.pdf","bytes:30000000"]],[["same.pdf","second"]]]' ] ||
  fail "files from later launches"
echo OK

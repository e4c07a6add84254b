#!/bin/sh
# Files opened at launch and by a second launch reach the page.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
mkdir -p "$WORK/docs/a" "$WORK/docs/b"
printf 'first' > "$WORK/docs/a/same.pdf"
printf 'second' > "$WORK/docs/b/same.pdf"
: > "$WORK/docs/empty.pdf"

# At launch, before the page exists: one call after the first load.
run_selftest "$WORK/r1" "$HERE/scripts/open.js" 60 "$WORK/docs/a/same.pdf" "$WORK/docs/missing.pdf" "$WORK/docs/b/same.pdf" "$WORK/docs/empty.pdf" || true
cat "$WORK/r1/result.json"; echo
[ "$(json_get "$WORK/r1/result.json" calls)" = '[[["same.pdf","first"],["same.pdf","second"],["empty.pdf",""]]]' ] ||
  fail "files opened at launch"

# A second launch hands its files to the running app.
start_selftest "$WORK/r2" "$HERE/scripts/open.js" 60
wait_log "$WORK/r2/result.json.log" ready 40
QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" "$WORK/docs/b/same.pdf" || fail "second launch failed"
finish_selftest "$WORK/r2"
cat "$WORK/r2/result.json"; echo
[ "$(json_get "$WORK/r2/result.json" calls)" = '[[["same.pdf","second"]]]' ] || fail "files from a second launch"
echo OK

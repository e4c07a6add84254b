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
# A file: URI with another machine's name is no file of this one, though
# the same path exists here.
printf 'remote' > "$WORK/docs/remoto.pdf"
REMOTO="file://otherhost$WORK/docs/remoto.pdf"

# At launch, before the page exists: one call after the first load.
run_selftest "$WORK/r1" "$HERE/scripts/open.js" 60 "$WORK/docs/a/same.pdf" "$WORK/docs/missing.pdf" \
  "$WORK/docs/pipe.pdf" "$WORK/docs/a" "$RISORSA" "$REMOTO" "$WORK/docs/b/same.pdf" "$WORK/docs/empty.pdf" || true
cat "$WORK/r1/result.json"; echo
[ "$(json_get "$WORK/r1/result.json" calls)" = '[[["same.pdf","first"],["same.pdf","second"],["empty.pdf",""]]]' ] ||
  fail "files opened at launch"

# Later launches hand their files to the running app, one call each, in the
# order they came even when the first takes longer to read.
head -c 30000000 /dev/zero > "$WORK/docs/big.pdf"
# Every argument is a file, one that begins with a dash too (relative to the
# folder the launch runs in); a first "--" is only dropped. Files go in calls
# of bounded size: a 20 MB file goes alone, in pieces that the page gets
# joined, and a file named again in the same launch goes once. The page
# was told more would follow venti-b.pdf; as the last file was one already
# read, an empty call ends the batch. A file above the bound (sparse: no disk) is
# not handed over, and an alert says so.
printf 'dash' > "$WORK/docs/-report.pdf"
head -c 20000000 /dev/zero > "$WORK/docs/venti-a.pdf"
head -c 20000000 /dev/zero > "$WORK/docs/venti-b.pdf"
truncate -s 1073741825 "$WORK/docs/enorme.pdf"
start_selftest "$WORK/r2" "$HERE/scripts/open.js" 90
wait_log "$WORK/r2/result.json.log" ready 40
QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" "$WORK/docs/big.pdf" || fail "second launch failed"
QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" "$WORK/docs/b/same.pdf" || fail "third launch failed"
set --
for _ in $(seq 30); do set -- "$@" venti-a.pdf; done
(cd "$WORK/docs" && QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" -report.pdf enorme.pdf "$@" \
  venti-b.pdf ./venti-a.pdf) || fail "launch with a dash failed"
if [ -n "${DISPLAY:-}" ]; then
  wait_alert
  xdotool windowfocus --sync "$ALERT" key Return
fi
(cd "$WORK/docs" && QUIBRA_SELFTEST="$WORK/r2/ignored.json" timeout 60 "$QUIBRA" -- -report.pdf) ||
  fail "launch with -- failed"
finish_selftest "$WORK/r2"
cat "$WORK/r2/result.json"; echo
[ "$(json_get "$WORK/r2/result.json" calls)" = '[[["big.pdf","bytes:30000000"]],[["same.pdf","second"]],'\
'[["-report.pdf","dash"]],[["venti-a.pdf","bytes:20000000"]],[["venti-b.pdf","bytes:20000000"]],[],'\
'[["-report.pdf","dash"]]]' ] || fail "files from later launches"
echo OK

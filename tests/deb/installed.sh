#!/bin/sh
# The installed program as a user starts it: from its installed place, with a
# PDF on its command line. Its window must show the page painted and the
# document open (the fixture's magenta page among the thumbnails), and Ctrl+Q
# must quit it. Every QUIBRA_ variable is set to a value a development build
# would obey, with an effect that shows; a distribution build ignores them.
# Usage (under an X server and a session bus): installed.sh QUIBRA SCHERMATA ARTIFACTS
set -eu
QUIBRA=$1
SCHERMATA=$2
ARTIFACTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/quibra-installed.XXXXXX)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$WORK"' EXIT
trap 'exit 143' TERM INT
fail() {
  grep -v '^dbus-daemon' "$WORK/out.log" 2> /dev/null | tail -n 15 >&2 || true
  echo "FAIL: $*" >&2
  exit 1
}
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state" LANGUAGE=en LANG=C.UTF-8
# The web engine's shader cache may still be written while this folder goes.
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$HOME" "$WORK/docs" "$WORK/env"
cp "$HERE/magenta.pdf" "$WORK/docs/magenta.pdf"

# Self-test mode would hide the window, run the script (which quits at once)
# and write the result and its private data beside the result file; the
# preferences file would make the page and the menus German and the page
# dark. The archive folder, the site and the inspector show nothing at
# launch; all of them are read through the same environment map, which a
# distribution build leaves empty.
printf '{"quibra-lang":"de","quibra-theme":"dark"}' > "$WORK/env/prefs.json"
printf 'await window.pywebview.api.selftest_done("{}");\n' > "$WORK/env/script.js"
export QUIBRA_SELFTEST="$WORK/env/result.json" QUIBRA_SELFTEST_JS="$WORK/env/script.js" \
  QUIBRA_SELFTEST_RIDUCI=0 QUIBRA_ARCHIVE_DIR="$WORK/env/archivio" QUIBRA_PREFS_FILE="$WORK/env/prefs.json" \
  QUIBRA_SITO=http://127.0.0.1:9 QUIBRA_DEBUG=1
unset QUIBRA_SELFTEST_SHOW

(cd / && exec timeout -k 5 120 "$QUIBRA" "$WORK/docs/magenta.pdf") > "$WORK/out.log" 2>&1 &
pid=$!
n=0
until win=$(xdotool search --onlyvisible --name '^quibra$' 2> /dev/null | head -n 1) && [ -n "$win" ]; do
  n=$((n + 1))
  kill -0 "$pid" 2> /dev/null || fail "the program ended before showing its window"
  [ "$n" -lt 300 ] || fail "no window on screen"
  sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$win")"

# The document is open once its page is drawn among the thumbnails.
n=0
while :; do
  set -- $("$SCHERMATA" "$WORK/shot.png" ff00ff "$X" "$Y" "$WIDTH" "$HEIGHT")
  magenta=$1 brightness=$2
  [ "$magenta" -lt 2000 ] || break
  n=$((n + 1))
  [ "$n" -lt 120 ] || { cp "$WORK/shot.png" "$ARTIFACTS/installed.png"; fail "the document's page was never drawn"; }
  sleep 0.5
done
cp "$WORK/shot.png" "$ARTIFACTS/installed.png"
echo "window ${WIDTH}x${HEIGHT}: $magenta pixels of the page, brightness $brightness"
[ "$brightness" -ge 128 ] || fail "a dark page: the preferences of QUIBRA_PREFS_FILE were read"
menus=$(gdbus call --session --dest app.quibra.Quibra --object-path /app/quibra/Quibra/menus/menubar \
  --method org.gtk.Menus.Start "[0,1,2,3]")
echo "$menus" | grep -q "'Quit quibra'" || fail "menus not in English: $menus"
kill -0 "$pid" 2> /dev/null || fail "the program quit by itself (self-test script)"
for f in result.json result.json.log dati-prova; do
  [ ! -e "$WORK/env/$f" ] || fail "$f made: a QUIBRA_ variable had an effect"
done

xdotool windowfocus --sync "$win" key ctrl+q
n=0
while kill -0 "$pid" 2> /dev/null; do
  n=$((n + 1))
  [ "$n" -lt 200 ] || fail "Ctrl+Q did not quit"
  sleep 0.1
done
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "the program ended with status $rc"
# Its data went to the user's own folders.
[ -d "$XDG_DATA_HOME/quibra" ] || fail "no web data in the user's data folder"
echo OK

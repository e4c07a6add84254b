#!/bin/sh
# When the page's process ends, the page reloads and the test script runs
# again; a save the page had begun is gone.
. "$(dirname "$0")/lib.sh" "$@"
test_tree
descendants() {
  for c in $(pgrep -P "$1"); do
    echo "$c"
    descendants "$c"
  done
}
start_selftest "$WORK/run" "$HERE/scripts/crash.js" 60
wait_log "$WORK/run/result.json.log" ready 40
killed=0
for p in $(descendants "$APP_PID"); do
  case "$(cat /proc/"$p"/comm 2>/dev/null)" in
    WebKitWebProces*) kill -9 "$p" && killed=1 ;;
  esac
done
[ "$killed" -eq 1 ] || fail "no web process found"
finish_selftest "$WORK/run"
[ "$(grep -cx load "$WORK/run/result.json.log")" -eq 2 ] || fail "the page did not load again: $(cat "$WORK/run/result.json.log")"
[ "$(json_get "$WORK/run/result.json" salvataggio)" = chunk ] || fail "the save outlived its page: $(cat "$WORK/run/result.json")"
echo OK

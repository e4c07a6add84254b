#!/bin/sh
# The real app loads the page through the token exchange and a bridge command answers.
. "$(dirname "$0")/lib.sh" "$@"
run_selftest "$WORK/run" "$HERE/scripts/smoke.js" 90
cat "$WORK/run/result.json"; echo
[ "$(json_get "$WORK/run/result.json" native)" = mac ] || fail "page script missing"
if [ -n "${E2E_COMANDI:-}" ]; then
  [ "$(json_get "$WORK/run/result.json" api)" = "$("$E2E_COMANDI" | paste -sd, -)" ] ||
    fail "the page's api does not offer exactly the bridge's commands"
fi
case "$(json_get "$WORK/run/result.json" url)" in
  http://127.0.0.1:*/) ;;
  *) fail "page not served from the loopback root after the token exchange" ;;
esac
case "$(json_get "$WORK/run/result.json" dir)" in
  "$WORK"/run/dati-prova/archivio*) ;;
  *) fail "archive_info did not answer with the self-test archive" ;;
esac
[ "$(json_get "$WORK/run/result.json" unknown)" = unknown ] || fail "unknown command not rejected"
echo "OK"

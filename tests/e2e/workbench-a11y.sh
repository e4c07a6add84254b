#!/bin/sh
# axe-core, the version pinned in webapp/package-lock.json, run by the page
# over the workbench's states in both themes: no violation allowed. The
# library comes from the build's npm folder and is prepended to the page
# script here; it is never part of the web root.
. "$(dirname "$0")/lib.sh" "$@"
BUILD=$(cd "$(dirname "$QUIBRA")/.." && pwd)
AXE="$BUILD/webapp/npm/node_modules/axe-core/axe.min.js"
[ -f "$AXE" ] || fail "axe-core is missing from $BUILD/webapp/npm (npm ci of webapp)"
script=$(workbench_script workbench-a11y "$AXE")
R="$WORK/run"
run_selftest "$R" "$script" 120
cat "$R/result.json"; echo
# The menu as it looks, kept whatever the checks say.
for shot in "$R"/tools-menu-*.png; do
  if [ -f "$shot" ]; then cp "$shot" "$ARTIFACTS/"; fi
done
if [ -f "$R/result.json.log" ]; then cat "$R/result.json.log"; fi
[ "$(json_get "$R/result.json" ok)" = true ] || fail "page checks failed: $(json_get "$R/result.json" errors)"
echo OK

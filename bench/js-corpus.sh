#!/bin/sh
# Gathers about 5 MB of real JavaScript from what is on the machine (Node's
# own library and installed npm packages) into one file: bench/js-corpus.sh OUT
set -eu
OUT=${1:-/tmp/quibra-corpus.js}
: > "$OUT"
NODELIB="$(dirname "$(command -v node || echo /none/x)")/../lib/node_modules"
for d in /usr/share/nodejs /usr/lib/node_modules "$NODELIB" /usr/share/javascript "$(dirname "$0")/../webapp/node_modules"; do
  [ -d "$d" ] || continue
  find "$d" -name '*.js' -size +20k 2>/dev/null | sort | while read -r f; do
    [ "$(stat -c %s "$OUT")" -ge 5242880 ] && break
    cat "$f" >> "$OUT"
  done
done
head -c 5242880 "$OUT" > "$OUT.tmp" && mv "$OUT.tmp" "$OUT"
ls -l "$OUT" >&2

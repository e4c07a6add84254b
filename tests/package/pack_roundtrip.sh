#!/bin/sh
# quibra-pack seals a web root and extracts it back byte for byte; bad input
# gives a message, a non-zero exit and no partial output.
set -eu
PACK=$1
W=$2
rm -rf "$W"
mkdir -p "$W/root/assets/deep" "$W/root/.well-known" "$W/root/.git"
printf '<!doctype html><p>ok</p>\n' > "$W/root/index.html"
head -c 300000 /dev/urandom > "$W/root/assets/deep/blob.wasm"
printf 'hidden' > "$W/root/.git/config"
printf '{}' > "$W/root/.well-known/a.json"
: > "$W/root/empty.txt"
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$W/key"
echo >> "$W/key"
chmod 600 "$W/key"

"$PACK" --key-file "$W/key" "$W/root" "$W/app.pak"
"$PACK" --key-file "$W/key" --extract "$W/app.pak" "$W/out"
rm -rf "$W/root/.git"
diff -r "$W/root" "$W/out"

fail() { echo "FAIL: $*"; exit 1; }
# Wrong key: the package does not open.
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$W/key2"
if "$PACK" --key-file "$W/key2" --extract "$W/app.pak" "$W/out2" 2> "$W/err"; then fail "wrong key opened"; fi
grep -q "does not open" "$W/err" || fail "no clear message for a wrong key"
# Malformed key file, missing web root, no key option.
printf 'abc\n' > "$W/badkey"
if "$PACK" --key-file "$W/badkey" "$W/root" "$W/x.pak" 2>/dev/null; then fail "bad key accepted"; fi
if "$PACK" --key-file "$W/key" "$W/nowhere" "$W/y.pak" 2>/dev/null; then fail "missing root accepted"; fi
if "$PACK" "$W/root" "$W/z.pak" 2>/dev/null; then fail "no key file accepted"; fi
for f in x.pak y.pak z.pak; do [ ! -e "$W/$f" ] || fail "partial output $f"; done
ls -a "$W" | grep -q '^\.app\.pak' && fail "temporary file left"
echo OK

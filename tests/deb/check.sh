#!/bin/sh
# Checks the Debian package that scripts/package.sh made, as a user meets it:
# what it holds and what it must not, the desktop file and metainfo
# validators, the man page, installing it with apt-get (unpacking it with
# dpkg-deb -x where that is not allowed), the installed program started with
# a PDF under an X server of its own, and removal leaving nothing behind.
# Usage: check.sh PACKAGE.deb SCHERMATA [ARTIFACTS] [KEYFILE]
#   SCHERMATA  the screenshot helper (build/bin/schermata)
#   KEYFILE    the package key of the build that sealed app.pak: it must not
#              appear in any file of the package
set -eu
DEB=$(realpath "$1")
SCHERMATA=$(realpath "$2")
ARTIFACTS=${3:-$(dirname "$DEB")/package-check}
KEYFILE=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/quibra-deb.XXXXXX)
installed=""
cleanup() {
  if [ -n "$installed" ]; then apt-get purge -y -q quibra > /dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$ARTIFACTS"
ID=app.quibra.Quibra

echo "-- content of $(basename "$DEB")"
case "$(basename "$DEB")" in
  quibra_*_amd64.deb) ;;
  *) fail "package file name: $(basename "$DEB")" ;;
esac
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' > "$WORK/files"
for f in /usr/bin/quibra /usr/share/quibra/app.pak /usr/share/applications/$ID.desktop \
  /usr/share/metainfo/$ID.metainfo.xml /usr/share/man/man1/quibra.1.gz \
  /usr/share/icons/hicolor/scalable/apps/quibra.svg; do
  grep -qx "$f" "$WORK/files" || fail "the package lacks $f"
done
for s in 16 24 32 48 64 128 256 512; do
  grep -qx "/usr/share/icons/hicolor/${s}x${s}/apps/quibra.png" "$WORK/files" || fail "no ${s}x${s} icon"
done
# Nothing but the program's own tree: no package writer, key or web root.
if grep -Ev '^/usr(/(bin|share)(/.*)?)?$' "$WORK/files"; then fail "files outside /usr/bin and /usr/share"; fi
if grep -E '/quibra-pack$|\.key$|/private(/|$)|^/usr/share/quibra/app(/|$)' "$WORK/files"; then
  fail "the package carries a tool, a key or the web root in the clear"
fi
deps=$(dpkg-deb -f "$DEB" Depends)
case "$deps" in
  *libwebkit2gtk-4.1-0*libc6* | *libc6*libwebkit2gtk-4.1-0*) ;;
  *) fail "dependencies not taken from the shared libraries: $deps" ;;
esac

echo "-- validators"
dpkg-deb -x "$DEB" "$WORK/x"
desktop-file-validate "$WORK/x/usr/share/applications/$ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$WORK/x/usr/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"
grep -q '<mediatype>application/pdf</mediatype>' "$WORK/x/usr/share/metainfo/$ID.metainfo.xml" ||
  fail "the metainfo does not name the PDF type"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$WORK/x/usr/share/man/man1/quibra.1.gz" > "$WORK/man.txt" 2> "$WORK/man.err" ||
  fail "man page: $(cat "$WORK/man.err")"
[ ! -s "$WORK/man.err" ] || fail "man page warnings: $(cat "$WORK/man.err")"
grep -q 'quibra - merge, reorder' "$WORK/man.txt" || fail "man page has no name line"
if [ -n "$KEYFILE" ]; then
  # Neither as text nor as bytes: the program carries the key only in pieces.
  KEYHEX=$(tr -d '\n' < "$KEYFILE")
  export KEYHEX
  find "$WORK/x" -type f -exec perl -e '
    my $hex = $ENV{KEYHEX}; my $bin = pack("H*", $hex); my $bad = 0;
    for my $f (@ARGV) { local $/; open(my $h, "<", $f) or die; my $d = <$h>;
      if (index($d, $bin) >= 0 || index(lc $d, $hex) >= 0) { print "key found in $f\n"; $bad = 1 } }
    exit $bad' {} + || fail "the package key is in the package"
fi

echo "-- install"
if [ "$(id -u)" -eq 0 ] && command -v apt-get > /dev/null && ! dpkg-query -W -f='${Status}' quibra 2> /dev/null | grep -q installed; then
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=120 "$DEB" ||
    fail "apt-get install"
  dpkg-query -L quibra > "$WORK/owned"
  prefix=/usr
  # The desktop database now offers quibra for PDFs.
  grep -q "^application/pdf=.*$ID.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not list quibra for application/pdf"
else
  # Not root, or a quibra already installed here that must stay as it is.
  echo "apt-get install not possible here: the package is unpacked with dpkg-deb -x"
  mkdir -p "$WORK/root"
  dpkg-deb -x "$DEB" "$WORK/root"
  prefix=$WORK/root/usr
fi

echo "-- the installed program"
dbus-run-session -- "$HERE/../e2e/xvfb.sh" "$HERE/installed.sh" "$prefix/bin/quibra" "$SCHERMATA" "$ARTIFACTS" ||
  fail "the installed program"

if [ -n "$installed" ]; then
  echo "-- removal"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 quibra || fail "apt-get purge"
  installed=""
  ! dpkg-query -W -f='${Status}' quibra 2> /dev/null | grep -q installed || fail "still installed"
  # What is left may only be folders that other packages own as well.
  while read -r p; do
    [ "$p" != /. ] && [ -e "$p" ] || continue
    [ -d "$p" ] && dpkg-query -S "$p" > /dev/null 2>&1 && continue
    fail "left behind after removal: $p"
  done < "$WORK/owned"
fi
echo "package checks passed"

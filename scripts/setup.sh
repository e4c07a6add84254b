#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and test quibra,
# then configures and builds it in ./build. Used by run.sh and test.sh.
set -eu
cd "$(dirname "$0")/.."

PKGS="build-essential cmake ninja-build pkg-config git ca-certificates
  libssl-dev libdeflate-dev nlohmann-json3-dev libutf8proc-dev libglib2.0-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev bubblewrap xdg-dbus-proxy
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libglib2.0-bin procps
  xvfb xauth dbus dbus-x11 xdotool x11-utils openbox poppler-utils qpdf weston libweston-10-dev
  desktop-file-utils appstream librsvg2-bin man-db file locales"

missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ -n "$missing" ]; then
  echo "setup: installing:$missing"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

cmake -S . -B build -G Ninja ${QUIBRA_CMAKE_ARGS:-}
cmake --build build

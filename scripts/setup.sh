#!/bin/sh
# Installs what a fresh Debian 12 machine lacks for one purpose, then
# configures and builds quibra in ./build. Used by run.sh, test.sh and
# package.sh:
#   setup.sh run      what builds and runs the app (the default)
#   setup.sh test     that, plus the test, benchmark and fuzzing tools
#   setup.sh package  that, plus what the Debian package build and check use
set -eu
cd "$(dirname "$0")/.."
purpose=${1:-run}

# Building the host and the web app, and running it (WebKitGTK's sandbox
# needs bubblewrap and xdg-dbus-proxy).
PKGS="build-essential cmake ninja-build pkg-config ca-certificates
  libssl-dev libdeflate-dev nlohmann-json3-dev libutf8proc-dev libglib2.0-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev bubblewrap xdg-dbus-proxy"
# The Debian package: icons, desktop file and metainfo checks, man page.
PKGS_PACKAGE="librsvg2-bin desktop-file-utils appstream man-db file"
# Unit, end-to-end and fidelity tests, benchmarks and fuzzing.
PKGS_TEST="git libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libglib2.0-bin procps
  xvfb xauth dbus dbus-x11 xdotool x11-utils openbox poppler-utils qpdf weston libweston-10-dev
  locales $PKGS_PACKAGE"

case "$purpose" in
  run) ;;
  package) PKGS="$PKGS $PKGS_PACKAGE" ;;
  test) PKGS="$PKGS $PKGS_TEST" ;;
  *)
    echo "usage: $0 [run|test|package]" >&2
    exit 2
    ;;
esac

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

# A first build for running leaves the tests and benchmarks out (they need
# GoogleTest and Google Benchmark); a later run keeps whatever ./build has.
options=""
case "$purpose" in
  test) options="-DQUIBRA_BUILD_TESTS=ON -DQUIBRA_BUILD_BENCH=ON" ;;
  *) [ -f build/CMakeCache.txt ] || options="-DQUIBRA_BUILD_TESTS=OFF -DQUIBRA_BUILD_BENCH=OFF" ;;
esac
cmake -S . -B build -G Ninja $options ${QUIBRA_CMAKE_ARGS:-}
cmake --build build

#!/bin/sh
# Sets up and builds like run.sh, then runs every test: the unit and
# end-to-end tests of ./build, the Debian package built and checked
# (package.sh, tests/deb/check.sh), the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for
# about 12 seconds (scripts/fuzz-long.sh runs them for longer), and the web
# app's PDF readers fuzzed in Node for 15 seconds (webapp/test/fuzz-pdf.mjs
# --seconds N runs it for longer).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh test
JOBS=$(nproc)

echo "== tests (build)"
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600

echo "== Debian package (build-dist)"
./scripts/package.sh
tests/deb/check.sh build-dist/quibra_*_amd64.deb build/bin/schermata build-dist/package-check \
  build-dist/private/package.key

echo "== core tests under ASan and UBSan (build-san)"
cmake -S . -B build-san -G Ninja -DQUIBRA_SANITIZE=ON -DQUIBRA_BUILD_SHELL=OFF -DQUIBRA_BUILD_BENCH=OFF \
  -DQUIBRA_WEBROOT="$PWD/tests/e2e/webroot"
cmake --build build-san
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san --output-on-failure -j "$JOBS" --timeout 600

echo "== PDF readers fuzzed (node, 15 s)"
node webapp/test/fuzz-pdf.mjs --seconds 15

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz targets (build-fuzz, 12 s each)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUIBRA_FUZZ=ON -DQUIBRA_SANITIZE=ON \
    -DQUIBRA_BUILD_SHELL=OFF -DQUIBRA_BUILD_TESTS=OFF -DQUIBRA_BUILD_BENCH=OFF \
    -DQUIBRA_WEBROOT="$PWD/tests/e2e/webroot"
  cmake --build build-fuzz
  for f in build-fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    mkdir -p "build-fuzz/corpus/$name"
    # New inputs go to the first folder; the committed seeds are read only.
    set -- "build-fuzz/corpus/$name"
    [ -d "fuzz/corpus/$name" ] && set -- "$@" "fuzz/corpus/$name"
    [ -f "fuzz/$name.dict" ] && set -- -dict="fuzz/$name.dict" "$@"
    echo "-- $name"
    "$f" -max_total_time=12 -print_final_stats=0 "$@"
  done
else
  echo "== clang not found: fuzz targets skipped"
fi
echo "== all tests passed"

#!/bin/sh
# Sets up like run.sh, then builds the Debian package from a distribution
# build in ./build-dist: build-dist/quibra_<version>_amd64.deb.
# The web application assembled by ./build is sealed again with the
# distribution tree's own key; screenshots of the end-to-end run, when there
# are some, are kept beside the package for the metainfo's screenshot links.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh package

webroot=""
if grep -q '^QUIBRA_WEBROOT:PATH=$' build/CMakeCache.txt 2>/dev/null && [ -f build/webapp/webroot/index.html ]; then
  webroot="-DQUIBRA_WEBROOT=$PWD/build/webapp/webroot"
fi
cmake -S . -B build-dist -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIBRA_DISTRIBUTION=ON -DQUIBRA_SEAL=ON \
  -DQUIBRA_BUILD_TESTS=OFF -DQUIBRA_BUILD_BENCH=OFF $webroot
cmake --build build-dist
rm -f build-dist/quibra_*.deb
(cd build-dist && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-dist/CMakeCache.txt)
shots=build-dist/screenshots/$version
mkdir -p "$shots"
for theme in light dark; do
  f=build/tests/e2e/artifacts/workbench-$theme.png
  [ ! -f "$f" ] || cp "$f" "$shots/"
done
echo "package: $(ls "$PWD"/build-dist/quibra_*.deb)"
echo "screenshots for the site (<site>/screenshots/$version/): $(ls "$shots" | tr '\n' ' ')"

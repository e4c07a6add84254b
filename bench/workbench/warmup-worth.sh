#!/bin/bash
# What each kind of embedded font in the warm-up document is worth: the
# first screen (first-screen.sh: the file handed to the app once its engine
# is ready and warmed up, the "warm" column) with the warm-up document as
# built, with each kind of font left out, and with none, on documents that
# are not TeX manuals, each against pdftoppm in the same run.
#
# Usage: bench/workbench/warmup-worth.sh BUILD_DIR
# BUILD_DIR is a web-root build (cmake -DQUIBRA_SEAL=OFF), whose warm-up
# document is swapped for each variant and put back at the end.
# QUIBRA_BENCH_DOCS and QUIBRA_BENCH_RUNS (default 2) as in first-screen.sh;
# by default the Ghostscript, OpenOffice.org, htmldoc and cairo documents
# that first-screen.sh fetches or makes.
set -euo pipefail

BUILD=$(cd "${1:?usage: warmup-worth.sh BUILD_DIR (a web-root build)}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${QUIBRA_BENCH_CACHE:-$HOME/.cache/quibra-bench}
export QUIBRA_BENCH_CACHE=$CACHE
[ -f "$BUILD/share/quibra/app/warmup.pdf" ] || { echo "bench: $BUILD is not a web-root build (QUIBRA_SEAL=OFF)" >&2; exit 1; }

if [ -z "${QUIBRA_BENCH_DOCS:-}" ]; then
  # first-screen.sh's documents but the TeX manual.
  QUIBRA_BENCH_DOCS=$(QUIBRA_BENCH_FETCH_ONLY=1 "$HERE/first-screen.sh" "$BUILD" | tr ' ' '\n' | grep -v pgfmanual | paste -sd' ')
fi

VARIANTS=$(mktemp -d /tmp/quibra-warmups.XXXXXX)
trap 'rm -rf "$VARIANTS"' EXIT
W=$HERE/../../webapp/warmup/write.mjs
node "$W" "$VARIANTS/all.pdf"
node "$W" "$VARIANTS/none.pdf" none
list="$VARIANTS/all.pdf"
for kind in cid cff type1 truetype; do
  node "$W" "$VARIANTS/without-$kind.pdf" "$(echo cid cff type1 truetype | tr ' ' '\n' | grep -vx "$kind" | paste -sd,)"
  list+=" $VARIANTS/without-$kind.pdf"
done
list+=" $VARIANTS/none.pdf"

QUIBRA_BENCH_RUNS=${QUIBRA_BENCH_RUNS:-2} QUIBRA_BENCH_DOCS=$QUIBRA_BENCH_DOCS QUIBRA_BENCH_WARMUP=$list \
  "$HERE/first-screen.sh" "$BUILD"

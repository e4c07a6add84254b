#!/bin/sh
# Sets up, builds, seals the bundled web application and launches quibra.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec ./build/bin/quibra "$@"

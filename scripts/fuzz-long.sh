#!/bin/sh
# Runs the fuzz targets for a set time each, two at a time at the lowest
# priority, and prints per target the inputs run, the edges covered (libFuzzer's
# "cov:") and the findings. Each target keeps its corpus in
# build-fuzz/corpus/<target> (seeded from fuzz/corpus/<target>); logs and
# findings go to build-fuzz/long/<target>/.
#
#   scripts/fuzz-long.sh [SECONDS] [TARGET...]    default: 600 s, every target
#   QUIBRA_FUZZ_JOBS=N                            targets at once (default 2)
#
# Exits non-zero when any target found something.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
[ $# -gt 0 ] && shift
JOBS=${QUIBRA_FUZZ_JOBS:-2}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUIBRA_FUZZ=ON -DQUIBRA_SANITIZE=ON \
  -DQUIBRA_BUILD_SHELL=OFF -DQUIBRA_BUILD_TESTS=OFF -DQUIBRA_BUILD_BENCH=OFF \
  -DQUIBRA_WEBROOT="$PWD/tests/e2e/webroot" >/dev/null
cmake --build build-fuzz -j "$JOBS" >/dev/null

if [ $# -eq 0 ]; then
  set --
  for f in build-fuzz/bin/fuzz_*; do [ -x "$f" ] && set -- "$@" "$(basename "$f")"; done
fi

corri() {
  name=$1
  out=build-fuzz/long/$name
  rm -rf "$out"
  mkdir -p "$out" "build-fuzz/corpus/$name"
  dict=
  [ -f "fuzz/$name.dict" ] && dict=-dict=fuzz/$name.dict
  seeds=
  [ -d "fuzz/corpus/$name" ] && seeds=fuzz/corpus/$name
  # A hang of 30 s on one input counts as a finding.
  nice -n 19 "build-fuzz/bin/$name" -max_total_time="$SECONDS_EACH" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$out/" $dict "build-fuzz/corpus/$name" $seeds >"$out/log" 2>&1 || echo $? >"$out/exit"
}

i=0
for name in "$@"; do
  corri "$name" &
  i=$((i + 1))
  if [ $((i % JOBS)) -eq 0 ]; then wait; fi
done
wait

trovate=0
printf '%-22s %14s %8s  %s\n' target inputs edges findings
for name in "$@"; do
  out=build-fuzz/long/$name
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$out/log" | tail -n 1 | cut -d' ' -f2)
  n=$(find "$out" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  [ -f "$out/exit" ] && [ "$n" -eq 0 ] && n="exit $(cat "$out/exit")"
  [ "$n" != 0 ] && trovate=1
  printf '%-22s %14s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "$n"
done
exit $trovate

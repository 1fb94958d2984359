#!/usr/bin/env bash
# Builds the release preset and runs perf_ratios (bench/ratios/perf_ratios.cpp), which measures
# the programs against their references in the same run and prints each figure with its ratio
# and target; its header says what each figure is.
#
# Usage: scripts/perf-ratios.sh [--runs N] [--no-build] [--save FILE] [--before FILE]
#   --runs N       runs of each program in each pair, and benchmark repetitions (default 11)
#   --no-build     use the release build as it is (no setup, configure or build)
#   --save FILE    also write the medians to FILE, one "name value" a line
#   --before FILE  print the medians a run saved earlier beside this run's
# Run it with nice on a shared machine and compare ratios, not milliseconds. The raw per-run
# results stay in build/perf-ratios/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1 args=()
for a in "$@"; do
  if [ "$a" = --no-build ]; then build=0; else args+=("$a"); fi
done
if ((build)); then
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(($(nproc) < 2 ? $(nproc) : 2))" --target perf_ratios \
    >/dev/null || { echo "perf-ratios: the release build failed (run: cmake --build --preset release)" >&2; exit 1; }
fi
program=build/release/bench/perf/perf_ratios
[ -x "$program" ] || { echo "perf-ratios: $program is missing: run without --no-build" >&2; exit 1; }
exec "$program" "${args[@]}"

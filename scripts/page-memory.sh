#!/usr/bin/env bash
# Builds the release preset and runs page_memory (bench/memory/page_memory.cpp), which measures
# what hostile pages cost ravo-rates and the window in memory; its header says how.
#
# Usage: scripts/page-memory.sh [--no-build] [--window] [--largest] [--office NAME]
#                               [--shapes a,b] [--bytes N] [--no-all] [--no-rates] [--build DIR]
#   --no-build  use the release build as it is (no setup, configure or build)
# A few minutes and up to a few hundred megabytes; outside CI.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1 args=()
for a in "$@"; do
  if [ "$a" = --no-build ]; then build=0; else args+=("$a"); fi
done
if ((build)); then
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(($(nproc) < 2 ? $(nproc) : 2))" --target page_memory \
    >/dev/null || { echo "page-memory: the release build failed (run: cmake --build --preset release)" >&2; exit 1; }
fi
program=build/release/bench/perf/page_memory
[ -x "$program" ] || { echo "page-memory: $program is missing: run without --no-build" >&2; exit 1; }
exec "$program" "${args[@]}"

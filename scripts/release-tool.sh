#!/usr/bin/env bash
# Builds one measuring program of the release preset and runs it with the arguments that follow;
# the wrappers scripts/perf-ratios.sh and scripts/page-memory.sh call it. With --no-build the
# release build is used as it is (no setup, configure or build).
#
# Usage: scripts/release-tool.sh NAME TARGET [--no-build] [ARGUMENTS...]
#   NAME    the wrapper's name, for its messages
#   TARGET  the program's CMake target, built into build/release/bench/perf/
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1 target=$2
shift 2
build=1 args=()
for a in "$@"; do
  if [ "$a" = --no-build ]; then build=0; else args+=("$a"); fi
done
if ((build)); then
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(($(nproc) < 2 ? $(nproc) : 2))" --target "$target" \
    >/dev/null || { echo "$name: the release build failed (run: cmake --build --preset release)" >&2; exit 1; }
fi
program=build/release/bench/perf/$target
[ -x "$program" ] || { echo "$name: $program is missing: run without --no-build" >&2; exit 1; }
exec "$program" "${args[@]}"

#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, then measures the real program: its peak
# memory after the first frame under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
for b in $(find build/release/bench -maxdepth 1 -type f -executable | sort); do
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
scripts/measure_app.sh
scripts/measure_frames.sh

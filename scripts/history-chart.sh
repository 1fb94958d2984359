#!/usr/bin/env bash
# Draws docs/history.png, the chart of ravo-rates' history in the README: a watch of the demo
# offices (whose rates move a little from request to request) every few seconds for a few
# minutes, kept in a private history, then `ravo-rates history EUR --plot`.
#   scripts/history-chart.sh [MINUTES]     4 minutes by default
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-4}
cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target ravo-rates ravo-demo-offices >/dev/null
bin=build/release/tools
work=$(mktemp -d)
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source scripts/demo-offices.sh
start_demo_offices history-chart "$work/demo" "$work/demo.out"
export XDG_DATA_HOME=$work/data
# The demo offices are on this machine, so the watch may read them every few seconds.
timeout -s INT "$((minutes * 60))" "$bin/ravo_rates/ravo-rates" watch EUR --every 3s >/dev/null || true
"$bin/ravo_rates/ravo-rates" history EUR --plot docs/history.png
ls -l docs/history.png

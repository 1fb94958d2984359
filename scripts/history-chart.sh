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
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null && wait "$demo" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/ravo-demo-offices" --base-port 0 --state-dir "$work/demo" >"$work/demo.out" &
demo=$!
for _ in $(seq 200); do grep -q '^ready$' "$work/demo.out" && break; sleep 0.05; done
grep -q '^ready$' "$work/demo.out" || { echo "history-chart: the demo offices did not start" >&2; exit 1; }
eval "$(head -n 1 "$work/demo.out")"
export XDG_DATA_HOME=$work/data
# The demo offices are on this machine, so the watch may read them every few seconds.
timeout -s INT "$((minutes * 60))" "$bin/ravo_rates/ravo-rates" watch EUR --every 3s >/dev/null || true
"$bin/ravo_rates/ravo-rates" history EUR --plot docs/history.png
ls -l docs/history.png

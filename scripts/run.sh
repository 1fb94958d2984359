#!/usr/bin/env bash
# Sets up the machine, builds the program in release mode and starts it.
#
# Unless the office hosts are set (RAVO_TADEK_HOST, RAVO_KWADRAT_HOST, RAVO_SUPERSAM_HOST; see
# README.md), it first starts the demo offices on loopback and points the program at them, so
# every click fetches a real page over HTTPS/HTTP/2 or HTTP. They stop when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ravo ravo-demo-offices

if [ -z "${RAVO_TADEK_HOST:-}${RAVO_KWADRAT_HOST:-}${RAVO_SUPERSAM_HOST:-}" ]; then
  out=$(mktemp)
  build/release/tools/ravo-demo-offices --base-port 0 --state-dir .cache/demo-offices >"$out" &
  demo=$!
  trap 'kill $demo 2>/dev/null || true; rm -f "$out"' EXIT
  for _ in $(seq 200); do
    grep -q '^ready$' "$out" && break
    kill -0 $demo 2>/dev/null || { echo "run: the demo offices did not start" >&2; exit 1; }
    sleep 0.05
  done
  eval "$(head -n 1 "$out")"
  echo "run: demo offices on loopback: Tadek $RAVO_TADEK_HOST, Kwadrat $RAVO_KWADRAT_HOST," \
    "SuperSam $RAVO_SUPERSAM_HOST; switch one with:" \
    "curl 'http://127.0.0.1:$RAVO_DEMO_CONTROL/mode?office=supersam&set=down'"
fi
build/release/src/ravo/main/ravo

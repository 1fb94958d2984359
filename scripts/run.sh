#!/usr/bin/env bash
# Sets up the machine, builds the program in release mode and starts it.
#
# Unless an office's host is set (its RAVO_..._HOST setting; `ravo-demo-offices --offices` lists
# them, see README.md), it first starts the demo offices on loopback and points the program at
# them, so every click fetches a real page over HTTPS/HTTP/2 or HTTP. They stop when the program
# ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ravo ravo-demo-offices

demo=build/release/tools/ravo-demo-offices
# The offices, from the office table: a key and a host setting a line.
mapfile -t offices < <("$demo" --offices)
set_any=""
for office in "${offices[@]}"; do
  setting=${office#* }
  [ -n "${!setting:-}" ] && set_any=1
done
if [ -z "$set_any" ]; then
  out=$(mktemp)
  demo_pid=""
  trap '[ -n "$demo_pid" ] && kill $demo_pid 2>/dev/null; rm -f "$out"' EXIT
  source scripts/demo-offices.sh
  start_demo_offices run .cache/demo-offices "$out"
  shown=""
  for office in "${offices[@]}"; do
    setting=${office#* }
    shown+="${shown:+, }${office%% *} ${!setting}"
  done
  last=${offices[-1]%% *}
  echo "run: demo offices on loopback: $shown; switch one with:" \
    "curl 'http://127.0.0.1:$RAVO_DEMO_CONTROL/mode?office=$last&set=down'"
fi
build/release/src/ravo/main/ravo

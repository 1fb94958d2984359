#!/usr/bin/env bash
# Sets up the machine, builds the program in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ravo
exec build/release/src/ravo/main/ravo

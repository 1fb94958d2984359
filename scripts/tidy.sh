#!/usr/bin/env bash
# Runs clang-tidy with the project's checks (.clang-tidy) over every source of the release build:
# the bug-prone and performance checks and the naming convention. Exits non-zero on any finding.
# Takes a few minutes on two cores, so it is a script of its own rather than part of the tests.
#   scripts/tidy.sh            all checks
#   scripts/tidy.sh --names    only the naming convention (about two minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
checks=()
[ "${1:-}" = "--names" ] && checks=(-checks='-*,readability-identifier-naming')
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null  # generated sources and headers
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy -p build/release -j "$(nproc)" -quiet "${checks[@]}" \
  "$PWD/(src|tools|tests|fuzz|bench)/" >"$out" 2>&1 || true
if grep -q "warning:\|error:" "$out"; then
  grep -E "warning:|error:" "$out" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "tidy: findings above" >&2
  exit 1
fi
echo "tidy: clean"

#!/usr/bin/env bash
# Refreshes the screenshots in docs/: the real program under a private Xvfb, fetching from the
# demo offices (the end-to-end test takes them on its way: start screen, rates, a failure).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target e2e_test
mkdir -p docs
RAVO_SCREENSHOT_DIR="$PWD/docs" build/release/tests/end_to_end/e2e_test \
  --gtest_filter='E2E.RatesOfTheChosenCurrencyAndLanguageFailuresAndAChangeOfLanguage'
ls -l docs/*.png

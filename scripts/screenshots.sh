#!/usr/bin/env bash
# Refreshes the screenshots in docs/: the real program under a private Xvfb, fetching from the
# demo offices (the end-to-end test takes them on its way: start screen, rates, a failure), and
# the desktops' pictures: the focus ring, openbox with a panel, a small work area at 150 %,
# mutter's maximised window on a 1366 x 768 laptop at 150 %, the window on weston at scale 2, on
# mutter and kwin at scale 1, and the box of a failure at start on kwin without zenity. (docs/small-work-area-before.png shows an earlier build and stays as it is.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target e2e_test screen_app_test \
  window_manager_app_test wayland_app_test
mkdir -p docs
RAVO_SCREENSHOT_DIR="$PWD/docs" build/release/tests/end_to_end/e2e_test \
  --gtest_filter='E2E.RatesOfTheChosenCurrencyAndLanguageFailuresAndAChangeOfLanguage'
RAVO_SCREENSHOT_DIR="$PWD/docs" build/release/tests/end_to_end/screen_app_test \
  --gtest_filter='App.TabGivesEachButtonAFocusRing*'
RAVO_SCREENSHOT_DIR="$PWD/docs" build/release/tests/end_to_end/window_manager_app_test
RAVO_SCREENSHOT_DIR="$PWD/docs" build/release/tests/end_to_end/wayland_app_test \
  --gtest_filter='Wayland.AtOutputScaleTwo*:Wayland.TheWindowShows*:Wayland.AFailureAtStart*'
ls -l docs/*.png

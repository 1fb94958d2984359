#!/usr/bin/env bash
# Soak run: builds ravo-soak (tests/soak) with the program and the demo offices, and runs it:
# the real program on a private Xvfb, clicked at random for minutes against demo offices that
# change mode at random, checked for crashes, hangs, fetches without a shown outcome and
# growing memory, threads or connections. Not part of the test suite.
#
# Usage: scripts/soak.sh [--minutes N] [--seed N] [--tsan]   (ravo-soak --help for the rest)
#   --tsan  the program and the demo offices of the ThreadSanitizer build
# With RAVO_FONT_DIR set, the build takes the fonts from there and the machine setup is
# skipped; otherwise scripts/setup.sh prepares the machine and the fonts first.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(release)
[[ " $* " == *" --tsan "* ]] && presets+=(tsan)
[ -n "${RAVO_FONT_DIR:-}" ] || scripts/setup.sh
for preset in "${presets[@]}"; do
  cmake --preset "$preset" ${RAVO_FONT_DIR:+"-DRAVO_FONT_DIR=$RAVO_FONT_DIR"} >/dev/null
  # The soak runs beside other work; two jobs are plenty.
  cmake --build --preset "$preset" -j 2 --target ravo ravo-demo-offices \
    $([ "$preset" = release ] && echo ravo-soak)
done
exec build/release/tests/soak/ravo-soak "$@"

#!/usr/bin/env bash
# Builds the Debian package (scripts/package-deb.sh) and runs ravo-package-check on it
# (tests/package): it installs the package on this machine, uses both programs from the PATH as
# a user does, and purges it again. Needs root (or sudo) and the release preset, whose demo
# offices and check it builds here.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ravo-package-check >/dev/null
deb=$(scripts/package-deb.sh | tail -n 1)
exec build/release/tests/package/ravo-package-check "$deb"

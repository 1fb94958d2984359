#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: the whole suite in a release build and
# again under AddressSanitizer+UndefinedBehaviorSanitizer (with bounded fuzzing runs), and the
# concurrency tests under ThreadSanitizer; then the Debian package is built, checked (lintian,
# desktop-file-validate, appstreamcli), installed, used from the PATH and purged.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
echo "== format check"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror

for preset in release asan-ubsan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target concurrency_tests
# TSan needs the address-space layout that it expects; newer kernels randomise mmap too widely.
setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs"

echo "== package"
scripts/test-package.sh

#!/usr/bin/env bash
# Builds the Debian package of Ravo (ravo and ravo-rates) with CPack into build/package/, then
# checks it with lintian. Prints the package's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
build=build/package
# Debian's own build flags, with all hardening on (fortified functions, stack protector,
# read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRAVO_BENCH=OFF -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)" --target ravo ravo-rates ravo_icons ravo_docs
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/ravo_*.deb | head -n 1)
# ravo and ravo-rates carry the C++ and GCC runtimes inside them (RAVO_STATIC_RUNTIME), so the
# package names the Debian source that those came from, which CPack has no field for.
if grep -qx 'RAVO_STATIC_RUNTIME:BOOL=ON' "$build/CMakeCache.txt"; then
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  runtime=$(readlink -f "$("$compiler" -print-file-name=libstdc++.a)")
  runtime_package=$(dpkg -S "$runtime" | cut -d: -f1)
  built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$runtime_package")
  unpacked=$(mktemp -d)
  dpkg-deb -R "$deb" "$unpacked"
  sed -i "/^Depends:/a Static-Built-Using: $built_using" "$unpacked/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$unpacked" "$deb" >/dev/null
  rm -rf "$unpacked"
fi
# Errors fail the build; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || {
  echo "package-deb: lintian found errors in $deb" >&2
  exit 1
}
echo "$deb"

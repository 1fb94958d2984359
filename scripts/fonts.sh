#!/usr/bin/env bash
# Prepares the three font files that the build embeds in the executable, in .cache/fonts/.
# The packages come from the npm registry at pinned versions; every download and the merged
# Rubik Scribble face are checked against the SHA-256 sums below, and a mismatch stops the setup.
set -euo pipefail
cd "$(dirname "$0")/.."
out=.cache/fonts
work=.cache/npm
mkdir -p "$out" "$work"

check() { # file expected-sha256
  local got
  got=$(sha256sum "$1" | cut -d' ' -f1)
  if [ "$got" != "$2" ]; then
    echo "fonts: checksum mismatch for $1: expected $2, got $got" >&2
    echo "fonts: delete .cache/ and run scripts/setup.sh again; if it persists the package changed upstream" >&2
    exit 1
  fi
}

fetch() { # package@version tarball-name expected-sha256
  if [ ! -f "$work/$2" ]; then
    (cd "$work" && npm pack --silent "$1" >/dev/null)
  fi
  check "$work/$2" "$3"
}

fetch @expo-google-fonts/kanit@0.4.1 expo-google-fonts-kanit-0.4.1.tgz \
  59022b9afae4ab6093c39df55a855dbd95e093b047b7c53567071175bd3f3ca3
fetch @expo-google-fonts/poppins@0.4.1 expo-google-fonts-poppins-0.4.1.tgz \
  de5ee7515fec3f68ce73aea4ceec8dee1d51434a3791bcdf1b994e76385a3c89
fetch @fontsource/rubik-scribble@5.3.0 fontsource-rubik-scribble-5.3.0.tgz \
  c91799dfa06272d4188f830142fbb8982aa61dc0a0438034dcc0d87261d2ad78

kanit=7b3ec7e81c6e18e82bbd1512b21b8489103e71ed9a956aa70bf0725e590be2df
poppins=707fdc5c8bab57a90061c6a8ed7b70d5ffb82fc810e994e79f90bace890c255a
rubik=e06711850f1c9e7c93e6d39acc2ebee3535216efa0a083db9762b96b62d61d36

extract() { # tarball member destination
  tar -xzOf "$work/$1" "$2" >"$3.tmp" && mv "$3.tmp" "$3"
}

[ -f "$out/Kanit-Regular.ttf" ] ||
  extract expo-google-fonts-kanit-0.4.1.tgz package/400Regular/Kanit_400Regular.ttf "$out/Kanit-Regular.ttf"
check "$out/Kanit-Regular.ttf" "$kanit"
[ -f "$out/Poppins-Regular.ttf" ] ||
  extract expo-google-fonts-poppins-0.4.1.tgz package/400Regular/Poppins_400Regular.ttf "$out/Poppins-Regular.ttf"
check "$out/Poppins-Regular.ttf" "$poppins"

if [ ! -f "$out/RubikScribble-Regular.ttf" ]; then
  for subset in latin latin-ext; do
    extract fontsource-rubik-scribble-5.3.0.tgz "package/files/rubik-scribble-$subset-400-normal.woff2" \
      "$work/rubik-scribble-$subset.woff2"
  done
  # Debian's python3 carries python3-fonttools; another python3 earlier on PATH may not.
  /usr/bin/python3 scripts/merge_rubik_scribble.py "$work/rubik-scribble-latin.woff2" \
    "$work/rubik-scribble-latin-ext.woff2" "$out/RubikScribble-Regular.ttf.tmp"
  mv "$out/RubikScribble-Regular.ttf.tmp" "$out/RubikScribble-Regular.ttf"
fi
check "$out/RubikScribble-Regular.ttf" "$rubik"

# The fonts' licences (SIL Open Font License 1.1 with each font's copyright line), from the same
# checked packages: the Debian package's copyright file must carry them with the fonts.
mkdir -p "$out/licenses"
[ -f "$out/licenses/Kanit.txt" ] ||
  extract expo-google-fonts-kanit-0.4.1.tgz package/LICENSE_FONT "$out/licenses/Kanit.txt"
[ -f "$out/licenses/Poppins.txt" ] ||
  extract expo-google-fonts-poppins-0.4.1.tgz package/LICENSE_FONT "$out/licenses/Poppins.txt"
[ -f "$out/licenses/RubikScribble.txt" ] ||
  extract fontsource-rubik-scribble-5.3.0.tgz package/LICENSE "$out/licenses/RubikScribble.txt"
echo "fonts: ready in $out"

#!/usr/bin/env bash
# Installs everything Ravo needs to build, run and test on Debian 12, then prepares the fonts.
# Safe to run again: it installs only what is missing and re-checks the fonts' checksums.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config git ca-certificates
  libsdl2-dev libcairo2-dev libfreetype-dev libharfbuzz-dev libunibreak-dev
  libcurl4-openssl-dev libnghttp2-dev libgumbo-dev libssl-dev
  nlohmann-json3-dev libsqlite3-dev  # ravo-rates: its JSON, and its history
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev nghttp2-server nghttp2-proxy openssl curl
  xvfb xdotool x11-utils
  # Desktops the window is tested on: a real window manager with a panel, and Wayland (weston
  # nested in Xvfb, its screenshooter and XWayland; Mesa's EGL and GL for SDL's renderer there;
  # libdecor's plugin draws the title bar that weston leaves to its clients)
  openbox tint2 weston xwayland libegl1 libegl-mesa0 libgl1-mesa-dri libgles2
  libdecor-0-plugin-1-cairo
  # GNOME's and KDE's compositors, nested in Xvfb as weston is (each in a D-Bus session of its
  # own), kwin's title bars (breeze), and what a desktop has besides: zenity, which SDL's box runs
  # on Wayland (the tests try the program with it and without it), and a session bus
  mutter kwin-wayland breeze zenity dbus dbus-x11
  # Screen readers: ATK and its AT-SPI bridge (loaded by the program only when accessibility is
  # enabled), libdbus's header for the watch on the accessibility bus; for the tests the AT-SPI
  # client library, the accessibility bus launcher and a private session bus (dbus-send sets it)
  libatk1.0-dev libatk-bridge2.0-dev libatspi2.0-dev libdbus-1-dev at-spi2-core dbus-daemon dbus-bin
  binutils-mingw-w64-x86-64  # windres, as: tests build the Windows resources and font store
  python3 python3-fonttools python3-brotli
  dpkg-dev lintian desktop-file-utils appstream  # the Debian package: build, check, install
  pup  # scripts/perf-ratios.sh: `curl | pup`, the reference for ravo-rates on a page
  systemd  # ravo-rates' recording timer: its systemd user units are checked with systemd-analyze
  # ravo-rates' texts in the languages of po/LINGUAS: gettext's msgfmt builds its catalogs and
  # xgettext checks them against the source; the tests run it in each language's locale (pl_PL,
  # de_DE), which Debian's locales makes from /etc/locale.gen (below)
  gettext locales
)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

scripts/fonts.sh

# The locales that ravo-rates' tests run in, made from /etc/locale.gen where missing.
generate=()
present=$(locale -a)
for code in $(grep -v '^#' po/LINGUAS); do
  l="${code}_${code^^}"
  grep -qx "$l.utf8" <<<"$present" || generate+=("$l")
done
if ((${#generate[@]})); then
  echo "setup: generating the locales ${generate[*]/%/.UTF-8}"
  for l in "${generate[@]}"; do
    "${sudo_cmd[@]}" sed -i "s/^# *\($l\.UTF-8 UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "$l.UTF-8 UTF-8" /etc/locale.gen ||
      echo "$l.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Builds the Debian package, checks its desktop entry and AppStream metadata, installs it on this
# machine (apt brings its dependencies), starts ravo from the PATH under a private Xvfb and sees
# its window, runs ravo-rates from the PATH against the demo offices, with their hosts in the
# environment and then in a settings file made from the shipped example, tries the bash
# completion, then purges the package and checks that nothing of it is left. Needs root (or
# sudo) and the release build's demo offices.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

desktop-file-validate resources/ravo.desktop
appstreamcli validate --pedantic --no-net resources/invalid.ravo.Ravo.metainfo.xml >/dev/null

deb=$(scripts/package-deb.sh | tail -n 1)
echo "test-package: $deb ($(du -k "$deb" | cut -f1) kB)"
# gumbo reads pages from the network: its security updates must reach the programs through
# Debian, so the package depends on its shared library instead of carrying a copy.
dpkg-deb -f "$deb" Depends | grep -q 'libgumbo1' || fail "the package does not depend on libgumbo1"
dpkg-deb -f "$deb" Static-Built-Using | grep -q '^gcc-[0-9]* (= ' ||
  fail "the package does not name the GCC runtime built into its programs"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "${sudo_cmd[@]}" dpkg --purge ravo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "$PWD/$deb" >"$work/apt.log" ||
  { cat "$work/apt.log"; fail "apt-get could not install $deb"; }
[ "$(command -v ravo)" = /usr/bin/ravo ] || fail "ravo is not on the PATH"
[ "$(command -v ravo-rates)" = /usr/bin/ravo-rates ] || fail "ravo-rates is not on the PATH"
desktop-file-validate /usr/share/applications/ravo.desktop
appstreamcli validate --pedantic --no-net /usr/share/metainfo/invalid.ravo.Ravo.metainfo.xml >/dev/null
for size in 16 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/ravo.png" ] || fail "no ${size} px icon"
done
for page in ravo ravo-rates; do
  [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
done
# ravo-rates in Polish and German: its catalogs and manual pages, and the program from the PATH
# finding the catalogs.
for language in pl:pl_PL:użycie de:de_DE:Aufruf; do
  IFS=: read -r code locale usage <<<"$language"
  [ -f "/usr/share/locale/$code/LC_MESSAGES/ravo-rates.mo" ] || fail "no $code catalog of ravo-rates"
  [ -f "/usr/share/man/$code/man1/ravo-rates.1.gz" ] || fail "no $code manual page for ravo-rates"
  help=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$locale.UTF-8" ravo-rates --help)
  [[ "$help" == "$usage: ravo-rates "* ]] ||
    fail "ravo-rates --help under LANG=$locale.UTF-8 begins \"${help%%$'\n'*}\""
done
# The recording timer and its service, as systemd reads the installed units.
for unit in ravo-rates-record.timer ravo-rates-record.service; do
  [ -f "/usr/lib/systemd/user/$unit" ] || fail "no user unit $unit"
done
verified=$(XDG_RUNTIME_DIR="$(mktemp -d)" systemd-analyze verify --user --man=no \
  /usr/lib/systemd/user/ravo-rates-record.timer /usr/lib/systemd/user/ravo-rates-record.service 2>&1) ||
  fail "systemd-analyze verify failed: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"
example=/usr/share/doc/ravo/offices.conf.example
[ -f "$example" ] || fail "no settings example at $example"
offered=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/completions/ravo-rates &&
  COMP_WORDS=(ravo-rates tadek e) && COMP_CWORD=2 && _ravo_rates && echo "${COMPREPLY[*]}"') ||
  fail "the bash completion of ravo-rates did not load"
[ "$offered" = EUR ] || fail "the bash completion offered \"$offered\" for ravo-rates tadek e"
ravo-rates --version | grep -qx "ravo-rates $(dpkg-query -W -f='${Version}' ravo)" ||
  fail "ravo-rates --version does not name the package's version"

# The window: ravo from the PATH on a private display, found by its title and size.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
read -r -t 20 display <"$work/display" || fail "Xvfb did not start"
DISPLAY=":$display" ravo 2>"$work/ravo.err" &
ravo_pid=$!
pids+=("$ravo_pid")
window=""
for _ in $(seq 100); do
  window=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^Ravo$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled Ravo appeared"
geometry=$(DISPLAY=":$display" xdotool getwindowgeometry "$window" | grep Geometry)
[[ "$geometry" == *1000x1000* ]] || fail "the window is not 1000 x 1000: $geometry"
kill -0 "$ravo_pid" || fail "ravo ended on its own"
kill "$ravo_pid"
[ ! -s "$work/ravo.err" ] || { cat "$work/ravo.err"; fail "ravo wrote to standard error"; }
echo "test-package: ravo from the PATH showed its window ($geometry)"

# ravo-rates from the PATH against the demo offices.
demo=build/release/tools/ravo-demo-offices
[ -x "$demo" ] || fail "$demo is missing: build the release preset first"
"$demo" --base-port 0 --state-dir "$work/demo" --steady >"$work/demo.out" &
pids+=($!)
for _ in $(seq 200); do grep -q '^ready$' "$work/demo.out" && break; sleep 0.05; done
grep -q '^ready$' "$work/demo.out" || fail "the demo offices did not start"
eval "$(head -n 1 "$work/demo.out")"
# The offices, from the office table: a key and a host setting a line.
keys=()
settings=()
while read -r key setting; do keys+=("$key") settings+=("$setting"); done < <("$demo" --offices)
ravo-rates all EUR >"$work/all.txt" || { cat "$work/all.txt"; fail "ravo-rates all EUR failed"; }
cat "$work/all.txt"
[ "$(wc -l <"$work/all.txt")" -eq $((${#keys[@]} + 1)) ] ||
  fail "ravo-rates all EUR did not print a header and a line per office"
ravo-rates --json all EUR | /usr/bin/python3 -c '
import json, sys
doc = json.load(sys.stdin)
assert [o["office"] for o in doc] == sys.argv[1:], doc
assert all(o["error"] is None and o["buyPerUnit"] for o in doc), doc
' "${keys[@]}" || fail "ravo-rates --json all EUR did not give every office with rates"
# A reading kept in the history, and its chart, drawn by the chart module installed beside the
# program.
XDG_DATA_HOME="$work/data" ravo-rates --record all EUR >/dev/null ||
  fail "ravo-rates --record all EUR failed"
XDG_DATA_HOME="$work/data" ravo-rates history EUR --plot "$work/eur.png" ||
  fail "ravo-rates history EUR --plot did not draw the chart"
[ "$(head -c 8 "$work/eur.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the chart is not a PNG"

# The same hosts from a settings file, as a program started from the menu gets them: the
# shipped example with every office's setting filled in, and none in the environment.
mkdir -p "$work/config/ravo"
fill=()
unset_hosts=()
for setting in "${settings[@]}"; do
  fill+=(-e "s/^#$setting=.*/$setting=${!setting}/")
  unset_hosts+=(-u "$setting")
done
sed "${fill[@]}" "$example" >"$work/config/ravo/offices.conf"
for setting in "${settings[@]}"; do
  grep -q "^$setting=" "$work/config/ravo/offices.conf" || fail "$example has no line for $setting"
done
env "${unset_hosts[@]}" XDG_CONFIG_HOME="$work/config" \
  ravo-rates all usd >"$work/file.txt" || { cat "$work/file.txt"; fail "ravo-rates did not read the settings file"; }
echo "test-package: the hosts from a settings file:"
cat "$work/file.txt"

# Purge: nothing of the package may be left.
"${sudo_cmd[@]}" apt-get purge -y ravo >"$work/purge.log"
! dpkg-query -W ravo >/dev/null 2>&1 || [ -z "$(dpkg-query -W -f='${Status}' ravo | grep installed)" ] ||
  fail "ravo is still installed"
left=""
while read -r f; do [ -e "$f" ] && left+="$f "; done <<<"$files"
[ -z "$left" ] || fail "left behind after the purge: $left"
! command -v ravo >/dev/null || fail "ravo is still on the PATH"
echo "test-package: installed, ran and purged cleanly"

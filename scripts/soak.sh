#!/usr/bin/env bash
# Soak run: the real program on a private Xvfb, fetching from the demo offices on loopback, for
# minutes on end. The demo offices switch at random between ok, slow, fail, missing and down
# while offices, languages and currencies are clicked at random several times a second. It
# checks throughout and at the end that the program
#   - never crashes: it stays alive and writes nothing on standard error (it writes fatal
#     messages only; under ThreadSanitizer a report also lands there and halts it);
#   - never hangs: every few seconds a click on another language must put that language's flag
#     on the screen within a few seconds (a flag is painted over its button, unclipped, so only
#     a frame drawn after the click can show it: the frame loop took the click and drew);
#   - ends every fetch with rates or a failure line on the screen, and with the outcome the
#     office's mode calls for when the mode held still during the fetch;
#   - keeps its peak memory flat and its threads and TCP connections bounded.
# It prints a summary and exits 0 only when every check held. Not part of the test suite.
#
# Usage: scripts/soak.sh [--minutes N] [--tsan] [--seed N]
#   --minutes N  how long to click (default 10)
#   --tsan       the ThreadSanitizer build instead of the release build
#   --seed N     the seed of the random choices, to repeat a run's sequence of actions
# With RAVO_FONT_DIR set, the build takes the fonts from there and the machine setup is
# skipped; otherwise scripts/setup.sh prepares the machine and the fonts first.
# The event log, the samples, the program's standard error and a capture of every finding go
# to build/soak (build/soak-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=10 tsan=0 seed=$((RANDOM * 32768 + RANDOM))
while (($#)); do
  case $1 in
    --minutes) minutes=${2:?--minutes needs a number}; shift 2 ;;
    --tsan) tsan=1; shift ;;
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    *) echo "usage: scripts/soak.sh [--minutes N] [--tsan] [--seed N]" >&2; exit 2 ;;
  esac
done
[[ $minutes =~ ^[1-9][0-9]*$ ]] || { echo "soak: --minutes wants a whole number of minutes" >&2; exit 2; }
[[ $seed =~ ^[0-9]+$ ]] || { echo "soak: --seed wants a number" >&2; exit 2; }

# --- Build -------------------------------------------------------------------------------------
preset=release
((tsan)) && preset=tsan
configure=(cmake --preset "$preset")
if [ -n "${RAVO_FONT_DIR:-}" ]; then
  configure+=("-DRAVO_FONT_DIR=$RAVO_FONT_DIR")
else
  scripts/setup.sh
fi
"${configure[@]}" >/dev/null
# The soak runs beside other work; two jobs are plenty for two targets.
cmake --build --preset "$preset" -j "$(($(nproc) < 2 ? $(nproc) : 2))" --target ravo ravo-demo-offices
app_bin=build/$preset/src/ravo/main/ravo
demo_bin=build/$preset/tools/ravo-demo-offices

# How long the program may take to answer. A fetch ends within the HTTP client's own limit per
# exchange (kExchangeLimit in src/ravo/fetching_data/http_client.h).
answer_limit=5000 settle=3000 fetch_limit=20000  # ms
launch=()
if ((tsan)); then
  answer_limit=30000 settle=10000 fetch_limit=40000
  # TSan needs the address-space layout that it expects; newer kernels randomise mmap too widely.
  launch=(setarch "$(uname -m)" -R)
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
fi

out=build/soak
((tsan)) && out=build/soak-tsan
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)

# --- Processes, and their end on any exit ---------------------------------------------------
xvfb='' demo='' app=''
cleanup() {
  set +e  # every step, whatever the one before did
  if [ -n "$app" ]; then kill -KILL "$app" 2>/dev/null; wait "$app" 2>/dev/null; fi
  if [ -n "$demo" ]; then kill -TERM "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; fi
  if [ -n "$xvfb" ]; then kill -TERM "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number to the descriptor.
mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp -noreset 3>"$tmp/displayfd" 2>/dev/null &
xvfb=$!
read -r display <"$tmp/displayfd"
export DISPLAY=":$display"

# The demo offices print one line of settings, then "ready". Under TSan the demo's own reports
# are noted in the summary but do not stop it: it is the fixture, not the program under test.
TSAN_OPTIONS=${TSAN_OPTIONS:+${TSAN_OPTIONS/halt_on_error=1/halt_on_error=0}} \
  "${launch[@]}" "$demo_bin" --base-port 0 --state-dir "$tmp/demo" >"$tmp/demo.out" \
  2>"$out/demo.stderr" &
demo=$!
for _ in $(seq 600); do
  grep -qx ready "$tmp/demo.out" && break
  kill -0 "$demo" 2>/dev/null || { echo "soak: the demo offices did not start" >&2; exit 1; }
  sleep 0.05
done
grep -qx ready "$tmp/demo.out" || { echo "soak: the demo offices did not get ready" >&2; exit 1; }
eval "$(head -n 1 "$tmp/demo.out")"  # RAVO_*_HOST, SSL_CERT_FILE, RAVO_DEMO_CONTROL
control=$RAVO_DEMO_CONTROL

"${launch[@]}" "$app_bin" 2>"$out/app.stderr" &
app=$!
win=
for _ in $(seq 600); do
  win=$(xdotool search --name '^Ravo$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "soak: no Ravo window; its standard error:" >&2; cat "$out/app.stderr" >&2; exit 1; }

# WM_DELETE_WINDOW, as a window manager's close button sends it; xdotool has no such command.
cat >"$tmp/close_window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc != 2) return 1;
  const Window w = strtoul(argv[1], NULL, 0);
  XEvent ev = {0};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XCloseDisplay(d);
  return 0;
}
EOF
cc -O2 -o "$tmp/close_window" "$tmp/close_window.c" -lX11

# --- Screen positions ------------------------------------------------------------------------
# The window is 1000 × 1000 px (1000 × 1000 dp at the 96 dpi that Xvfb gets). The button
# centres were read off a capture of that layout (docs/start.png): the language buttons are
# 42 px high boxes at x 415-464, 475-524, 535-584 in the row 10-52; the currency buttons span
# x 10-76, 467-533, 924-989 in the row 77-121; the office buttons are full-width bars at
# y 422-450, 461-489, 500-528. While a fetch runs, 27 px loading bars replace the office rows,
# so a click at an office position then falls on a bar, a gap or the panel: it does nothing.
declare -A lang_x=([EN]=440 [PL]=500 [DE]=560) cur_x=([EUR]=43 [USD]=500 [GBP]=957)
declare -A office_y=([tadek]=436 [kwadrat]=475 [supersam]=514)
# The loading bars: 12 px high with 15 px below each, from y 422; their middles.
declare -A bar_y=([tadek]=428 [kwadrat]=455 [supersam]=482)
langs=(EN PL DE) curs=(EUR USD GBP) offices=(tadek kwadrat supersam)
# "ok" twice: fetches that succeed are half the point.
modes=(ok ok slow fail missing down)

# --- State of the run ------------------------------------------------------------------------
RANDOM=$seed
start_ms=$((${EPOCHREALTIME/./} / 1000))
end_ms=$((minutes * 60000))
now=0
tick() { now=$((${EPOCHREALTIME/./} / 1000 - start_ms)); }
secs() { printf -v "$1" '%d.%d s' $((now / 1000)) $((now % 1000 / 100)); }
log() {
  local at
  secs at
  printf '%10s %s\n' "$at" "$*" >>"$out/events.log"
}

clicks=0 lang_clicks=0 cur_clicks=0 live_clicks=0 office_clicks=0 fetch_clicks=0 unselect_clicks=0 bar_clicks=0
switches=0 fetches=0 rates_seen=0 failures_seen=0 kind_checked=0 kind_skipped=0
live_checks=0 live_slowest=0
findings=()
declare -A mode=([tadek]=ok [kwadrat]=ok [supersam]=ok) mode_gen=([tadek]=0 [kwadrat]=0 [supersam]=0)
want_lang=EN want_lang_at=0 want_cur=EUR want_cur_at=0
# The tracked fetch: the office clicked, when, the currency it was asked for ('?' when the
# screen did not confirm it), the office's mode then, and that mode's generation.
pend='' pend_at=0 pend_cur='' pend_mode='' pend_gen=0 pend_bar_clicks=0
probe_failures=0 probe_at=-1 office_click_at=0
unselect='' unselect_at=0
hwm_early='' early_ms=$((minutes > 1 ? 60000 : 30000))

# What the screen shows now (scripts/soak_screen.py explains the words).
lang='' cur='' office='' buttons='' panel='' buy='' sell=''
probe() {
  tick
  # `import` turns to asking for a window to be picked when its window is gone: hence timeout.
  if timeout 10 import -window "$win" -depth 8 ppm:"$tmp/screen.ppm" 2>/dev/null &&
    read -r lang cur office buttons panel buy sell \
      < <(/usr/bin/python3 scripts/soak_screen.py <"$tmp/screen.ppm"); then
    probe_failures=0 probe_at=$now
    return 0
  fi
  # A window that cannot be captured over and over is as good as gone.
  probe_failures=$((probe_failures + 1))
  if ((probe_failures == 20)); then
    finding "the window could not be captured 20 times in a row"
    stop=1
  fi
  return 1
}

finding() {
  local at
  secs at
  findings+=("$at: $*")
  log "FINDING: $*"
  if ((${#findings[@]} <= 20)) && [ -s "$tmp/screen.ppm" ]; then
    convert "$tmp/screen.ppm" "$out/finding-${#findings[@]}.png" || true
  fi
}

alive() {  # the program's process is there and not a zombie (its name has no blanks)
  local state
  [ -n "$app" ] && read -r _ _ state _ 2>/dev/null <"/proc/$app/stat" && [ "$state" != Z ]
}

describe_exit() {  # status
  if (($1 > 128)); then echo "killed by signal SIG$(kill -l $(($1 - 128)))"; else echo "exit status $1"; fi
}

# Stops the run on a crash: the exit status, and what the program wrote.
check_alive() {
  alive && return 0
  [ -n "$app" ] || return 1
  local status=0
  wait "$app" 2>/dev/null || status=$?
  app=
  finding "the program ended while it was being driven: $(describe_exit "$status")"
  check_stderr
  stop=1
  return 1
}

# The program writes fatal messages only (and TSan its reports): anything new there is a finding.
stderr_seen=0
check_stderr() {
  local size
  size=$(stat -c %s "$out/app.stderr")
  ((size > stderr_seen)) || return 0
  finding "the program wrote on standard error: $(tail -c +$((stderr_seen + 1)) "$out/app.stderr" |
    head -c 400 | tr '\n' ' ')"
  stderr_seen=$size
}

# A press and a release at (x, y) in the window, then the pointer parked in an empty corner so
# that no button stays shaded by the hover. The X server takes the fake events in order, so
# no --sync is needed; and `click` would add 100 ms of its own delay.
# A failed xdotool (the window gone) is left to the checks that follow.
click() {  # x y
  xdotool mousemove --window "$win" "$1" "$2" mousedown 1 mouseup 1 \
    mousemove --window "$win" 5 995 2>/dev/null || true
  clicks=$((clicks + 1))
}

# Hang check: a click on another language must show that language's flag in time.
liveness() {
  probe || return 0
  local target=$lang t0=$now
  while [ "$target" = "$lang" ]; do target=${langs[RANDOM % 3]}; done
  click "${lang_x[$target]}" 31
  live_clicks=$((live_clicks + 1))
  want_lang=$target want_lang_at=$now
  until probe && [ "$lang" = "$target" ]; do
    check_alive || return 0
    ((stop)) && return 0
    if ((now - t0 > answer_limit)); then
      finding "hang: a click on $target was not answered within $((answer_limit / 1000)) s (the screen still shows $lang)"
      stop=1
      return 0
    fi
    sleep 0.05
  done
  live_checks=$((live_checks + 1))
  if ((now - t0 > live_slowest)); then live_slowest=$((now - t0)); fi
  log "liveness: $target shown after $((now - t0)) ms"
}

switch_mode() {
  local o=${offices[RANDOM % 3]} m=${modes[RANDOM % ${#modes[@]}]} t0=$now
  if ! curl -fsS --max-time 30 "http://127.0.0.1:$control/mode?office=$o&set=$m" >/dev/null; then
    tick
    finding "the demo offices did not switch $o to $m (the fixture failed, not the program)"
    stop=1
    return
  fi
  tick
  mode[$o]=$m
  mode_gen[$o]=$((mode_gen[$o] + 1))
  switches=$((switches + 1))
  log "mode: $o $m (the switch took $((now - t0)) ms)"
}

# The outcome that an office's page gives in a mode, for a currency: rates or failure.
expected_kind() {  # mode currency
  case $1 in
    ok | slow) echo rates ;;
    fail | down) echo failure ;;
    missing) case $2 in GBP) echo failure ;; '?') echo '?' ;; *) echo rates ;; esac ;;
  esac
}

# Called with a fresh probe while a fetch is tracked: judges it once the office buttons are
# back. They come back when the fetch has ended (the bars stand in for them while a fetch
# runs); the clicked office then wears the selection outline. Until `settle` has passed, a
# screen without that outline may be a frame from before the click, so it is not judged yet.
judge_fetch() {
  local waited=$((now - pend_at))
  if ((buttons == 0)); then
    if ((waited > fetch_limit)); then
      finding "the fetch of $pend (clicked $((waited / 1000)) s ago) has not ended: the loading bars are still shown"
      pend=
    fi
    return
  fi
  [ "$office" != "$pend" ] && ((waited < settle)) && return
  fetches=$((fetches + 1))
  [ "$office" != "$pend" ] &&
    finding "after a single click on $pend and its fetch, the office wearing the outline is '$office'"
  # A panel that is neither is reported by judge_screen, on this same capture.
  case $panel in
    rates) rates_seen=$((rates_seen + 1)) ;;
    failure) failures_seen=$((failures_seen + 1)) ;;
  esac
  local want='?' why=''
  if ((mode_gen[$pend] != pend_gen)); then
    why="the office's mode changed during the fetch"
  else
    want=$(expected_kind "$pend_mode" "$pend_cur")
    [ "$want" = '?' ] && why="the currency was not confirmed on the screen"
  fi
  if [ "$want" = '?' ]; then
    kind_skipped=$((kind_skipped + 1))
  else
    kind_checked=$((kind_checked + 1))
    if [[ $panel =~ ^(rates|failure)$ ]] && [ "$panel" != "$want" ]; then
      finding "the fetch of $pend ($pend_cur, mode $pend_mode) shows $panel where $want was due"
    fi
  fi
  local bars=
  ((pend_bar_clicks)) && bars=", $pend_bar_clicks clicks on its loading bars"
  log "fetch: $pend $pend_cur mode $pend_mode -> $panel after $waited ms${why:+ (outcome not checked: $why)}$bars"
  pend=
}

# A click on the office button that is drawn selected unselects it.
judge_unselect() {
  [ -z "$unselect" ] || ((buttons == 0)) && return
  if [ "$office" != "$unselect" ]; then
    unselect=
  elif ((now - unselect_at > settle)); then
    finding "a click on the selected office $unselect did not unselect it"
    unselect=
  fi
}

# Checks that hold on every capture. Language and currency clicks must show ('?', a press
# ripple over the currency, proves nothing). While the office buttons are drawn, the panel holds
# rates or a failure line, and once a fetch has ended it never goes empty again. A state that
# stays wrong is reported once, not on every capture.
screen_fault=''
judge_screen() {
  [ "$lang" != '?' ] && [ "$lang" != "$want_lang" ] && ((now - want_lang_at > answer_limit)) &&
    finding "the screen shows language $lang, $((now - want_lang_at)) ms after a click on $want_lang"
  [ "$cur" != '?' ] && [ "$cur" != "$want_cur" ] && ((now - want_cur_at > answer_limit)) &&
    finding "the screen shows currency $cur, $((now - want_cur_at)) ms after a click on $want_cur"
  ((buttons == 1)) || return 0
  local fault=''
  if [ "$panel" = odd ]; then
    fault="the rate panel shows neither two rate lines nor a failure line (buy px $buy, sell px $sell)"
  elif [ "$panel" = empty ] && ((fetches > 0)); then
    fault="the rate panel is empty although a fetch has ended"
  fi
  [ -n "$fault" ] && [ "$fault" != "$screen_fault" ] && finding "$fault"
  screen_fault=$fault
}

click_office() {
  local o=${offices[RANDOM % 3]}
  # Only an office click starts a fetch or changes the selection, so a capture taken after the
  # last one that shows the office buttons still tells whether they are there and which office
  # is selected; the currency it shows must postdate the last currency click.
  if ((probe_at <= office_click_at || probe_at <= want_cur_at || buttons == 0)); then
    probe || return 0
    judge_screen
  fi
  # Bars shown and no tracked fetch: an untracked one (a click that raced the end of a fetch)
  # is running. Leave it be.
  ((buttons == 0)) && return 0
  office_clicks=$((office_clicks + 1)) office_click_at=$now
  unselect=''
  if [ "$office" = "$o" ]; then
    unselect=$o unselect_at=$now
    unselect_clicks=$((unselect_clicks + 1))
    log "click: $o (selected: unselect)"
  else
    pend=$o pend_at=$now pend_mode=${mode[$o]} pend_gen=${mode_gen[$o]} pend_bar_clicks=0
    pend_cur='?'
    [ "$cur" = "$want_cur" ] && pend_cur=$cur
    fetch_clicks=$((fetch_clicks + 1))
    log "click: $o (fetch, $pend_cur, mode $pend_mode)"
  fi
  click 500 "${office_y[$o]}"
}

# While a slow office's page is fetched its bars stand for 3 s at least: a click on them early
# on is sure to meet a bar and must change nothing.
click_bars() {
  local o=${offices[RANDOM % 3]}
  bar_clicks=$((bar_clicks + 1)) office_clicks=$((office_clicks + 1)) office_click_at=$now
  pend_bar_clicks=$((pend_bar_clicks + 1))
  log "click: the loading bar in the $o row"
  click 500 "${bar_y[$o]}"
}

threads=() sockets=() sample_ms=() hwm='' rss=''
# TCP sockets of the program: its socket descriptors whose inodes /proc/net/tcp{,6} lists.
tcp_sockets() {
  local inodes
  inodes=$(find "/proc/$app/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n') || true
  [ -n "$inodes" ] || { echo 0; return; }
  awk 'FNR > 1 { print $10 }' "/proc/$app/net/tcp" "/proc/$app/net/tcp6" 2>/dev/null |
    grep -cxF -f <(echo "$inodes") || true
}
sample() {
  check_alive || return 0
  local n s status
  # The program may end between these reads; the next check notices.
  status=$(cat "/proc/$app/status" 2>/dev/null) || return 0
  n=$(find "/proc/$app/task" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) || return 0
  s=$(tcp_sockets)
  hwm=$(awk '/^VmHWM/ { print $2 }' <<<"$status")
  rss=$(awk '/^VmRSS/ { print $2 }' <<<"$status")
  threads+=("$n") sockets+=("$s") sample_ms+=("$now")
  printf '%d\t%d\t%d\t%d\t%d\n' "$now" "$n" "$s" "$hwm" "$rss" >>"$out/samples.tsv"
  [ -z "$hwm_early" ] && ((now >= early_ms)) && hwm_early=$hwm
  check_stderr
  if ! kill -0 "$demo" 2>/dev/null; then
    finding "the demo offices ended (the fixture failed, not the program)"
    stop=1
  fi
}

# --- The run -----------------------------------------------------------------------------------
printf 'ms\tthreads\ttcp\tVmHWM_kB\tVmRSS_kB\n' >"$out/samples.tsv"
echo "soak: $minutes min on display $DISPLAY, $preset build, seed $seed; log in $out"
tick
log "start: seed $seed, demo control port $control"
stop=0 next_switch=2000 next_live=0 next_sample=0
# The first frame: the language row shows the English flag.
until probe && [ "$lang" = EN ]; do
  check_alive || break
  ((now > answer_limit * 4)) && { finding "no first frame"; stop=1; break; }
  sleep 0.1
done

while ((!stop)) && ((now < end_ms)); do
  tick
  ((now >= next_sample)) && { sample; next_sample=$((now + 5000)); }
  ((stop)) && break
  # A tracked fetch or unselect is judged from a capture at most every 0.4 s.
  if { [ -n "$pend" ] || [ -n "$unselect" ]; } && ((now - probe_at >= 400)); then
    probe || { check_alive && continue; break; }
    [ -n "$pend" ] && judge_fetch
    judge_screen
    judge_unselect
  fi
  if ((now >= next_live)); then
    liveness
    next_live=$((now + 10000))
  elif ((now >= next_switch)); then
    switch_mode
    next_switch=$((now + 2000 + RANDOM % 4000))
  else
    r=$((RANDOM % 10))
    if ((r < 3)); then
      want_lang=${langs[RANDOM % 3]} want_lang_at=$now
      click "${lang_x[$want_lang]}" 31
      lang_clicks=$((lang_clicks + 1))
      log "click: $want_lang"
    elif ((r < 6)) || { [ -n "$pend" ] && ((r < 9)); }; then  # no office clicks while tracking
      want_cur=${curs[RANDOM % 3]} want_cur_at=$now
      click "${cur_x[$want_cur]}" 99
      cur_clicks=$((cur_clicks + 1))
      log "click: $want_cur"
    elif [ -z "$pend" ]; then
      click_office
    elif [ "$pend_mode" = slow ] && ((mode_gen[$pend] == pend_gen)) && ((buttons == 0)) &&
      ((now - pend_at < 2000)); then
      click_bars
    fi
  fi
  check_alive || break
  printf -v pause '0.%02d' $((RANDOM % 14 + 2))  # 0.02 to 0.15 s
  sleep "$pause"
done

# --- The end: let the last fetch finish, one more liveness check, then close the window. ------
tick
log "end of clicking"
clicking_ms=$((now > 0 ? now : 1))
rate_per_second() {  # count: per second of clicking, one decimal
  local tenths=$(($1 * 10000 / clicking_ms))
  echo "$((tenths / 10)).$((tenths % 10))"
}
while ((!stop)) && [ -n "$pend" ]; do
  probe || { check_alive; break; }
  judge_fetch
  judge_screen
  sleep 0.2
done
((stop)) || liveness
((stop)) || sample
exit_status=
if ((!stop)) && alive; then
  "$tmp/close_window" "$win"
  for _ in $(seq $((answer_limit / 100))); do alive || break; sleep 0.1; done
  tick
  if alive; then
    finding "the program did not end within $((answer_limit / 1000)) s of a close of its window"
  else
    exit_status=0
    wait "$app" 2>/dev/null || exit_status=$?
    app=
    ((exit_status == 0)) || finding "closing the window ended the program: $(describe_exit "$exit_status")"
    check_stderr
  fi
fi

# --- Figures and the growth rules -----------------------------------------------------------------
# Threads: the program's own few (entry, frame loop, HTTP client, SDL's) plus one per fetch in
# flight. TCP sockets: the HTTP client keeps at most two idle connections per office for 30 s,
# plus those in flight. Both therefore move within a small band whatever the offices do. A leak
# (a thread or connection left behind by each fetch, or by each failed one) adds one per fetch,
# dozens a minute at this click rate. The rule: the maximum over the last minute may exceed the
# maximum over the first minute by at most 2 threads and 3 sockets (room for connections to
# offices that the first minute happened not to reach, and for a second fetch in flight).
stats() {  # name values...: min, max, last, first- and last-minute maxima, per-minute maxima
  local name=$1; shift
  local -a v=("$@")
  local i min=${v[0]} max=${v[0]} first=0 last=0 minute line=""
  local last_from=$((${sample_ms[-1]} - 60000))
  local -A per=()
  for i in "${!v[@]}"; do
    ((v[i] < min)) && min=${v[i]}
    ((v[i] > max)) && max=${v[i]}
    ((sample_ms[i] < 60000 && v[i] > first)) && first=${v[i]}
    ((sample_ms[i] >= last_from && v[i] > last)) && last=${v[i]}
    minute=$((sample_ms[i] / 60000))
    ((${per[$minute]:--1} < v[i])) && per[$minute]=${v[i]}
  done
  for minute in $(printf '%s\n' "${!per[@]}" | sort -n); do line+=" ${per[$minute]}"; done
  printf '  %-18s min %d, max %d, last %d; first-minute max %d, last-minute max %d; per minute (max):%s\n' \
    "$name" "$min" "$max" "${v[-1]}" "$first" "$last" "$line"
  stat_first=$first stat_last=$last
}

echo
echo "soak: summary ($minutes min, $preset build, seed $seed)"
printf '  %-18s %d, %s a second (language %d, currency %d, liveness %d, office %d: %d starting a fetch, %d unselecting, %d on loading bars)\n' \
  clicks "$clicks" "$(rate_per_second "$clicks")" "$lang_clicks" \
  "$cur_clicks" "$live_clicks" "$office_clicks" "$fetch_clicks" "$unselect_clicks" "$bar_clicks"
printf '  %-18s %d\n' "mode switches" "$switches"
printf '  %-18s %d (rates %d, failure line %d; outcome checked against the mode %d, not checked %d)\n' \
  "fetches finished" "$fetches" "$rates_seen" "$failures_seen" "$kind_checked" "$kind_skipped"
printf '  %-18s %d answered, slowest %d ms (limit %d ms)\n' "liveness checks" "$live_checks" \
  "$live_slowest" "$answer_limit"
if ((${#threads[@]})); then
  if [ -n "$hwm_early" ] && [ -n "$hwm" ]; then
    printf '  %-18s %d kB at %d s, %d kB at the end (%+.1f %%); VmRSS at the end %d kB\n' \
      "peak RSS (VmHWM)" "$hwm_early" "$((early_ms / 1000))" "$hwm" \
      "$(bc -l <<<"($hwm - $hwm_early) * 100 / $hwm_early")" "$rss"
    ((hwm * 100 > hwm_early * 110)) &&
      finding "peak RSS grew from $hwm_early kB at $((early_ms / 1000)) s to $hwm kB (more than 10 %)"
  fi
  stats threads "${threads[@]}"
  ((stat_last > stat_first + 2)) &&
    finding "threads accumulate: last-minute max $stat_last, first-minute max $stat_first"
  stats "TCP sockets" "${sockets[@]}"
  ((stat_last > stat_first + 3)) &&
    finding "TCP connections accumulate: last-minute max $stat_last, first-minute max $stat_first"
  if ((minutes < 3)); then
    echo "  (a run this short overlaps its first and last minute: the growth rules say little)"
  fi
fi
[ -n "$exit_status" ] && printf '  %-18s status %d\n' "window closed" "$exit_status"
if ((tsan)) && grep -q ThreadSanitizer "$out/demo.stderr"; then
  echo "  note: the demo offices (the fixture) had ThreadSanitizer reports, see $out/demo.stderr"
fi
if ((${#findings[@]})); then
  echo "  findings (${#findings[@]}; captures in $out):"
  printf '    %s\n' "${findings[@]}"
  echo "soak: FAILED"
  exit 1
fi
echo "soak: every check held"

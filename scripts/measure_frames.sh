#!/usr/bin/env bash
# Counts the frames that the real program shows on a private Xvfb: while idle (it should show
# none) and during the seconds after a click on an office button, while the loading bars
# animate (about one a display refresh). Frames are counted by a small preloaded library that
# notes every SDL_UpdateWindowSurface call, the one place the window shows a frame; the
# program's CPU time over each period comes from /proc.
#
# Usage: scripts/measure_frames.sh [seconds per period, default 2]
set -euo pipefail
cd "$(dirname "$0")/.."
period=${1:-2}
bin=build/release/src/ravo/main/ravo
[ -x "$bin" ] || { echo "measure_frames: build the release preset first" >&2; exit 1; }

tmp=$(mktemp -d)
cat >"$tmp/count_presents.c" <<'EOF'
/* Appends one byte to $RAVO_PRESENT_LOG for every frame shown, then shows it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
int SDL_UpdateWindowSurface(SDL_Window* w) {
  static int (*real)(SDL_Window*);
  static int fd = -2;
  if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  if (fd == -2) {
    const char* path = getenv("RAVO_PRESENT_LOG");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }
  if (fd >= 0 && write(fd, "f", 1) != 1) fd = -1;
  return real(w);
}
EOF
cc -shared -fPIC -O2 -o "$tmp/count_presents.so" "$tmp/count_presents.c" -ldl
log=$tmp/presents
: >"$log"

fifo=$tmp/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"
app=
trap '[ -n "$app" ] && kill $app 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
export DISPLAY=":$display"

LD_PRELOAD=$tmp/count_presents.so RAVO_PRESENT_LOG=$log "$bin" &
app=$!
win=
for _ in $(seq 200); do
  win=$(xdotool search --name '^Ravo$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "measure_frames: no Ravo window" >&2; exit 1; }

frames() { stat -c %s "$log"; }
cpu_ms() {  # user + system time of the program, in ms
  awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$app/stat"
}
measure() {  # label
  local f0 c0 f1 c1
  f0=$(frames) c0=$(cpu_ms)
  sleep "$period"
  f1=$(frames) c1=$(cpu_ms)
  printf '%-34s %4d frames in %ss (%s/s), CPU %d ms\n' "$1" $((f1 - f0)) "$period" \
    "$(awk -v n=$((f1 - f0)) -v s="$period" 'BEGIN { printf "%.1f", n / s }')" $((c1 - c0))
}

# The pointer to an empty corner, then time for the first frames and any hover to settle.
xdotool mousemove --window "$win" --sync 995 995
sleep 1.5
echo "frames at start: $(frames)"
measure "idle:"
# The SuperSam button of a 1000 × 1000 px window: the third office row.
xdotool mousemove --window "$win" --sync 500 514 click 1 mousemove --window "$win" 995 995
measure "after an office click (bars):"
measure "the next period:"

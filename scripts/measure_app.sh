#!/usr/bin/env bash
# Starts the real program on a private Xvfb and reports its peak resident memory once the
# first frame is on the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/src/ravo/main/ravo
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display"
"$bin" &
app=$!
for _ in $(seq 100); do
  xdotool search --name '^Ravo$' >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 0.5
echo "peak RSS after the first frame: $(grep VmHWM /proc/$app/status | awk '{print $2, $3}')"
kill $app

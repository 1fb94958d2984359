#!/usr/bin/env bash
# Hostile rounds of ravo-rates that take minutes, outside the test suite (whose tests make each
# fault happen on purpose, once): the same faults at random moments, many times.
#   1. The file of extra authorities (RAVO_CA_FILE) swapped for a pipe a few milliseconds into
#      a reading, around its TLS handshake: no reading may outlive its deadline.
#   2. A watch stopped by SIGTERM at a random moment while another program holds its history
#      for a random while: each must end within a second, and every reading it showed must be
#      in the history.
# Usage: scripts/hostile-rounds.sh [ROUNDS]    60 rounds of each by default
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-60}
cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target ravo-rates ravo-demo-offices >/dev/null
bin=build/release/tools
rates=$bin/ravo_rates/ravo-rates
work=$(mktemp -d)
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source scripts/demo-offices.sh
start_demo_offices hostile-rounds "$work/demo" "$work/demo.out"
export XDG_CONFIG_HOME=$work/config
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# 1. The authorities file swapped for a pipe while a reading of an https office runs.
authority=$SSL_CERT_FILE
hung=0 longest=0
for round in $(seq "$rounds"); do
  rm -f "$work/ca.pem" "$work/pipe"
  cp "$authority" "$work/ca.pem"
  mkfifo "$work/pipe"
  started=$(now_ms)
  env -u SSL_CERT_FILE RAVO_CA_FILE="$work/ca.pem" timeout 15 "$rates" kwadrat EUR \
    >/dev/null 2>&1 &
  reading=$!
  sleep "0.0$(printf %02d $((RANDOM % 20)))"
  mv "$work/pipe" "$work/ca.pem"
  status=0
  wait "$reading" || status=$?
  took=$(($(now_ms) - started))
  ((took > longest)) && longest=$took
  # 2 is the start's settings check finding the pipe already (the swap came first): no hang.
  if ((status == 124)); then
    hung=$((hung + 1))
    echo "round $round: the reading hung on the pipe" >&2
  fi
done
echo "authorities file swapped for a pipe: $rounds readings, $hung hung, the longest ${longest} ms"

# 2. A watch stopped at a random moment while its history is held.
export XDG_DATA_HOME=$work/data
late=0 lost=0 longest=0
for round in $(seq "$rounds"); do
  rm -rf "$XDG_DATA_HOME"
  "$rates" supersam EUR --record >/dev/null 2>&1 || true
  history=$XDG_DATA_HOME/ravo/history.sqlite3
  # Another program holds the history for a random while: taken before the watch opens it (a
  # database in WAL mode cannot be taken for one connection alone while another has it open).
  rm -f "$work/held"
  python3 -c '
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA locking_mode = EXCLUSIVE")
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[3], "w").close()
time.sleep(float(sys.argv[2]))' "$history" "$((RANDOM % 4)).$((RANDOM % 10))" "$work/held" &
  holder=$!
  for _ in $(seq 100); do [ -e "$work/held" ] && break; sleep 0.02; done
  "$rates" watch EUR --office supersam --every 100ms --json >"$work/lines" 2>"$work/said" &
  watch=$!
  sleep "$((RANDOM % 3)).$((RANDOM % 10))"
  kill -TERM "$watch"
  sent=$(now_ms)
  wait "$watch" || true
  took=$(($(now_ms) - sent))
  ((took > longest)) && longest=$took
  if ((took > 1000)); then
    late=$((late + 1))
    echo "round $round: the watch ended ${took} ms after SIGTERM" >&2
  fi
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  shown=$(wc -l <"$work/lines")
  kept=$(python3 -c '
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM reading").fetchone()[0] - 1)' "$history")
  # A watch writes a line only for a change; the demo's rates move at every request, so each
  # line is a reading, and each reading shown must be kept, unless the watch said that it shows
  # them without keeping them (while the history is held).
  if ((shown > kept)) && ! grep -q "shows its readings without keeping them" "$work/said"; then
    lost=$((lost + 1))
    echo "round $round: $shown readings shown, $kept kept" >&2
  fi
done
echo "watches stopped while their history was held: $rounds rounds, $late ended late, $lost lost a reading, the longest ${longest} ms"
((hung == 0 && late == 0 && lost == 0))

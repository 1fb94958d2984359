# Sourced, not run: start_demo_offices NAME STATE_DIR OUT starts the built demo offices on
# loopback with free ports and their state in STATE_DIR, their output in OUT, waits for their
# "ready" line and exports the settings of their first line (each office's host setting,
# SSL_CERT_FILE, RAVO_DEMO_CONTROL). Sets demo_pid; a start that fails ends the script, its
# line naming NAME.
start_demo_offices() {
  local name=$1 state=$2 out=$3
  build/release/tools/ravo-demo-offices --base-port 0 --state-dir "$state" >"$out" &
  demo_pid=$!
  for _ in $(seq 200); do
    grep -q '^ready$' "$out" && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^ready$' "$out" || { echo "$name: the demo offices did not start" >&2; exit 1; }
  eval "$(head -n 1 "$out")"
}

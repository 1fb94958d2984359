#!/usr/bin/env bash
# Measures the programs against their references, in the same run, and prints each figure with
# its ratio and target. Each pair runs alternately, the order swapped every round (A B, B A,
# ...), so a load that comes and goes on the machine falls on both. Each program's figure is the
# median of its runs; a pair's result is the median of the rounds' own ratios (for memory, the
# differences), with their quartiles beside it.
#
#   start    exec to the first frame on the screen: ravo against bench/bare_window.cpp, a bare
#            SDL2 program that fills a 1000 x 1000 window through the window surface. Both run
#            on one private Xvfb; the probe (bench/perf_probe.cpp) forks and execs the program and
#            watches the window's pixel (2,0) for the top colour of Ravo's background, which the
#            bare window fills with, on the same X connection for both.
#   memory   VmHWM (peak resident memory) 0.5 s after that first frame, for both programs of the
#            same runs. VmRSS then and at the frame, and the page faults and CPU time up to the
#            frame, are kept in the raw results; their medians are printed too.
#   wayland  start and memory as above with both programs as Wayland clients of weston, nested
#            in the same Xvfb (its x11 backend, scale 1): the probe watches the middle column of
#            weston's output window for the colour. On Wayland both draw through a renderer
#            (Mesa's EGL), which is what Wayland costs against X11's window surface.
#   rates    ravo-rates reading a 120 KB Kwadrat page against curl fetching the same address:
#            whole processes, over plain HTTP/1.1 from a loopback server of the script's own
#            (bench/page_server.cpp), which holds the page in memory. Plain HTTP because curl and
#            ravo-rates then do the same network work; over TLS the handshake would be timed too.
#   page     a 5 MB Kwadrat page from the same server: ravo-rates' whole process against node
#            with parse5 and css-select doing the same query and row walk
#            (bench/parse5_rates.mjs), also as a whole process. The node packages are installed
#            at pinned versions into .cache/perf-node when missing.
#   screen   bench_screen's first frame (fonts parsed, every text shaped, rasterised) and its
#            steady frames, medians of Google Benchmark's repetitions, in process: wall time
#            against the targets, CPU time beside it (on a loaded machine the two part ways).
#
# Usage: scripts/perf-ratios.sh [--runs N] [--no-build] [--save FILE] [--before FILE]
#   --runs N       runs of each program in each pair, and benchmark repetitions (default 11)
#   --no-build     use the release build as it is (no setup, configure or build)
#   --save FILE    also write the medians to FILE, one "name value" a line
#   --before FILE  print the medians a run saved earlier beside this run's (the steady frames'
#                  target is "no slower than before")
# The absolute figures move with the machine's load; the ratios are the figures to compare.
# Run it with nice on a shared machine: both programs of a pair run at the same niceness. The
# raw per-run results stay in build/perf-ratios/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11 build=1 save='' before=''
while (($#)); do
  case $1 in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --no-build) build=0; shift ;;
    --save) save=${2:?--save needs a file}; shift 2 ;;
    --before) before=${2:?--before needs a file}; shift 2 ;;
    *) echo "usage: scripts/perf-ratios.sh [--runs N] [--no-build] [--save FILE] [--before FILE]" >&2
       exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "perf-ratios: --runs wants a whole number" >&2; exit 2; }
[ -z "$before" ] || [ -r "$before" ] || { echo "perf-ratios: cannot read $before" >&2; exit 2; }

fail() {
  echo "perf-ratios: $*" >&2
  exit 1
}

# --- Build and tools ---------------------------------------------------------------------------
if ((build)); then
  scripts/setup.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(($(nproc) < 2 ? $(nproc) : 2))" --target ravo ravo-rates \
    bench_screen bare_window perf_probe bench_page_server >/dev/null ||
    fail "the release build failed (run: cmake --build --preset release)"
fi
bin=build/release
ravo=$bin/src/ravo/main/ravo
rates=$bin/tools/ravo_rates/ravo-rates
screen=$bin/bench/bench_screen
bare=$bin/bench/perf/bare_window
probe=$bin/bench/perf/perf_probe
server=$bin/bench/perf/bench_page_server
for b in "$ravo" "$rates" "$screen" "$bare" "$probe" "$server"; do
  [ -x "$b" ] || fail "$b is missing: run without --no-build"
done
for tool in Xvfb weston curl node npm /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done

# parse5 and css-select with every package they pull in, at fixed versions, in a folder of their
# own; the reader script is copied beside them, since node looks for packages next to the script.
node_dir=.cache/perf-node
node_packages=(parse5@8.1.1 parse5-htmlparser2-tree-adapter@8.0.2 entities@9.0.0
  css-select@7.0.0 css-what@8.1.0 nth-check@3.0.1 boolbase@2.0.0 domhandler@6.0.1
  domutils@4.1.2 dom-serializer@3.2.0 domelementtype@3.0.0)
if [ "$(cat "$node_dir/installed" 2>/dev/null)" != "${node_packages[*]}" ]; then
  echo "perf-ratios: installing ${node_packages[*]} into $node_dir"
  rm -rf "$node_dir"
  mkdir -p "$node_dir"
  echo '{ "private": true }' >"$node_dir/package.json"
  (cd "$node_dir" && npm install --no-package-lock --no-audit --no-fund --silent \
    "${node_packages[@]}") || fail "npm could not install the parse5 packages"
  echo "${node_packages[*]}" >"$node_dir/installed"
fi
cp bench/parse5_rates.mjs "$node_dir/"

# --- Servers ------------------------------------------------------------------------------------
out=build/perf-ratios
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
xvfb='' pages='' weston=''
stop_all() {
  [ -z "$pages" ] || { kill "$pages" 2>/dev/null; wait "$pages" 2>/dev/null; }
  [ -z "$weston" ] || { kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; }
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$tmp"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp -noreset 3>"$tmp/displayfd" \
  2>"$out/xvfb.log" &
xvfb=$!
read -r -t 20 display <"$tmp/displayfd" || fail "Xvfb did not start (see $out/xvfb.log)"
export DISPLAY=":$display"

"$server" --save "$tmp" >"$tmp/server.out" 2>"$out/server.log" &
pages=$!
for _ in $(seq 200); do
  grep -q '^port ' "$tmp/server.out" 2>/dev/null && break
  kill -0 "$pages" 2>/dev/null || fail "the page server stopped (see $out/server.log)"
  sleep 0.05
done
port=$(sed -n 's/^port //p' "$tmp/server.out")

# weston on the same X server, for the Wayland pair; its socket in a private runtime folder.
mkdir -m 700 "$tmp/runtime"
XDG_RUNTIME_DIR=$tmp/runtime weston --backend=x11-backend.so --use-pixman --width=1240 \
  --height=1080 --socket=wayland-perf --idle-time=0 --log="$out/weston.log" 2>/dev/null &
weston=$!
for _ in $(seq 200); do
  [ -S "$tmp/runtime/wayland-perf" ] && break
  kill -0 "$weston" 2>/dev/null || fail "weston stopped (see $out/weston.log)"
  sleep 0.05
done
[ -S "$tmp/runtime/wayland-perf" ] || fail "weston did not start (see $out/weston.log)"
on_wayland=(env -u DISPLAY XDG_RUNTIME_DIR="$tmp/runtime" WAYLAND_DISPLAY=wayland-perf)
[ -n "$port" ] || fail "the page server did not start"
small=http://127.0.0.1:$port/kwadrat-120k.htm
large=http://127.0.0.1:$port/kwadrat-5m.htm

# --- Checks before timing: every program reads what it should -----------------------------------
# ravo-rates writes each rate per unit with the office's own quotation beside it; the check
# compares the quotations, which are the page's texts.
expect_small=$'buy 439.10\nsell 449.90'
expect_large=$'buy 2399.10\nsell 2409.90'
quoted() { sed -n 's/^\(buy\|sell\) .* as quoted \([^ ]*\)$/\1 \2/p'; }
got=$("$rates" kwadrat GBP --url "$small") || fail "ravo-rates cannot read $small: $got"
[ "$(quoted <<<"$got")" = "$expect_small" ] || fail "ravo-rates read the 120 KB page as: $got"
got=$("$rates" kwadrat GBP --url "$large") || fail "ravo-rates cannot read $large: $got"
[ "$(quoted <<<"$got")" = "$expect_large" ] || fail "ravo-rates read the 5 MB page as: $got"
got=$(node "$node_dir/parse5_rates.mjs" "$large" GBP) || fail "the node reader failed: $got"
[ "$got" = "$expect_large" ] || fail "the node reader read the 5 MB page as: $got"
curl -sSf "$small" -o "$tmp/fetched" || fail "curl cannot fetch $small"
cmp -s "$tmp/fetched" "$tmp/kwadrat-120k.htm" || fail "curl fetched another page than served"

# --- Runs ---------------------------------------------------------------------------------------
# One line of "key=value" pairs per run, into $out/NAME.txt.
window() { # name title program
  "$probe" window --title "$2" -- "$3" >>"$out/$1.txt" || fail "$1: no first frame (run $run)"
}
whole() { # name program args...
  local name=$1
  shift
  "$probe" run -- "$@" >>"$out/$name.txt" || fail "$name failed (run $run)"
}
pair() { # run first-command second-command: the order swaps every run
  if (($1 % 2)); then "$2"; "$3"; else "$3"; "$2"; fi
}
run_ravo() { window ravo Ravo "$ravo"; }
run_bare() { window bare "Bare window" "$bare"; }
wayland_window() { # name program
  "$probe" window --column --title "Weston Compositor - screen0" -- "${on_wayland[@]}" "$2" \
    >>"$out/$1.txt" || fail "$1: no first frame on weston (run $run)"
}
run_ravo_wl() { wayland_window ravo_wl "$ravo"; }
run_bare_wl() { wayland_window bare_wl "$bare"; }
run_rates() { whole rates "$rates" kwadrat GBP --url "$small"; }
run_curl() { whole curl curl -sSf "$small"; }
run_rates_large() { whole rates_5m "$rates" kwadrat GBP --url "$large"; }
run_node() { whole node_5m node "$node_dir/parse5_rates.mjs" "$large" GBP; }

echo "perf-ratios: $runs runs of each; niceness $(nice); load average $(cut -d' ' -f1-3 /proc/loadavg)"
# One run of each first, not counted: the page cache and the X server warm up.
run=0
run_ravo; run_bare; run_ravo_wl; run_bare_wl; run_rates; run_curl; run_rates_large; run_node
rm -f "$out"/*.txt
for run in $(seq "$runs"); do
  pair "$run" run_ravo run_bare
  pair "$run" run_ravo_wl run_bare_wl
  pair "$run" run_rates run_curl
  pair "$run" run_rates_large run_node
done

# The screen benchmarks, in process.
"$screen" --benchmark_filter='BmFirstFrame/1$|BmSteadyFrame/scale:1/' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out/bench_screen.json" 2>"$out/bench_screen.log" ||
  fail "bench_screen failed (see $out/bench_screen.log)"

# --- Report -------------------------------------------------------------------------------------
# Each pair's ratio is taken run by run, from the two programs of one round, and the median of
# those is the result: a load that changes over minutes then falls on both sides of each ratio.
values() { # file key: the key's values, one a line, in run order
  sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$out/$1.txt"
}
# The median of numbers on standard input; with "q", also the quartiles as "median low high".
stats() {
  sort -g | awk -v q="${1:-}" '
    function at(p,   i, f) { i = 1 + p * (NR - 1); f = int(i); return v[f] + (i - f) * (v[f + 1] - v[f]) }
    { v[NR] = $1 }
    END { if (NR == 0) exit 1; v[NR + 1] = v[NR]
          if (q) printf "%.6g %.6g %.6g\n", at(0.5), at(0.25), at(0.75); else printf "%.6g\n", at(0.5) }'
}
median() { values "$1" "$2" | stats || fail "no $2 figures in $out/$1.txt"; }
paired() { # file-a file-b key op: a/b or a-b for each run, as "median low high"
  paste <(values "$1" "$3") <(values "$2" "$3") |
    awk -v op="$4" '{ print op == "/" ? $1 / $2 : $1 - $2 }' | stats q ||
    fail "no $3 figures in $out/$1.txt and $out/$2.txt"
}
bench_median() { # benchmark-name real_time|cpu_time, in ms
  /usr/bin/python3 -c '
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["run_name"] == sys.argv[2] and b.get("aggregate_name") == "median":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        print(b[sys.argv[3]] * scale)
        break
else:
    sys.exit(1)' "$out/bench_screen.json" "$1" "$2"
}

declare -A m
m[start_ravo]=$(median ravo first_frame_ms)
m[start_bare]=$(median bare first_frame_ms)
m[hwm_ravo]=$(median ravo vmhwm_kb)
m[hwm_bare]=$(median bare vmhwm_kb)
m[rss_ravo]=$(median ravo vmrss_kb)
m[rss_bare]=$(median bare vmrss_kb)
m[faults_ravo]=$(median ravo faults_at_frame)
m[faults_bare]=$(median bare faults_at_frame)
m[cpu_ravo]=$(median ravo cpu_at_frame_ms)
m[cpu_bare]=$(median bare cpu_at_frame_ms)
m[rates_120k]=$(median rates wall_ms)
m[curl_120k]=$(median curl wall_ms)
m[rates_5m]=$(median rates_5m wall_ms)
m[node_5m]=$(median node_5m wall_ms)
m[screen_first]=$(bench_median BmFirstFrame/1 real_time)
m[screen_steady]=$(bench_median BmSteadyFrame/scale:1/loading:0 real_time)
m[screen_steady_bars]=$(bench_median BmSteadyFrame/scale:1/loading:1 real_time)
m[screen_first_cpu]=$(bench_median BmFirstFrame/1 cpu_time)
m[screen_steady_cpu]=$(bench_median BmSteadyFrame/scale:1/loading:0 cpu_time)
m[screen_steady_bars_cpu]=$(bench_median BmSteadyFrame/scale:1/loading:1 cpu_time)
read -r 'm[ratio_start]' lo_start hi_start < <(paired ravo bare first_frame_ms /)
read -r 'm[extra_hwm_kb]' lo_hwm hi_hwm < <(paired ravo bare vmhwm_kb -)
read -r 'm[ratio_rates]' lo_rates hi_rates < <(paired rates curl wall_ms /)
m[start_ravo_wl]=$(median ravo_wl first_frame_ms)
m[start_bare_wl]=$(median bare_wl first_frame_ms)
m[hwm_ravo_wl]=$(median ravo_wl vmhwm_kb)
m[hwm_bare_wl]=$(median bare_wl vmhwm_kb)
m[rss_ravo_wl]=$(median ravo_wl vmrss_kb)
m[cpu_ravo_wl]=$(median ravo_wl cpu_at_frame_ms)
read -r 'm[ratio_start_wl]' lo_start_wl hi_start_wl < <(paired ravo_wl bare_wl first_frame_ms /)
read -r 'm[extra_hwm_kb_wl]' lo_hwm_wl hi_hwm_wl < <(paired ravo_wl bare_wl vmhwm_kb -)
read -r 'm[ratio_page]' lo_page hi_page < <(paired node_5m rates_5m wall_ms /)

declare -A b
if [ -n "$before" ]; then
  while read -r key value; do b[$key]=$value; done <"$before"
fi
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }
verdict() { # condition
  if awk "BEGIN { exit !($1) }"; then echo met; else echo "NOT met"; fi
}
was() { # key [scale digits suffix]: "before X" when a saved run has the key
  if [ -n "${b[$1]:-}" ]; then echo "before $(calc "${b[$1]} / ${2:-1}" "${3:-2}")${4:-}"; fi
}
row() { # figure ravo reference result quartiles target verdict before
  printf '%-38s %8s %9s %9s %15s %10s  %-8s %s\n' "$@"
}
kb_mb() { calc "$1 / 1024" 1; }

echo
echo "ravo and reference: medians; result: the median of the runs' own ratios (differences),"
echo "with their quartiles"
row "figure" "ravo" "reference" "result" "quartiles" "target" "" ""
row "exec to first frame, ms (bare window)" "${m[start_ravo]}" "${m[start_bare]}" \
  "$(calc "${m[ratio_start]}")x" "$(calc "$lo_start")..$(calc "$hi_start")x" "<= 1.2x" \
  "$(verdict "${m[ratio_start]} <= 1.2")" "$(was ratio_start 1 2 x)"
row "VmHWM after first frame, MB (bare)" "$(kb_mb "${m[hwm_ravo]}")" "$(kb_mb "${m[hwm_bare]}")" \
  "+$(kb_mb "${m[extra_hwm_kb]}")" "+$(kb_mb "$lo_hwm")..$(kb_mb "$hi_hwm")" "<= +12 MB" \
  "$(verdict "${m[extra_hwm_kb]} <= 12 * 1024")" "$(was extra_hwm_kb 1024 1 ' MB')"
row "weston: exec to first frame, ms (bare)" "${m[start_ravo_wl]}" "${m[start_bare_wl]}" \
  "$(calc "${m[ratio_start_wl]}")x" "$(calc "$lo_start_wl")..$(calc "$hi_start_wl")x" "<= 1.2x" \
  "$(verdict "${m[ratio_start_wl]} <= 1.2")" "$(was ratio_start_wl 1 2 x)"
row "weston: VmHWM after first frame, MB" "$(kb_mb "${m[hwm_ravo_wl]}")" \
  "$(kb_mb "${m[hwm_bare_wl]}")" "+$(kb_mb "${m[extra_hwm_kb_wl]}")" \
  "+$(kb_mb "$lo_hwm_wl")..$(kb_mb "$hi_hwm_wl")" "<= +12 MB" \
  "$(verdict "${m[extra_hwm_kb_wl]} <= 12 * 1024")" "$(was extra_hwm_kb_wl 1024 1 ' MB')"
row "ravo-rates 120 KB page, ms (curl)" "${m[rates_120k]}" "${m[curl_120k]}" \
  "$(calc "${m[ratio_rates]}")x" "$(calc "$lo_rates")..$(calc "$hi_rates")x" "<= 1.4x" \
  "$(verdict "${m[ratio_rates]} <= 1.4")" "$(was ratio_rates 1 2 x)"
row "ravo-rates 5 MB page, ms (node)" "${m[rates_5m]}" "${m[node_5m]}" \
  "$(calc "${m[ratio_page]}")x" "$(calc "$lo_page")..$(calc "$hi_page")x" ">= 3.5x" \
  "$(verdict "${m[ratio_page]} >= 3.5")" "$(was ratio_page 1 2 x)"
row "bench_screen first frame, ms" "$(calc "${m[screen_first]}")" "" "" "" "<= 2 ms" \
  "$(verdict "${m[screen_first]} <= 2")" "$(was screen_first)"
# Steady frames: no slower than the saved run, within 5 %, judged on CPU time when the saved run
# has it, since the wall time of an in-process benchmark follows the machine's load.
steady_row() { # label key
  local key=$2 cpu=${2}_cpu
  if [ -n "${b[$cpu]:-}" ]; then
    row "$1" "$(calc "${m[$key]}" 3)" "" "$(calc "${m[$cpu]} / ${b[$cpu]}")x CPU" "" "<= before" \
      "$(verdict "${m[$cpu]} <= 1.05 * ${b[$cpu]}")" "$(was "$key" 1 3), CPU $(was "$cpu" 1 3)"
  elif [ -n "${b[$key]:-}" ]; then
    row "$1" "$(calc "${m[$key]}" 3)" "" "$(calc "${m[$key]} / ${b[$key]}")x" "" "<= before" \
      "$(verdict "${m[$key]} <= 1.05 * ${b[$key]}")" "$(was "$key" 1 3)"
  else
    row "$1" "$(calc "${m[$key]}" 3)" "" "" "" "<= before" "" "(no --before)"
  fi
}
steady_row "bench_screen steady frame, ms" screen_steady
steady_row "bench_screen steady frame, bars, ms" screen_steady_bars
echo
echo "VmRSS 0.5 s after the first frame: ravo $(kb_mb "${m[rss_ravo]}") MB, bare window $(kb_mb "${m[rss_bare]}") MB"
echo "what Wayland costs ravo (weston against X11): first frame ${m[start_ravo_wl]} ms against" \
  "${m[start_ravo]} ms, VmHWM $(kb_mb "${m[hwm_ravo_wl]}") MB against $(kb_mb "${m[hwm_ravo]}") MB," \
  "VmRSS $(kb_mb "${m[rss_ravo_wl]}") MB, CPU time to the first frame ${m[cpu_ravo_wl]} ms"
echo "page faults up to the first frame: ravo ${m[faults_ravo]}, bare window ${m[faults_bare]}"
echo "CPU time of all threads up to the first frame (less moved by the load than the wall time):" \
  "ravo ${m[cpu_ravo]} ms, bare window ${m[cpu_bare]} ms"
echo "bench_screen CPU time (less moved by the load than the wall time above): first frame" \
  "$(calc "${m[screen_first_cpu]}") ms, steady $(calc "${m[screen_steady_cpu]}" 3) ms," \
  "with bars $(calc "${m[screen_steady_bars_cpu]}" 3) ms"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); raw results in $out/"
if [ -n "$save" ]; then
  for key in "${!m[@]}"; do echo "$key ${m[$key]}"; done | sort >"$save"
  echo "medians saved to $save"
fi

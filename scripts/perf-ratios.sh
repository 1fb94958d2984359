#!/usr/bin/env bash
# Builds the release preset and runs perf_ratios (bench/ratios/perf_ratios.cpp), which measures
# the programs against their references in the same run and prints each figure with its ratio
# and target; its header says what each figure is.
#
# Usage: scripts/perf-ratios.sh [--runs N] [--no-build] [--save FILE] [--before FILE]
#   --runs N       runs of each program in each pair, and benchmark repetitions (default 11)
#   --no-build     use the release build as it is (no setup, configure or build)
#   --save FILE    also write the medians to FILE, one "name value" a line
#   --before FILE  print the medians a run saved earlier beside this run's
# Run it with nice on a shared machine and compare ratios, not milliseconds. The raw per-run
# results stay in build/perf-ratios/.
exec "$(dirname "$0")/release-tool.sh" perf-ratios perf_ratios "$@"

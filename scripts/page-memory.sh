#!/usr/bin/env bash
# Builds the release preset and runs page_memory (bench/memory/page_memory.cpp), which measures
# what hostile pages cost ravo-rates and the window in memory; its header says how.
#
# Usage: scripts/page-memory.sh [--no-build] [--window] [--largest] [--office NAME]
#                               [--shapes a,b] [--bytes N] [--no-all] [--no-rates] [--build DIR]
#   --no-build  use the release build as it is (no setup, configure or build)
# A few minutes and up to a few hundred megabytes; outside CI.
exec "$(dirname "$0")/release-tool.sh" page-memory page_memory "$@"

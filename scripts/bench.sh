#!/usr/bin/env bash
# Runs the benchmarks. --smoke: each once on a small table (what CI does); otherwise on the full
# million-record tables, printing the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
[ "${1:-}" = "--smoke" ] && { smoke=1; shift; }
shopt -s nullglob
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ $smoke -eq 1 ]; then
    MIR_BENCH_ROWS=2000 "$b" --benchmark_min_time=0.001 "$@" >/dev/null
  else
    "$b" "$@"
  fi
done

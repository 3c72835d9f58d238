#!/usr/bin/env bash
# Builds the fuzz targets in their own small tree (clang, libFuzzer, AddressSanitizer) and runs each
# for the given number of seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/mirvolka-ccache}"
if [ ! -f fuzz/build/build.ninja ]; then
  cmake -S fuzz -B fuzz/build -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build fuzz/build -j "$(nproc)"
shopt -s nullglob
for f in fuzz/build/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  mkdir -p "fuzz/build/corpus/$name"
  # Inputs that are hard to reach by mutation alone (whole XML parts) start from seeds kept beside.
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for ${secs}s"
  "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 "fuzz/build/corpus/$name" "${seeds[@]}" 2>&1 | tail -n 3
done

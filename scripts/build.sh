#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in build/ (ccache keeps rebuilds fast).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/mirvolka-ccache}"
# Paths below the checkout are hashed relative to it, so clones and work trees share hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
ccache --max-size=5G >/dev/null 2>&1 || true
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$(nproc)" "$@"

#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (ctest), each benchmark once on a small
# table, and a short run of the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen

status=0
bash scripts/bench.sh --smoke || status=1
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}" || status=1
# ctest last, so its summary line closes the output.
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=1
exit $status

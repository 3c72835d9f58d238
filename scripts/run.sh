#!/usr/bin/env bash
# Sets up, builds and starts the program on the database in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh --target mirvolka
exec ./build/src/mirvolka "$@"

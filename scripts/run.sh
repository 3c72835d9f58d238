#!/usr/bin/env bash
# Sets up, builds and starts the program from its program folder, outside the build tree:
# ${MIRVOLKA_HOME:-~/.local/share/mirvolka}. Each run brings the program, its workbook templates
# and its help there up to date and gives the folder whatever file of the empty database it lacks;
# the tables, books (NDI/) and settings (QZ5Svr.INI) already there are never replaced, so neither a
# rebuild nor deleting build/ touches what the user entered.
set -euo pipefail
cd "$(dirname "$0")/.."
program_dir="${MIRVOLKA_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/mirvolka}"

bash scripts/setup.sh
bash scripts/build.sh --target mirvolka

# Earlier versions kept the database in build/src: the run that makes the program folder brings
# a user's data from there along.
bash scripts/carry-build-data.sh build/src "$program_dir"

cmake --install build --prefix "$program_dir" >/dev/null
exec "$program_dir/mirvolka" "$@"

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

# Earlier versions kept the database in build/src. The first run that makes the program folder
# brings that data along (never over a file already there).
if [ ! -e "$program_dir" ] && [ -d build/src/NDI ]; then
  mkdir -p "$program_dir"
  for entry in build/src/* build/src/.[!.]*; do
    [ -e "$entry" ] || continue
    name="$(basename "$entry")"
    case "$name" in
      CMakeFiles|cmake_install.cmake|mirvolka|help.html|*.xltx) continue ;;
    esac
    # Folders of the build itself (CMake's files somewhere inside, or generated sources) are no data.
    if [ -d "$entry" ]; then
      case "$name" in *_autogen) continue ;; esac
      [ -n "$(find "$entry" \( -name CMakeFiles -o -name cmake_install.cmake \) -print -quit)" ] && continue
    fi
    cp -a -n "$entry" "$program_dir/"
  done
  echo "The data of build/src was copied to $program_dir."
fi

cmake --install build --prefix "$program_dir" >/dev/null
exec "$program_dir/mirvolka" "$@"

#!/usr/bin/env bash
# carry-build-data.sh <old program folder> <program folder>
# Earlier versions ran the program from build/src and kept the user's database there. When the
# program folder does not exist yet and the old folder holds data a user entered, the data are
# copied into a new program folder (never over a file already there) and the copy is reported.
# The empty database that every build writes into build/src is no such data: a folder holds data
# when the program has written its settings file there, or when any of its tables has a record.
set -euo pipefail
old="$1"
program_dir="$2"

# True when the folder `$1` holds a user's data.
holds_data() {
  local folder="$1" table count
  [ -d "$folder/NDI" ] || return 1
  [ -n "$(find "$folder" -maxdepth 1 -iname 'QZ5Svr.INI' -print -quit)" ] && return 0
  while IFS= read -r -d '' table; do
    # A dBase table: the number of its records is the 32-bit number at byte 4 of its header.
    count="$(od -An -tu4 -j4 -N4 "$table" 2>/dev/null | tr -d ' ')"
    [ -n "$count" ] && [ "$count" -gt 0 ] && return 0
  done < <(find "$folder" -path "$folder/CMakeFiles" -prune -o -iname '*.dbf' -type f -print0)
  return 1
}

[ -e "$program_dir" ] && exit 0
holds_data "$old" || exit 0

mkdir -p "$program_dir"
for entry in "$old"/* "$old"/.[!.]*; do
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
echo "The data of an earlier version in $old were copied to $program_dir."

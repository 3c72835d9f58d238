#!/usr/bin/env bash
# carry_build_data_test.sh <carry-build-data.sh> <mkskeleton>
# The run command's step that brings a database of an earlier version from build/src into a new
# program folder: it copies, and says so, only when build/src holds a user's data, never the empty
# database a build has just written there.
set -uo pipefail
carry="$1"
skeleton="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A build's program folder: the empty database, the program and a folder of CMake's.
build_src() {
  local dir="$work/$1/build/src"
  mkdir -p "$dir/CMakeFiles"
  "$skeleton" "$dir" >/dev/null || { echo "mkskeleton failed"; exit 2; }
  touch "$dir/mirvolka" "$dir/help.html"
  echo "$dir"
}

# Runs the step; the printed text goes to $out.
run() { out="$(bash "$carry" "$1" "$2" 2>&1)" || fail "$3: exit status $?: $out"; }

# 1. A fresh clone: build/src holds only the empty database the build made.
src="$(build_src fresh)"; home="$work/fresh/home"
run "$src" "$home" "fresh"
[ -z "$out" ] || fail "fresh: said \"$out\""
[ ! -e "$home" ] || fail "fresh: the program folder was made"

# 2. An earlier version was run there: its settings file stands beside the tables.
src="$(build_src settings)"; home="$work/settings/home"
printf '[DBConnection]\r\nNameR=Ліцей\r\n' > "$src/QZ5Svr.INI"
run "$src" "$home" "settings"
[[ "$out" == *"copied to $home"* ]] || fail "settings: said \"$out\""
[ -f "$home/QZ5Svr.INI" ] || fail "settings: the settings file was not copied"
[ -d "$home/NDI" ] || fail "settings: the books were not copied"
[ ! -e "$home/CMakeFiles" ] && [ ! -e "$home/mirvolka" ] && [ ! -e "$home/help.html" ] \
  || fail "settings: files of the build were copied"

# 3. A book with a record (the record count in the table's header), no settings file.
src="$(build_src book)"; home="$work/book/home"
book="$(find "$src/NDI" -iname 'bnk.dbf' -print -quit)"
[ -n "$book" ] || { echo "no bank book in the empty database"; exit 2; }
printf '\001' | dd of="$book" bs=1 seek=4 conv=notrunc status=none
run "$src" "$home" "book"
[[ "$out" == *"copied to $home"* ]] || fail "book: said \"$out\""
[ -f "$home/NDI/$(basename "$book")" ] || fail "book: the book was not copied"

# 4. The program folder exists already: nothing is copied over it.
src="$(build_src existing)"; home="$work/existing/home"
printf '[DBConnection]\r\n' > "$src/QZ5Svr.INI"
mkdir -p "$home"
run "$src" "$home" "existing"
[ -z "$out" ] || fail "existing: said \"$out\""
[ ! -e "$home/QZ5Svr.INI" ] || fail "existing: the settings file was copied"

# 5. No build/src at all.
run "$work/none/build/src" "$work/none/home" "none"
[ -z "$out" ] && [ ! -e "$work/none/home" ] || fail "none: \"$out\""

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"

#!/bin/bash
# Arrows point down: no source file (tests aside) includes a header of a floor or a room
# above its own. Floors, top first: tools, app, store, support, platform. Rooms of tools/, top
# first: the top (main, the command table) and frame/, then commands/, web/, compute/, input/,
# output/, formats/, and base/ at the bottom, which every room may use.
set -u
cd "${VELT_SOURCE_DIR:?}"

floor() {
  case $1 in
    tools) echo 5 ;; app) echo 4 ;; store) echo 3 ;; support) echo 2 ;; platform) echo 1 ;;
    *) echo 0 ;;
  esac
}
room() {
  case $1 in
    top | frame) echo 8 ;; commands) echo 7 ;; web) echo 6 ;; compute) echo 5 ;;
    input) echo 4 ;; output) echo 3 ;; formats) echo 2 ;; base) echo 1 ;;
    *) echo 99 ;;  # a room not in the order: named below
  esac
}
# The room of a path under tools/: its folder, or "top" for a file of tools/ itself.
room_of() {
  local rest=${1#tools/}
  case $rest in */*) echo "${rest%%/*}" ;; *) echo top ;; esac
}

failures=0
while IFS= read -r file; do
  from=${file%%/*}
  while IFS= read -r header; do
    to=${header%%/*}
    [ "$(floor "$to")" -eq 0 ] && continue  # tests/ helpers and the like
    if [ "$(floor "$to")" -gt "$(floor "$from")" ]; then
      echo "up a floor: $file includes $header"
      failures=$((failures + 1))
    elif [ "$from" = tools ] && [ "$to" = tools ]; then
      a=$(room_of "$file") b=$(room_of "$header")
      if [ "$(room "$a")" -eq 99 ] || [ "$(room "$b")" -eq 99 ]; then
        echo "a room with no place in the order: $file includes $header"
        failures=$((failures + 1))
      elif [ "$(room "$b")" -gt "$(room "$a")" ]; then
        echo "up a room: $file includes $header"
        failures=$((failures + 1))
      fi
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find app store support platform tools -name '*.cpp' -o -name '*.h' | grep -v '_test\.cpp$' | sort)

if [ "$failures" -ne 0 ]; then
  echo "$failures include(s) point up"
  exit 1
fi
echo "every include points down"

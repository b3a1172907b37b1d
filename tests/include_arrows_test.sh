#!/bin/bash
# Arrows point down: no source file (tests aside) includes a header of a floor or a room
# above its own. Floors, top first: tools, app, store, support, platform. Rooms of tools/, top
# first: the top (main, the command table) and frame/, then commands/, web/, compute/, input/,
# output/, formats/, and base/ at the bottom, which every room may use. Rooms of platform/, one
# for each outside thing it serves, top first: terminal/ (the display on a real terminal),
# loader/ (programs run), records/ (the record files), files/ (the data tool's file writing),
# keys/, screen/ (the screen model), and signals/ at the bottom.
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
platform_room() {
  case $1 in
    terminal) echo 7 ;; loader) echo 6 ;; records) echo 5 ;; files) echo 4 ;; keys) echo 3 ;;
    screen) echo 2 ;; signals) echo 1 ;;
    *) echo 99 ;;  # a file of platform/ itself, or a room not in the order: named below
  esac
}
# The room of a path under tools/ or platform/: its folder, or "top" for a file of the floor's
# own folder.
room_of() {
  local rest=${1#*/}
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
    elif [ "$from" = platform ] && [ "$to" = platform ]; then
      a=$(room_of "$file") b=$(room_of "$header")
      if [ "$a" != "$b" ] && [ "$(platform_room "$b")" -gt "$(platform_room "$a")" ]; then
        echo "up a room: $file includes $header"
        failures=$((failures + 1))
      fi
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find app store support platform tools -name '*.cpp' -o -name '*.h' | grep -v '_test\.cpp$' | sort)

# Every source of platform/ (tests too) lives in a room of the order.
while IFS= read -r file; do
  if [ "$(platform_room "$(room_of "$file")")" -eq 99 ]; then
    echo "a file of platform/ outside its rooms: $file"
    failures=$((failures + 1))
  fi
done < <(find platform -name '*.cpp' -o -name '*.h' | sort)

if [ "$failures" -ne 0 ]; then
  echo "$failures include(s) point up"
  exit 1
fi
echo "every include points down"
